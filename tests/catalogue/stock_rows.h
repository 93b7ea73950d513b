/*
 * Builds a MemTable with the ints first, then the texts, then the doubles, so a column's index
 * follows that order: 0–4 are the 5 ints, 5–22 the 18 texts and 23–32 the 10 doubles. Every value
 * is computed from the row index alone, so the same `rows` always gives the same table, and 0
 * gives the columns with no rows.
 */
#pragma once
#include "table/memtable.h"

#include <QStringList>
#include <memory>

// A Pelvander-shaped table (the stock list's 33 data columns) with `rows` plausible rows; the
// tests and the end-to-end benchmark answer searches with it.
inline std::unique_ptr<MemTable> stockRows(int rows)
{
    static const char *const texts[] = {"BARKOD", "ADI", "MARKA", "MODEL", "FINISHKOD", "OEM1", "OEM2", "OEM3",
                                        "OEM4", "OEMNO", "URETICIKODU", "DIGERADI", "DPKOD", "PKOD",
                                        "BARKOD_BARKODNO", "BIRIM", "ANAGRUP", "OZELKOD"};
    static const char *const ints[] = {"STOK_STOKNO", "DURUM", "RESIM", "Y", "K"};
    static const char *const doubles[] = {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS", "KDV", "LISTEFIYAT1",
                                          "KAMPFIYAT", "FIYAT", "INDIRIM", "NETFIYAT", "KDVDAHIL"};
    QList<ColumnDesc> columns;
    for (const char *name : ints)
        columns << ColumnDesc{QString::fromLatin1(name), ColumnType::Int};
    for (const char *name : texts)
        columns << ColumnDesc{QString::fromLatin1(name), ColumnType::Text, 60};
    for (const char *name : doubles)
        columns << ColumnDesc{QString::fromLatin1(name), ColumnType::Double};
    auto table = std::make_unique<MemTable>();
    table->reset(columns);
    // Reserving before the loop lets the rows be appended without regrowing the storage as it
    // goes.
    table->reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const qsizetype row = table->appendRow();
        const double liste = 100.0 + r;
        const bool campaign = r % 4 == 1;
        const double indirim = r % 3 == 0 ? 0.0 : 10.0;
        // For r = 0: list price 100, no campaign, no discount, so net is 100 and KDVDAHIL is 120.
        // For r = 1: list price 101, a campaign row with a 10% discount, so net is 101 × 0.8 × 0.9
        // = 72.72 and KDVDAHIL is 87.264.
        const double net = (campaign ? liste * 0.8 : liste) * (1 - indirim / 100);
        // The ints are set by position in the order of ints[]: STOK_STOKNO is 1000+r, DURUM cycles
        // 0–5, RESIM alternates, Y is 1 on every fifth row from row 0, and K marks the campaign
        // rows.
        table->setInt(row, 0, 1000 + r);
        table->setInt(row, 1, r % 6);
        table->setInt(row, 2, r % 2);
        table->setInt(row, 3, r % 5 == 0 ? 1 : 0);
        table->setInt(row, 4, campaign ? 1 : 0);
        // Texts start at column 5, right after the five ints, and col keeps counting on into the
        // doubles.
        int col = 5;
        for (const char *name : texts)
            table->setText(row, col++, QStringLiteral("%1 %2 FREN BALATASI ÖN").arg(QLatin1String(name)).arg(r));
        // These must follow the order of doubles[]: KALAN is r%7, both order columns are 0, KDV is
        // 20, KAMPFIYAT is 0 outside the campaign rows, and FIYAT equals the list price.
        const double values[] = {double(r % 7), 0, 0, 20, liste, campaign ? liste * 0.8 : 0, liste, indirim, net,
                                 net * 1.2};
        for (double v : values)
            table->setDouble(row, col++, v);
    }
    return table;
}
