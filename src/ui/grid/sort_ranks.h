#pragma once
#include <QtGlobal>
#include <vector>

class MemTable;

// The sort order of one table column as a rank per table row: equal ranks sort together, a
// lower rank first. A grid sorts by ranks made once per column and attachment, so that a
// re-sort or a change of direction is a counting sort rather than a comparison sort.
struct SortRanks {
    std::vector<quint32> rank;   // per table row
    quint32 count = 0;           // ranks are 0 .. count - 1
};

// Text: a primary-strength Turkish collation (letters in the Turkish alphabet's order whatever
// their case, c < ç, g < ğ, ı < i, o < ö, s < ş, u < ü; digits before letters; other signs first;
// blanks and nulls first of all). Numbers, dates and booleans: by value, nulls first. Blobs have
// no order: no ranks, and sorting by them keeps the rows as they are.
SortRanks makeSortRanks(const MemTable &table, int column);

// Orders rows by rank, ties in the order the rows come in.
void sortByRanks(std::vector<qsizetype> &rows, const SortRanks &ranks, bool descending);
