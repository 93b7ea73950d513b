#pragma once
#include <QDate>
#include <QString>

#include <vector>

class MemTable;

// The statement's own arithmetic, kept out of the window so that it can be checked row by row.
namespace statement {

// "B" for a debit balance, "A" for a credit balance, a blank for one that is zero to the cent.
QString balanceMarker(double balance);

// Writes the running balance into BAKIYE and its marker into D, row by row in the table's order,
// from 0: each row adds its BORC - ALACAK (an empty amount counts 0). The balance is kept to the
// cent, so amounts that cancel out end at exactly 0 and show no marker. The first row becomes
// current. A table never filled is left alone.
void computeRunningBalance(MemTable &ekstre);

// The statement footer: debit total minus credit total over the rows shown.
double footerBalance(const MemTable &ekstre, const std::vector<qsizetype> &rows);

// The open debit by how long it is overdue on `today`: up to 30 days (not yet due included),
// 31-60, 61-90 and over 90. Credits settle the oldest debits first; a movement's due date is its
// VADETARIHI, else its TARIH.
struct Ageing {
    double buckets[4] = {0, 0, 0, 0};
};
Ageing receivablesAgeing(const MemTable &ekstre, const QDate &today);

enum class DocumentKind { None, Invoice, Collection };
// Which detail a movement opens, from its TURADI (case-sensitive): exactly "Tediye" or "Tahsilat"
// is a collection; any other kind with "Fatura" in it an invoice; anything else nothing.
DocumentKind documentKind(const QString &turadi);

} // namespace statement
