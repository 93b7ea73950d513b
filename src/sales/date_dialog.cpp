/*
 * Builds the report-date dialog: two labelled calendar pickers that start at today, and a default
 * "Seç" button that accepts. After exec the opener reads each picker through tarih1 or tarih2 as a
 * day count.
 */
#include "sales/date_dialog.h"

#include "table/memtable.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateEdit *datePicker(const char *name)
{
    // Today's date is the start; the display format puts the day first, as in 05.03.2024.
    auto *picker = new QDateEdit(QDate::currentDate());
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

double dayCount(const QDateEdit *picker)
{
    // startOfDay sets the time to local midnight, so the count carries only the date and no time
    // of day.
    return MemTable::daysFromDateTime(picker->date().startOfDay());
}

} // namespace

// Qt::Tool opens it as a small tool window over its owner.
Ttarihsec::Ttarihsec(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("Ttarihsec"));
    setWindowTitle(QStringLiteral("Tarih Seç"));
    auto *form = new QFormLayout;
    Label1 = new QLabel(QStringLiteral("Tarih 1:"));
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = datePicker("DateTimePicker1");
    Label1->setBuddy(DateTimePicker1);
    form->addRow(Label1, DateTimePicker1);
    Label2 = new QLabel(QStringLiteral("Tarih 2:"));
    Label2->setObjectName(QStringLiteral("Label2"));
    DateTimePicker2 = datePicker("DateTimePicker2");
    Label2->setBuddy(DateTimePicker2);
    form->addRow(Label2, DateTimePicker2);
    Button1 = new QPushButton(QStringLiteral("Seç"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in a picker presses "Seç" and accepts the dialog.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Button1);
}

double Ttarihsec::tarih1() const
{
    return dayCount(DateTimePicker1);
}

double Ttarihsec::tarih2() const
{
    return dayCount(DateTimePicker2);
}
