#pragma once
// What a stock search means, whatever database answers it:
// - The text is folded with searchKey() and split at white space into words; repeated words and
//   words contained in another word are dropped (they cannot narrow the result). `key` is all the
//   words joined by one space.
// - An item matches when every word is a substring of its folded searchable text (code, name, OEM
//   numbers, other name, barcode ...), in any order.
// - The rows come in three tiers: items whose lower-cased code equals `key`, then those whose code
//   starts with `key`, then the other matches; within a tier by name, then id (binary order).
//   An item appears once, in its first tier; at most kMaxSearchRows rows in all.
#include <QList>
#include <QSet>
#include <QStringList>
#include <QStringView>

// A search never ships more rows than this; the best matches come first, so a short query cannot
// pull the whole catalogue.
inline constexpr int kMaxSearchRows = 1000;
// Shorter queries are refused; a trigram index cannot look up a shorter word either.
inline constexpr int kMinSearchLength = 3;
// More distinct words than this are refused: each costs the database a lookup.
inline constexpr int kMaxSearchWords = 16;

struct StockQuery {
    QString key;
    QStringList words;
};

// Throws RemoteError (InvalidParameter) with a Turkish message when the key is shorter than
// kMinSearchLength or has more than kMaxSearchWords words.
StockQuery parseStockQuery(QStringView text);

// Whether a trigram index can look the word up (at least kMinSearchLength characters, not UTF-16 units).
bool trigramWord(const QString &word);

// The tiers' ids merged in order: each id once, at most kMaxSearchRows. A tier that fetches
// kMaxSearchRows ids can always fill the result, whatever earlier tiers already hold.
class TierMerge {
public:
    // Adds an id unless it is already in; returns false once the result is full.
    bool add(qint64 id);
    bool full() const { return m_ids.size() >= kMaxSearchRows; }
    const QList<qint64> &ids() const { return m_ids; }

private:
    QList<qint64> m_ids;
    QSet<qint64> m_seen;
};
