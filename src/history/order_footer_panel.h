#pragma once
#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TSiparisDipAyrinti;
struct OrderTotals;
class MemTable;

// The bottom panel under an order's lines (order detail and balances): the order's state, delivery
// and cargo, the buyer's message and the dealer's note, the totals and the two buttons.
class OrderFooterPanel : public QFrame {
    Q_OBJECT
public:
    explicit OrderFooterPanel(QWidget *parent = nullptr);

    // The footer fields; a non-blank seller's note is appended to the dealer's note under a rule.
    void showOrder(const TSiparisDipAyrinti &footer);
    void showTotals(const OrderTotals &totals);

    QLabel *_sipdurun = nullptr;
    QLabel *_teslimcinsi = nullptr;
    QLabel *_kargocinsi = nullptr;
    QLabel *_kargo = nullptr;
    QLabel *_veren = nullptr;
    QPlainTextEdit *_sizin = nullptr;
    QPlainTextEdit *_bizim = nullptr;
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
    QPushButton *Button1 = nullptr;   // "Kapat"
    QPushButton *Button2 = nullptr;   // "Excel Kaydet"
};

// The totals of an order's lines: every line counts, VAT by each line's own rate.
OrderTotals orderLineTotals(const MemTable &lines);

// Whether a user type reads the dealer's internal note on an order (salespeople and staff).
bool seesSellerNote(int customerType);
