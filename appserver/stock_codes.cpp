#include "stock_codes.h"

#include "sql_dialect.h"

#include "database.h"

#include <QJsonArray>
#include <QJsonDocument>

QString codeKey(QStringView code)
{
    const QStringView trimmed = code.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'ı': case u'İ': out.append(u'i'); break;
        case u'ğ': case u'Ğ': out.append(u'g'); break;
        case u'ü': case u'Ü': out.append(u'u'); break;
        case u'ş': case u'Ş': out.append(u's'); break;
        case u'ö': case u'Ö': out.append(u'o'); break;
        case u'ç': case u'Ç': out.append(u'c'); break;
        case u'\u0307': break;
        default: out.append(QChar(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u));
        }
    }
    return out;
}

QHash<QString, QList<qint64>> itemsByCode(QSqlDatabase &db, const QStringList &keys)
{
    // One bound JSON array instead of thousands of placeholders.
    const QString list = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
    const QString elements = jsonArrayElements(backendOf(db));
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT code, stock_id FROM stock_codes WHERE code IN (SELECT value FROM ")
                               % elements % QStringLiteral(") ORDER BY code, stock_id"),
                           {list});
    QHash<QString, QList<qint64>> found;
    while (q.next())
        found[q.value(0).toString()].append(q.value(1).toLongLong());
    return found;
}
