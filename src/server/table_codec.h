#pragma once
#include "server/memtable.h"

#include <QCborStreamReader>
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

// Reads one table at the reader's position and leaves the reader after it. On success `out` holds
// the table, open, cursor before the first row. On failure `out` is closed and empty and `error`
// (when given) says what was wrong and where.
//
// `bytesAvailable` is what the input holds from the reader's position on; announced lengths are
// checked against it before anything is allocated for them. -1 takes it from the reader's device;
// a reader over memory given no bound allows no single string longer than 1 MiB.
bool decodeTable(QCborStreamReader &reader, MemTable &out, QString *error, qint64 bytesAvailable = -1);
