/*
 * Turns the client's search text into the words and key every database answers, and merges the
 * result tiers' ids. parseStockQuery() folds and splits the text, keeps only words no other word
 * contains, then enforces the length and word-count limits; TierMerge keeps each id once, in
 * first-seen order, up to the row cap.
 */
#include "stock_search_query.h"

#include "search_text.h"
#include "server/remote_error.h"

#include <QRegularExpression>
#include <algorithm>

StockQuery parseStockQuery(QStringView text)
{
    const QStringList all = searchKey(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    StockQuery query;
    for (const QString &word : all) {
        // For "FREN FR", "FR" lies inside "FREN", so only "FREN" is kept.
        const auto within = [&word](const QString &other) { return other != word && other.contains(word); };
        if (!query.words.contains(word) && std::none_of(all.begin(), all.end(), within))
            query.words.append(word);
    }
    // The key keeps dropped words too, so "AB AB" measures 5 and passes the minimum.
    query.key = all.join(u' ');
    if (query.key.size() < kMinSearchLength)
        throw RemoteError(QStringLiteral("Arama için en az %1 harf giriniz.").arg(kMinSearchLength),
                          QStringLiteral("InvalidParameter"));
    if (query.words.size() > kMaxSearchWords)
        throw RemoteError(QStringLiteral("Arama en çok %1 kelime içerebilir.").arg(kMaxSearchWords),
                          QStringLiteral("InvalidParameter"));
    return query;
}

bool trigramWord(const QString &word)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < word.size(); ++i)
        characters += word.at(i).isLowSurrogate() ? 0 : 1;
    return characters >= kMinSearchLength;
}

bool TierMerge::add(qint64 id)
{
    if (full())
        return false;
    // A later tier's duplicate keeps its earlier, better place.
    if (!m_seen.contains(id)) {
        m_seen.insert(id);
        m_ids.append(id);
    }
    return !full();
}
