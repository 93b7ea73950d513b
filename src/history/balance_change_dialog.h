#pragma once
#include <QDialog>

class QLabel;
class QSpinBox;

// "Bakiye Değiştir": the line's figures and the new open quantity (adet, 1 to 1000).
class Tbakiyedegistir : public QDialog {
    Q_OBJECT
public:
    explicit Tbakiyedegistir(QWidget *parent = nullptr);

    QLabel *barkod = nullptr;
    QLabel *adi = nullptr;
    QLabel *finishkod = nullptr;
    QLabel *marka = nullptr;
    QLabel *model = nullptr;
    QLabel *alinansiparis = nullptr;
    QLabel *teslimedilen = nullptr;
    QLabel *elimizde = nullptr;
    QLabel *eskibakiye = nullptr;
    QSpinBox *adet = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
