#pragma once
#include "table/memtable.h"

#include <QCborStreamWriter>

// Tables on the wire.
//
// A table is one CBOR array of two items, [columns, rows]:
//
//   columns  array of column descriptors, each a 4-item array
//              [name: text string, type: unsigned integer, size: integer, precision: integer]
//            type codes: 0 text, 1 integer, 2 double, 3 date, 4 boolean, 5 fixed-point decimal, 6 blob
//            (ColumnType); size and precision fit in 32 bits and are carried as the server reports them.
//   rows     array (definite or indefinite length) of rows; each row an array of exactly as many
//            items as there are columns, in column order:
//              null                    SQL null, in a column of any type
//              text string (UTF-8)     text
//              integer                 integer (64-bit signed range)
//              float (64-bit; 16/32-bit and integers accepted)   double, decimal, date
//              false / true            boolean
//              byte string             blob
//            Dates are day counts since 1899-12-30, the fraction being the time of day.
//
// Writers emit definite lengths, 64-bit floats and one chunk per string; readers also accept
// indefinite lengths and chunked strings. Nothing else is allowed in a cell: no tags, no undefined.
//
// Example, one column "STOK_KODU" (text, size 30) and one row:
//   [[["STOK_KODU", 0, 30, 0]], [["AB-1234"]]]

void encodeTable(QCborStreamWriter &writer, const MemTable &table);

// A table with more columns is refused: every column carries a fixed cost whatever its cells.
inline constexpr qsizetype kMaxTableColumns = 1024;

// Reads the table whose array header is at bytes[pos], straight from the bytes. On success `out`
// holds the table, open, cursor before the first row, and `pos` is just past the table. On failure
// `out` is closed and empty, `pos` is unchanged and `error` (when given) says what was wrong and
// where. Every announced length or count is checked against the bytes that remain before anything
// is allocated for it, so a peer cannot make us reserve more than its bytes could fill; what is
// reserved ahead stays within a small multiple of the bytes left (see table_codec.cpp).
bool decodeTable(QByteArrayView bytes, qsizetype &pos, MemTable &out, QString *error);

// The same for bytes that hold one table and nothing after it.
bool decodeTable(const QByteArray &wholeTable, MemTable &out, QString *error);
