/*
 * Builds the balance-change dialog: labels for the line's figures, reached through the public
 * pointers, and a spin box for the new open quantity. The buttons accept or reject the dialog, and
 * Enter in the spin box accepts through eventFilter. The caller reads adet's value after the
 * dialog is accepted.
 */
#include "history/balance_change_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Tbakiyedegistir::Tbakiyedegistir(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Tbakiyedegistir"));
    setWindowTitle(QStringLiteral("Bakiye Değiştir"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each label is created, written into the member passed by reference and returned for its form
    // row; the 220 px minimum keeps the value column wide even while labels are empty.
    const auto value = [](QLabel *&label, const char *name) {
        label = new QLabel;
        label->setObjectName(QLatin1String(name));
        label->setMinimumWidth(220);
        return label;
    };
    form->addRow(QStringLiteral("Barkod:"), value(barkod, "barkod"));
    form->addRow(QStringLiteral("Açıklama:"), value(adi, "adi"));
    form->addRow(QStringLiteral("Finish Kod:"), value(finishkod, "finishkod"));
    form->addRow(QStringLiteral("Marka:"), value(marka, "marka"));
    form->addRow(QStringLiteral("Model:"), value(model, "model"));
    form->addRow(QStringLiteral("Alınan sipariş:"), value(alinansiparis, "alinansiparis"));
    form->addRow(QStringLiteral("Teslim Edilen:"), value(teslimedilen, "teslimedilen"));
    form->addRow(QStringLiteral("Elimizde:"), value(elimizde, "elimizde"));
    form->addRow(QStringLiteral("Eski bakiye:"), value(eskibakiye, "eskibakiye"));
    adet = new QSpinBox;
    adet->setObjectName(QStringLiteral("adet"));
    // The spin box holds only values from 1 to 1000, starting at 1.
    adet->setRange(1, 1000);
    adet->setValue(1);
    // Its key presses pass through eventFilter so that Enter accepts.
    adet->installEventFilter(this);
    form->addRow(QStringLiteral("Yeni bakiye:"), adet);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox;
    QPushButton *accept = buttons->addButton(QStringLiteral("Değiştir"), QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("Button1"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    adet->setFocus();
}

bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == adet && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Commits the typed text first, so a number still being typed is what value() returns.
            adet->interpretText();
            if (adet->value() > 0)
                accept();
            // Enter is consumed even when not accepted, so the spin box never receives it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
