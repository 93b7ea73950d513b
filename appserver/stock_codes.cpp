/*
 * Folds codes into the key form stock_codes stores and looks many keys up in one query, giving for
 * each key found its item ids in ascending order.
 */
#include "stock_codes.h"

#include "sql_dialect.h"

#include "database.h"
#include "search_text.h"

#include <QJsonArray>
#include <QJsonDocument>

QString codeKey(QStringView code)
{
    return foldedKey(code.trimmed(), OtherLetters::Kept);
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
    // Keys with no matching item are simply absent; an empty key list yields an empty hash.
    QHash<QString, QList<qint64>> found;
    while (q.next())
        found[q.value(0).toString()].append(q.value(1).toLongLong());
    return found;
}
