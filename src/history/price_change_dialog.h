#pragma once
#include <QDialog>

class QDoubleSpinBox;
class QLabel;

// What the price dialog shows for a price and a discount percentage: the net price (a discount of
// 0 or below is none) and the price with the line's own VAT, both as "#,###,##00.00".
struct PricePreview {
    QString net;
    QString withVat;
};
PricePreview pricePreview(double price, double discount, double vatRate);

// "Fiyat Değiştir": a new unit price and discount for an order line, with the preview.
class Tfiyatdegistir : public QDialog {
    Q_OBJECT
public:
    Tfiyatdegistir(double vatRate, QWidget *parent = nullptr);

    void showPreview();

    QDoubleSpinBox *_fiyat = nullptr;
    QDoubleSpinBox *_iskonto = nullptr;
    QLabel *LBLNET = nullptr;
    QLabel *LABELKDV = nullptr;

private:
    double m_vatRate;
};
