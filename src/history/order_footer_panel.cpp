/*
 * Builds the footer panel shown under an order's lines and fills it. The constructor lays out,
 * side by side, an information form, two read-only note boxes, a totals form and a column of two
 * buttons. Later, showOrder and showTotals write the footer fields and the formatted amounts into
 * the widgets it created. orderLineTotals and seesSellerNote are the helpers the order windows use
 * to prepare what the panel shows.
 */
#include "history/order_footer_panel.h"

#include "money/order_totals.h"
#include "table/memtable.h"
#include "server/transfer_objects.h"
#include "money/number_format.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *valueLabel(const char *name, bool bold = false)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    // Selectable, so the user can copy a value such as a total or a cargo name.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

QPlainTextEdit *noteBox(const char *name)
{
    auto *box = new QPlainTextEdit;
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    // Tab moves the focus on instead of typing a tab character into the read-only box.
    box->setTabChangesFocus(true);
    return box;
}

QGroupBox *group(const QString &title, QLayout *content)
{
    auto *box = new QGroupBox(title);
    // The group box takes over the layout, and with it the widgets inside it.
    box->setLayout(content);
    return box;
}

} // namespace

OrderFooterPanel::OrderFooterPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    // The height is fixed, so when the window is resized only the grid above the panel grows or
    // shrinks.
    setFixedHeight(170);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);

    auto *info = new QFormLayout;
    info->setVerticalSpacing(2);
    info->addRow(QStringLiteral("Sipariş Durumu:"), _sipdurun = valueLabel("_sipdurun"));
    info->addRow(QStringLiteral("Teslim Cinsi:"), _teslimcinsi = valueLabel("_teslimcinsi"));
    info->addRow(QStringLiteral("Kargo Cinsi:"), _kargocinsi = valueLabel("_kargocinsi"));
    info->addRow(QStringLiteral("Kargo:"), _kargo = valueLabel("_kargo"));
    info->addRow(QStringLiteral("Veren:"), _veren = valueLabel("_veren"));
    // The stretch factors 3, 3, 3 and 2 share the spare width roughly in that ratio among the
    // information, the two notes and the totals; the button column gets no stretch.
    row->addWidget(group(QStringLiteral("Sipariş Bilgileri"), info), 3);

    auto *sizin = new QVBoxLayout;
    sizin->addWidget(_sizin = noteBox("_sizin"));
    row->addWidget(group(QStringLiteral("Mesajınız:"), sizin), 3);
    auto *bizim = new QVBoxLayout;
    bizim->addWidget(_bizim = noteBox("_bizim"));
    row->addWidget(group(QStringLiteral("Siparişi Alanın Notu:"), bizim), 3);

    auto *totals = new QFormLayout;
    totals->setVerticalSpacing(2);
    totals->setLabelAlignment(Qt::AlignLeft);
    const auto amount = [](const char *name, bool bold = false) {
        QLabel *label = valueLabel(name, bold);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(110);
        return label;
    };
    totals->addRow(QStringLiteral("Toplam:"), aratoplaml = amount("aratoplaml"));
    totals->addRow(QStringLiteral("İndirim Toplam:"), indiriml = amount("indiriml"));
    totals->addRow(QStringLiteral("Ara Toplam:"), nettutarl = amount("nettutarl"));
    totals->addRow(QStringLiteral("Vergi:"), vergil = amount("vergil"));
    auto *grand = new QLabel(QStringLiteral("Genel Toplam:"));
    QFont bold = grand->font();
    bold.setBold(true);
    grand->setFont(bold);
    totals->addRow(grand, geneltoplaml = amount("geneltoplaml", true));
    row->addWidget(group(QStringLiteral("Tutar"), totals), 2);

    auto *buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Kapat"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"));
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        b->setMinimumSize(110, 40);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    row->addLayout(buttons);
}

void OrderFooterPanel::showOrder(const TSiparisDipAyrinti &footer)
{
    _sipdurun->setText(footer.Durumu);
    _teslimcinsi->setText(footer.TeslimCinsi);
    _kargocinsi->setText(footer.KargoCinsi);
    _kargo->setText(footer.Kargo);
    _veren->setText(footer.Veren);
    _sizin->setPlainText(footer.SizinMesaj);
    QStringList bizim;
    // Example: an empty BizimMesaj and a SaticiNotu of "x" give three lines (the rule, the caption
    // and x) with no blank line first; if both are empty, the box is cleared.
    if (!footer.BizimMesaj.isEmpty())
        bizim.append(footer.BizimMesaj);
    // A note of only whitespace counts as blank, but a non-blank note is shown untrimmed.
    if (!footer.SaticiNotu.trimmed().isEmpty())
        bizim << QStringLiteral("----------------------") << QStringLiteral("Satıcı Notu:") << footer.SaticiNotu;
    _bizim->setPlainText(bizim.join(u'\n'));
}

void OrderFooterPanel::showTotals(const OrderTotals &totals)
{
    const QString money = QStringLiteral("#,###,##0.00");
    aratoplaml->setText(numfmt::formatPattern(totals.toplam, money));
    indiriml->setText(numfmt::formatPattern(totals.indirim, money));
    nettutarl->setText(numfmt::formatPattern(totals.net, money));
    vergil->setText(numfmt::formatPattern(totals.vergi, money));
    // The grand total uses its own pattern instead of the one shared by the four amounts above.
    geneltoplaml->setText(numfmt::formatPattern(totals.genel, u"#,###,##00.00"));
}

OrderTotals orderLineTotals(const MemTable &lines)
{
    OrderTotalsColumns every;
    // The default selection is emptied before computeOrderTotals runs; orderLineTotals is declared
    // to count every line.
    every.selection.clear();
    return computeOrderTotals(lines, every);
}

bool seesSellerNote(int customerType)
{
    // Types 0, 3 and 4 do not see the note; any other value, for example 1 or 2, does.
    return customerType != 0 && customerType != 3 && customerType != 4;
}
