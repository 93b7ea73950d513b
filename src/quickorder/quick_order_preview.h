#pragma once
#include "quickorder/order_lines.h"

#include <QJsonArray>
#include <QList>
#include <optional>

class MemTable;

// The preview of a quick order: each typed line with the items the server matched to it, the one
// taken, and whether the line goes into the basket. Plain data, so the rules are tested without a
// window.

// One item the server matched to a line, priced for the account.
struct Candidate {
    qint64 stokno = 0;
    QString barkod, adi, marka, eslesme, fiyatNotu;
    int durum = 0;
    double kalan = 0;
    bool yetersiz = false;                // the line's quantity is above what is available
    std::optional<double> netFiyat;       // none when the item has no price for the account
    std::optional<double> tutar;          // the line's net amount; none for a bad quantity
};

// Why a line does or does not go into the basket.
enum class LineState { Ready, BadQuantity, Unknown, Ambiguous, OverAvailable, NoPrice };

struct PreviewLine {
    OrderLine line;
    QList<Candidate> candidates;
    int chosen = -1;   // index into candidates; -1 while none is taken

    const Candidate *item() const { return chosen >= 0 ? &candidates.at(chosen) : nullptr; }
    LineState state() const;
    QString stateText() const;   // the flag the preview shows; empty when the line is ready
};

// The lines asked of HizliSiparisEslestir: [[code, quantity], ...], quantity 0 when it is bad.
QJsonArray matchRequest(const QList<OrderLine> &lines);
// The server's candidates table (one row per line and candidate, SATIR the line's position) joined
// to the lines; the item SECIM marks is taken.
QList<PreviewLine> previewLines(const QList<OrderLine> &lines, const MemTable &candidates);
// The ready lines as HizliSiparisEkle takes them: [[stokno, quantity, line number], ...].
QJsonArray addRequest(const QList<PreviewLine> &lines);

// The preview as the grid shows it, one row per line.
void fillPreviewTable(const QList<PreviewLine> &lines, MemTable &table);

struct PreviewCounts {
    int lines = 0, ready = 0, badQuantity = 0, unknown = 0, ambiguous = 0, overAvailable = 0, noPrice = 0;
    double total = 0;   // the ready lines' net amounts
};
PreviewCounts countPreview(const QList<PreviewLine> &lines);
