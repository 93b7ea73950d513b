#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// "Sipariş Onay": the order's summary in a fixed-pitch font (so that its colons line up) and the
// question whether to send it. "Evet" accepts, "Hayır" or closing rejects.
class TONAYSIP : public QDialog {
    Q_OBJECT
public:
    explicit TONAYSIP(const QString &summary, QWidget *parent = nullptr);

    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
};

// Shows TONAYSIP modally, centred on `parent`; true only for "Evet".
bool confirmOrder(const QString &summary, QWidget *parent);
