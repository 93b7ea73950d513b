/*
 * Builds and runs the order part of the basket sheet: the delivery and cargo-type radio groups,
 * the cargo-company combo with its notice, the message memo and Gönder. loadChoices fills both
 * groups from TeslimVer and KargoVer; choosing a cargo type loads its companies through
 * KargolarVer into m_cargoCompanies, where the combo, the notice and the company id find their row
 * by ADI. Gönder checks the choices, asks through m_confirm, and sendOrder saves the order under a
 * fresh request id, falling back on SiparisSonucu when the save may have reached the server
 * without an answer.
 */
#include "basket/order_submission.h"

#include "basket/basket_tab.h"
#include "basket/choice_group.h"
#include "basket/order_confirm_dialog.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_checks.h"
#include "table/table_transfer.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>

QString orderSummaryText(const OrderSummary &s)
{
    // The captions are padded to one width so that their colons line up in the dialog's
    // fixed-pitch font; the lines are joined with CR LF.
    const QString lines[] = {
        QStringLiteral("Kullanıcı: ") + s.user,
        QStringLiteral("Cari     : ") + s.customer,
        QStringLiteral("Teslim   : ") + s.delivery,
        QStringLiteral("Kargo    : ") + s.cargoType,
        QStringLiteral("Tutar    : ") + s.amount,
        QStringLiteral("Kargo    : ") + s.cargoCompany,
        QStringLiteral("Açıklama : ") + s.message,
    };
    QStringList list(std::begin(lines), std::end(lines));
    return list.join(QStringLiteral("\r\n"));
}

QString orderCheckMessage(const OrderChoices &c)
{
    // Checked in this order, so only the first missing choice is reported: with neither delivery
    // nor cargo type chosen, the message asks for the delivery.
    if (!c.hasLines)
        return QStringLiteral("Gönderilecek Parça Yok ");
    if (!c.deliveryChosen)
        return QStringLiteral("Lütfen Teslim Durumu Seçiniz !");
    if (!c.cargoTypeChosen)
        return QStringLiteral("Lütfen Kargo Türünü Seçiniz !");
    if (!c.cargoCompanyChosen)
        return QStringLiteral("Lütfen Kargo  Seçiniz !");
    return {};
}

OrderSendResult sendOrder(RemoteConnection &connection, const TSonucBilgisi &record, const OrderRequest &request)
{
    bool mayHaveGoneOut = false;
    bool saved = false;
    QString failure;
    const bool called = callRemote(
        connection, true,
        [&](TServerMethods1Client &proxy) {
            // Set just before SiparisKaydet, so it stays false only when the lambda never ran and
            // the order cannot have reached the server.
            mayHaveGoneOut = true;
            saved = proxy.SiparisKaydet(copyOfRecord(record), record.CARINO, request.deliveryId, request.cargoTypeId,
                                        request.message, record.Sirano, request.cargoCompanyId, request.requestId);
        },
        [&failure](const QString &message) { failure = message; });
    if (called)
        return {saved ? OrderOutcome::Saved : OrderOutcome::NotSaved, {}};
    if (!mayHaveGoneOut)
        return {OrderOutcome::NotSaved, failure};   // the connection check has said why
    // At this point the save may have happened without an answer, so SiparisSonucu is asked about
    // the same request id: 1 means saved, 0 means not saved, and anything else, including the -1
    // left when this call fails too, is Unknown.
    qint32 outcome = -1;
    callRemote(connection, false, [&](TServerMethods1Client &proxy) { outcome = proxy.SiparisSonucu(request.requestId); });
    if (outcome == 1)
        return {OrderOutcome::Saved, {}};
    return {outcome == 0 ? OrderOutcome::NotSaved : OrderOutcome::Unknown, failure};
}

namespace {

// Column 0 is the id and column 1 the caption of TeslimVer's and KargoVer's rows.
void fillChoices(ChoiceGroup &group, const MemTable *rows)
{
    // Cleared first, so a missing list, or one with fewer than two columns, leaves the group
    // empty.
    group.clear();
    if (!rows || rows->columnCount() < 2)
        return;
    for (qsizetype row = 0; row < rows->rowCount(); ++row)
        group.addItem(rows->text(row, 1), int(rows->intValue(row, 0)));
}

// The row of `kargo` whose ADI is `name`, or -1.
qsizetype cargoRow(const MemTable &kargo, const QString &name)
{
    const int adi = kargo.isOpen() ? kargo.columnIndex(u"ADI") : -1;
    if (adi < 0)
        return -1;
    // Matched on the displayed name; when two rows share an ADI, the first one wins.
    for (qsizetype row = 0; row < kargo.rowCount(); ++row)
        if (kargo.text(row, adi) == name)
            return row;
    return -1;
}

QGroupBox *group(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(content);
    return box;
}

} // namespace

OrderSubmission::OrderSubmission(Session &session, BasketTab &tab)
    : m_session(session), m_tab(tab),
      m_confirm([&tab](const QString &summary) { return confirmOrder(summary, tab.sheet()->window()); })
{
    teslimbox = new ChoiceGroup(QStringLiteral("Teslim Durumu"));
    teslimbox->setObjectName(QStringLiteral("teslimbox"));
    boxkargo = new ChoiceGroup(QStringLiteral("Kargo Türleri"));
    boxkargo->setObjectName(QStringLiteral("boxkargo"));
    kargocombo = new QComboBox;
    kargocombo->setObjectName(QStringLiteral("kargocombo"));
    uyarikargo = new QLabel;
    uyarikargo->setObjectName(QStringLiteral("uyarikargo"));
    // 200 px where there is room; narrower (the notice wraps) so the basket fits a 1024 px screen.
    uyarikargo->setFixedHeight(60);
    uyarikargo->setMinimumWidth(150);
    uyarikargo->setMaximumWidth(200);
    uyarikargo->setWordWrap(true);
    uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    aciklamagir = new QPlainTextEdit;
    aciklamagir->setObjectName(QStringLiteral("aciklamagir"));
    QFont memoFont;
    memoFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    memoFont.setPixelSize(11);
    memoFont.setBold(true);
    aciklamagir->setFont(memoFont);
    aciklamagir->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #fbfcfe; }"));
    Button1 = new QPushButton(QStringLiteral("Gönder"));
    Button1->setObjectName(QStringLiteral("Button1"));

    connect(boxkargo, &ChoiceGroup::itemClicked, this, &OrderSubmission::boxkargoClick);
    connect(kargocombo, &QComboBox::currentIndexChanged, this, &OrderSubmission::kargocomboChange);
    connect(Button1, &QPushButton::clicked, this, &OrderSubmission::Button1Click);
}

OrderSubmission::~OrderSubmission() = default;

void OrderSubmission::addChoicesTo(QBoxLayout &row)
{
    auto *cargo = new QWidget;
    auto *cargoColumn = new QVBoxLayout(cargo);
    cargoColumn->setContentsMargins(0, 0, 0, 0);
    cargoColumn->addWidget(kargocombo);
    cargoColumn->addWidget(uyarikargo);
    cargoColumn->addStretch(1);
    row.addWidget(teslimbox);
    row.addWidget(boxkargo);
    row.addWidget(group(QStringLiteral("Kargo"), cargo));
    row.addWidget(group(QStringLiteral("Mesaj"), aciklamagir), 1);
}

void OrderSubmission::loadChoices()
{
    const auto clone = m_session.bagc.clone();
    callServer(*clone, [this, &clone](TServerMethods1Client &proxy) {
        fillChoices(*teslimbox, proxy.TeslimVer());
        // Presets the second delivery option when there is one: with 3 items index 1 is chosen,
        // with 1 item index 0, and with none -1, which chooses nothing.
        teslimbox->setItemIndex(std::min(1, teslimbox->count() - 1));
        TServerMethods1Client cargoProxy(*clone);
        fillChoices(*boxkargo, cargoProxy.KargoVer());
        // No cargo type is preset, so companies load only once the user picks a type.
        boxkargo->setItemIndex(-1);
    });
}

void OrderSubmission::boxkargoClick()
{
    // The previous type's notice is cleared at once, even if loading the new companies fails.
    uyarikargo->clear();
    const int chosen = boxkargo->itemIndex();
    if (chosen >= 0)
        loadCargoCompanies(boxkargo->value(chosen));
}

void OrderSubmission::loadCargoCompanies(int cargoTypeId)
{
    const bool called = callServer(m_session.bagc, [this, cargoTypeId](TServerMethods1Client &proxy) {
        MemTable *rows = proxy.KargolarVer(cargoTypeId);
        if (rows)
            TabloyaAktar(*rows, m_cargoCompanies);
    });
    // After a failed call the combo keeps the companies it had.
    if (!called)
        return;
    const QSignalBlocker quiet(kargocombo);   // the company choice runs once, below
    kargocombo->clear();
    const int adi = m_cargoCompanies.columnIndex(u"ADI");
    for (qsizetype row = 0; adi >= 0 && row < m_cargoCompanies.rowCount(); ++row)
        kargocombo->addItem(m_cargoCompanies.text(row, adi));
    // The first company is chosen and its notice shown; with no companies the combo stays empty,
    // and Gönder then reports a missing cargo company.
    if (kargocombo->count() > 0) {
        kargocombo->setCurrentIndex(0);
        kargocomboChange();
    }
}

void OrderSubmission::kargocomboChange()
{
    const MemTable &kargo = m_cargoCompanies;
    // The row is found by the combo's text rather than its index, and the notice stays empty when
    // that row or the UYARI column is missing.
    const qsizetype row = cargoRow(kargo, kargocombo->currentText());
    const int uyari = kargo.isOpen() ? kargo.columnIndex(u"UYARI") : -1;
    uyarikargo->setText(row >= 0 && uyari >= 0 ? kargo.displayText(row, uyari) : QString());
}

void OrderSubmission::Button1Click()
{
    // hasLines needs both a loaded basket and at least one selected line, as SeciliVarMi judges it
    // over sepet.
    const OrderChoices choices{m_tab.isLoaded() && SeciliVarMi(m_tab.table()), teslimbox->itemIndex() >= 0,
                               boxkargo->itemIndex() >= 0, kargocombo->currentIndex() >= 0};
    const QString warning = orderCheckMessage(choices);
    if (!warning.isEmpty()) {
        showNotice(warning, MessageKind::Warning);
        // The three earlier checks passed, so only the cargo company was missing, and focus moves
        // to its combo.
        if (choices.hasLines && choices.deliveryChosen && choices.cargoTypeChosen)
            kargocombo->setFocus();
        return;
    }

    const MemTable &kargo = m_cargoCompanies;
    const qsizetype row = cargoRow(kargo, kargocombo->currentText());
    const int sirano = kargo.isOpen() ? kargo.columnIndex(u"SIRANO") : -1;
    // 0 is sent as the company id when the chosen name or a SIRANO column cannot be found.
    const int cargoCompanyId = row >= 0 && sirano >= 0 ? int(kargo.intValue(row, sirano)) : 0;
    const int delivery = teslimbox->itemIndex();
    const int cargoType = boxkargo->itemIndex();

    // The amount is the Genel Toplam label's text as shown, not a recomputed number.
    const OrderSummary summary{m_session.sbilgi.ADI, m_session.sbilgi.CariAdi, teslimbox->caption(delivery),
                               boxkargo->caption(cargoType), m_tab.geneltoplaml->text(),
                               kargocombo->currentText(), messageText()};
    if (!m_confirm(orderSummaryText(summary)))
        return;

    const OrderRequest request{teslimbox->value(delivery), boxkargo->value(cargoType), cargoCompanyId,
                               messageText(), QUuid::createUuid().toString(QUuid::WithoutBraces)};
    const OrderSendResult sent = sendOrder(m_session.bagc, m_session.sbilgi, request);
    if (sent.outcome == OrderOutcome::Unknown) {
        showNotice(QStringLiteral("Sunucudan yanıt alınamadı; siparişinizin kaydedilip kaydedilmediği öğrenilemedi.\r\n"
                                  "Lütfen tekrar göndermeden önce sepetinizi ve önceki siparişlerinizi kontrol ediniz."),
                   MessageKind::Warning);
        // Reloaded so the basket shows what the server now holds; the memo is kept.
        m_tab.reload();
        return;
    }
    if (sent.outcome == OrderOutcome::NotSaved) {
        // The server's or the connection's own message comes first when there is one, then the
        // general error; the memo stays for another try.
        if (!sent.message.isEmpty())
            showNotice(sent.message, MessageKind::Error);
        showNotice(QStringLiteral("Sipariş Göndermede Hata"), MessageKind::Error);
        return;
    }
    showNotice(QStringLiteral("Siparişiniz Gönderildi !"), MessageKind::Information);
    m_tab.reload();
    // The memo is cleared only after a confirmed save.
    aciklamagir->clear();
}

QString OrderSubmission::messageText() const
{
    // The memo's lines end in CR LF, as the order message has always been sent and shown.
    return aciklamagir->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
