#include "stock_search_pg.h"

#include "database.h"

#include <QStringList>

namespace {

// LIKE's wildcards and its escape character taken literally.
QString containsPattern(const QString &word)
{
    QString escaped = word;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' % escaped % u'%';
}

} // namespace

QSqlQuery findStockOnPostgres(QSqlDatabase &db, const QString &select, const QString &key, int limit)
{
    // Every word on its own: "balata fren" finds "Fren Balatası". The words are joined in the search
    // text by blanks, so a word never matches across two fields.
    const QStringList words = key.split(u' ', Qt::SkipEmptyParts);
    QStringList conditions;
    QVariantList values;
    for (const QString &word : words) {
        conditions << QStringLiteral("s.search_text LIKE ? ESCAPE '\\'");
        values << containsPattern(word);
    }
    values << key << int(key.size()) << key << limit;
    return runQuery(db,
                    select % QStringLiteral(" FROM stock_items s WHERE ") % conditions.join(QStringLiteral(" AND "))
                        % QStringLiteral(" ORDER BY CASE WHEN lower(s.code) = ? THEN 0"
                                         " WHEN substr(lower(s.code), 1, ?) = ? THEN 1 ELSE 2 END,"
                                         " s.name COLLATE \"C\", s.id LIMIT ?"),
                    values);
}
