/*
 * Computes the statement's figures from the EKSTRE table, finding each column by name: a running
 * BORC minus ALACAK balance with its B/A marker, the footer total over chosen rows, the open debit
 * sorted into four overdue buckets, and which detail a movement's TURADI opens. A missing column
 * or a null cell counts as zero everywhere, through amount, so every function also works on tables
 * that lack some of these columns.
 */
#include "history/statement_rules.h"

#include "table/memtable.h"
#include "money/number_format.h"

#include <algorithm>

namespace statement {
namespace {

// A negative column index means columnIndex found no such column. That and a null cell both read
// as 0, so a row without BORC contributes only its ALACAK.
double amount(const MemTable &t, qsizetype row, int col)
{
    return col < 0 || t.isNull(row, col) ? 0.0 : t.doubleValue(row, col);
}

} // namespace

QString balanceMarker(double balance)
{
    // Rounding before the sign test stops a float residue such as 0.004 from showing "B". It
    // rounds to 0 and gets the blank.
    const double cents = numfmt::round2(balance);
    return cents > 0 ? QStringLiteral("B") : cents < 0 ? QStringLiteral("A") : QStringLiteral(" ");
}

void computeRunningBalance(MemTable &ekstre)
{
    if (!ekstre.isOpen())
        return;
    const int borc = ekstre.columnIndex(u"BORC");
    const int alacak = ekstre.columnIndex(u"ALACAK");
    const int bakiye = ekstre.columnIndex(u"BAKIYE");
    const int d = ekstre.columnIndex(u"D");
    double balance = 0;
    for (qsizetype row = 0; row < ekstre.rowCount(); ++row) {
        // Rounding at every row, not only at the end, keeps residues from adding up. For example,
        // 0.10 + 0.20 - 0.30 ends at exactly 0, not at a tiny nonzero value that would mark the
        // row.
        balance = numfmt::round2(balance + amount(ekstre, row, borc) - amount(ekstre, row, alacak));
        if (bakiye >= 0)
            ekstre.setValue(row, bakiye, balance);
        if (d >= 0)
            ekstre.setValue(row, d, balanceMarker(balance));
    }
    ekstre.first();
}

double footerBalance(const MemTable &ekstre, const std::vector<qsizetype> &rows)
{
    const int borc = ekstre.columnIndex(u"BORC");
    const int alacak = ekstre.columnIndex(u"ALACAK");
    double debit = 0;
    double credit = 0;
    for (qsizetype row : rows) {
        debit += amount(ekstre, row, borc);
        credit += amount(ekstre, row, alacak);
    }
    return numfmt::round2(debit - credit);
}

Ageing receivablesAgeing(const MemTable &ekstre, const QDate &today)
{
    Ageing ageing;
    if (!ekstre.isOpen())
        return ageing;
    const int borc = ekstre.columnIndex(u"BORC");
    const int alacak = ekstre.columnIndex(u"ALACAK");
    const int vade = ekstre.columnIndex(u"VADETARIHI");
    const int tarih = ekstre.columnIndex(u"TARIH");
    struct Debit {
        QDate due;
        double open;
    };
    std::vector<Debit> debits;
    double credit = 0;
    for (qsizetype row = 0; row < ekstre.rowCount(); ++row) {
        credit += amount(ekstre, row, alacak);
        const double debit = amount(ekstre, row, borc);
        if (debit <= 0)
            continue;
        // A debit row with neither date readable counts as due today, so it lands in the 0-30
        // bucket.
        const int dateColumn = vade >= 0 && !ekstre.isNull(row, vade) ? vade : tarih;
        const QDate due = dateColumn >= 0 && !ekstre.isNull(row, dateColumn)
                              ? MemTable::dateTimeFromDays(ekstre.doubleValue(row, dateColumn)).date()
                              : today;
        debits.push_back({due, debit});
    }
    // All credit is pooled over the whole table first and then spent on debits in table order. So
    // "oldest first" holds only as far as the rows come in date order. Example: debits 100 and 50
    // with credits of 120 leave 0 and 30 open.
    for (Debit &d : debits) {
        const double settled = std::min(d.open, credit);
        d.open = numfmt::round2(d.open - settled);
        credit -= settled;
        const qint64 overdue = d.due.daysTo(today);
        // overdue is negative for a due date still ahead, so debit not yet due falls in bucket 0.
        // 45 days goes to bucket 1, 91 to bucket 3.
        const int bucket = overdue <= 30 ? 0 : overdue <= 60 ? 1 : overdue <= 90 ? 2 : 3;
        ageing.buckets[bucket] = numfmt::round2(ageing.buckets[bucket] + d.open);
    }
    return ageing;
}

DocumentKind documentKind(const QString &turadi)
{
    if (turadi == QLatin1String("Tediye") || turadi == QLatin1String("Tahsilat"))
        return DocumentKind::Collection;
    if (turadi.contains(QLatin1String("Fatura"), Qt::CaseSensitive))
        return DocumentKind::Invoice;
    return DocumentKind::None;
}

} // namespace statement
