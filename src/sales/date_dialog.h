#pragma once
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

// "Tarih Seç": the dates of a report. Both pickers start at today; a one-date report hides the
// second label and picker before showing the dialog. "Seç" closes it with OK.
class Ttarihsec : public QDialog {
    Q_OBJECT
public:
    explicit Ttarihsec(QWidget *owner);

    // The pickers' dates as day counts (midnight: a report covers whole days).
    double tarih1() const;
    double tarih2() const;

    QLabel *Label1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QLabel *Label2 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QPushButton *Button1 = nullptr;
};
