/*
 * A price-change dialog: the user edits a unit price and a discount percentage, and after each
 * edit showPreview recomputes the net price and the price with VAT through pricePreview, using the
 * VAT rate fixed at construction.
 */
#include "history/price_change_dialog.h"

#include "money/number_format.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PricePreview pricePreview(double price, double discount, double vatRate)
{
    // Example: a price of 200 with a discount of 10 and VAT of 20 gives a net of 180 and 216 with
    // VAT, before formatting; a discount of 0 leaves 200 and 240.
    const double net = discount > 0 ? price - price * discount / 100 : price;
    const QString pattern = QStringLiteral("#,###,##00.00");
    return {numfmt::formatPattern(net, pattern), numfmt::formatPattern(net * (1 + vatRate / 100), pattern)};
}

Tfiyatdegistir::Tfiyatdegistir(double vatRate, QWidget *parent) : QDialog(parent), m_vatRate(vatRate)
{
    setObjectName(QStringLiteral("Tfiyatdegistir"));
    setWindowTitle(QStringLiteral("Fiyat Değiştir"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto money = [](const char *name, double maximum) {
        auto *edit = new QDoubleSpinBox;
        edit->setObjectName(QLatin1String(name));
        edit->setDecimals(2);
        // The range bounds the input: 0 to 1e9 for the price and 0 to 100 for the discount
        // percentage.
        edit->setRange(0, maximum);
        edit->setSuffix(QStringLiteral(" TL"));
        edit->setGroupSeparatorShown(true);
        // Without step buttons, the values can only be typed.
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        edit->setMinimumWidth(160);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };
    form->addRow(QStringLiteral("Fiyat:"), _fiyat = money("_fiyat", 1e9));
    form->addRow(QStringLiteral("İndirim Oranı %:"), _iskonto = money("_iskonto", 100));
    LBLNET = new QLabel;
    LBLNET->setObjectName(QStringLiteral("LBLNET"));
    LABELKDV = new QLabel;
    LABELKDV->setObjectName(QStringLiteral("LABELKDV"));
    form->addRow(QStringLiteral("Net Fiyat:"), LBLNET);
    form->addRow(QStringLiteral("KDV Dahil Fiyat:"), LABELKDV);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Değiştir"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("Button1"));
    buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A change in either field updates both preview labels.
    for (QDoubleSpinBox *edit : {_fiyat, _iskonto})
        connect(edit, &QDoubleSpinBox::valueChanged, this, &Tfiyatdegistir::showPreview);
    // Called once here, so both labels show the starting values before any edit.
    showPreview();
}

void Tfiyatdegistir::showPreview()
{
    const PricePreview preview = pricePreview(_fiyat->value(), _iskonto->value(), m_vatRate);
    LBLNET->setText(preview.net);
    LABELKDV->setText(preview.withVat);
}
