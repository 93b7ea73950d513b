/*
 * Turns a chosen item, or an existing basket line, into a server call that adds or changes a
 * basket line. openForItem finds the item in its source table and, when the basket already holds
 * that stock number, edits that line instead of adding a second one. Both paths read the current
 * table row into pricing::SourceRow, let pricing::presetsFor derive the dialog presets, run
 * Tstokayarinti modally, and send the user's quantity, price and discount with SepetEkle or
 * SepetGuncelle on the session's main connection before reloading the basket. The tables' current
 * rows, set by seek, are the state every later field read depends on.
 */
#include "basket_line_editor.h"

#include "basket/add_to_basket_dialog.h"
#include "basket/basket_tab.h"
#include "money/line_pricing.h"
#include "login/message_dialog.h"
#include "server/baglanti_kur.h"
#include "server/server_methods.h"
#include "server/remote_call.h"
#include "session/session.h"

#include <QLabel>
#include <QSpinBox>

namespace {


// The first row whose `column` equals `value`, made current; false when there is none.
bool seek(MemTable &table, QStringView column, qint64 value)
{
    const int col = table.columnIndex(column);
    // A table without the column has no match.
    if (col < 0)
        return false;
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        // Null cells are skipped; a stored 42.0 matches 42 because the double is converted to a
        // whole number first.
        if (!table.isNull(row, col) && qint64(table.doubleValue(row, col)) == value) {
            table.setCurrentRow(row);
            return true;
        }
    }
    return false;
}

double number(const MemTable &t, QStringView column)
{
    // Reads the table's current row, which is why seek must run before any of these reads.
    return t.field(column).toDouble();
}

QString shown(const MemTable &t, QStringView column)
{
    const int col = t.columnIndex(column);
    // A missing column gives empty text.
    return col < 0 ? QString() : t.displayText(t.currentRow(), col);
}

// The row values the presets of `source` read from the table's current row.
pricing::SourceRow sourceRow(pricing::Source source, const MemTable &t)
{
    pricing::SourceRow r;
    r.kdv = number(t, u"KDV");
    // Basket lines use their own column names; the early return leaves the list-only fields at
    // their defaults.
    if (source == pricing::Source::BasketLine) {
        r.fiyat = number(t, u"BIRIMFIYAT");
        r.indirim = number(t, u"INDIRIMORANI1");
        r.netFiyat = number(t, u"NETBIRIMFIYAT");
        r.miktar = number(t, u"MIKTAR");
        r.kalan = number(t, u"KALAN");
        return r;
    }
    r.fiyat = number(t, u"FIYAT");
    r.indirim = number(t, u"INDIRIM");
    r.netFiyat = number(t, u"NETFIYAT");
    r.kdvDahil = number(t, u"KDVDAHIL");
    r.k = number(t, u"K");
    r.indirimText = shown(t, u"INDIRIM");
    // Only the stock list reads KALAN; for new items and campaign items the row's kalan stays
    // unset.
    if (source == pricing::Source::StockList)
        r.kalan = number(t, u"KALAN");
    return r;
}

pricing::Source pricingSource(ItemSource source)
{
    switch (source) {
    case ItemSource::StockList:
        return pricing::Source::StockList;
    case ItemSource::NewItems:
        return pricing::Source::NewItems;
    case ItemSource::Campaign:
        // Campaign leaves the switch and reaches the final return, which also catches any value
        // not listed.
        break;
    }
    return pricing::Source::Campaign;
}

// What the user confirmed in the dialog.
struct Chosen {
    double miktar = 0;
    double fiyat = 0;
    double indirim = 0;
};

// Fills the dialog from the current row and its presets, shows it and returns the user's values,
// or nothing when the user gave up.
std::optional<Chosen> runDialog(Session &session, QWidget *parent, const MemTable &t, bool basketLine,
                                const pricing::DialogPresets &p)
{
    Tstokayarinti dialog(parent);
    // A basket line holds the stock number in STOKNO and the name in STOKADI; the source lists use
    // STOK_STOKNO and ADI.
    dialog._stokno = qint32(number(t, basketLine ? u"STOKNO" : u"STOK_STOKNO"));
    dialog._bag = &session.bagc;
    dialog.kdvoran = number(t, u"KDV");
    dialog.barkod->setText(shown(t, u"BARKOD"));
    dialog.adi->setText(shown(t, basketLine ? u"STOKADI" : u"ADI"));
    dialog.marka->setText(shown(t, u"MARKA"));
    dialog.finishkod->setText(shown(t, u"FINISHKOD"));
    dialog.model->setText(shown(t, u"MODEL"));
    // Customer type 2 unlocks price and discount; for the others they stay read-only, so the
    // preset values come back unchanged.
    if (session.sbilgi.MusteriTipi == 2)
        dialog.unlockPriceAndDiscount();
    dialog.birimfiyat->setValue(p.birimfiyat);
    dialog.indoran->setValue(p.indoran);
    dialog.indtutar->setValue(p.indtutar);
    dialog.kdvdahiltutar->setValue(p.kdvdahiltutar);
    dialog.kdvlifiyat = p.kdvlifiyat;
    if (p.discountCaption)
        dialog.indirimoran->setText(*p.discountCaption);
    // Without a preset quantity the dialog keeps its default of 1.
    if (p.adet)
        dialog.adet->setValue(int(*p.adet));
    dialog._kalan = p.kalan;
    // Any result other than Accepted, closing the window included, counts as giving up.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Chosen{double(dialog.adet->value()), dialog.birimfiyat->value(), dialog.indoran->value()};
}

bool available(const Chosen &chosen, double kalan)
{
    // A quantity of 5 against 3 in stock shows the warning and returns false, and nothing is sent.
    if (chosen.miktar <= kalan)
        return true;
    showPlainMessage(QStringLiteral("Elimizde Bu Kadar Adet Yok !\r\nLütfen Tekrar Deneyiniz !"));
    return false;
}


// One basket call on the main connection; nullopt when it could not be made (the user was told).
template <typename Call>
std::optional<qint32> callBasket(RemoteConnection &connection, Call call)
{
    std::optional<qint32> result;
    // result is only set when the lambda runs, so a call that never reached the proxy stays
    // nullopt.
    callServer(connection, [&](TServerMethods1Client &proxy) { result = call(proxy); });
    return result;
}

} // namespace

BasketLineEditor::BasketLineEditor(Session &session, BasketTab &basket, QWidget *dialogParent)
    : m_session(session), m_basket(basket), m_dialogParent(dialogParent)
{
}

void BasketLineEditor::openForItem(ItemSource source, MemTable &table, qint32 stokno)
{
    // An item missing from its own list opens nothing.
    if (!seek(table, u"STOK_STOKNO", stokno))
        return;
    // The basket must be loaded before it is searched for the item.
    ensureBasketLoaded();
    // An item already in the basket edits that line, found by its SIRANO, instead of adding a
    // duplicate.
    if (seek(m_basket.table(), u"STOKNO", stokno)) {
        openForBasketLine(qint32(number(m_basket.table(), u"SIRANO")));
        return;
    }
    addItem(source, table);
}

void BasketLineEditor::addItem(ItemSource source, MemTable &table)
{
    const pricing::Source kind = pricingSource(source);
    pricing::DialogPresets presets = pricing::presetsFor(kind, sourceRow(kind, table));
    // Campaign items for a cari code containing BDM are priced from the cost text converted with
    // the session's USD and EUR rates; cost text that cannot be read stops here with an error, and
    // nothing is sent.
    if (source == ItemSource::Campaign && m_session.sbilgi.carikod.contains(QStringLiteral("BDM"))) {
        const QString maliyet = shown(table, u"MALIYET");
        const std::optional<double> cost =
            pricing::costFromText(maliyet, m_session._USDKUR, m_session._EURKUR, number(table, u"KDV"));
        if (!cost) {
            showNotice(QStringLiteral("Ürünün maliyet fiyatı okunamadı: \"%1\"\r\nÜrün sepete eklenmedi.")
                           .arg(maliyet),
                       MessageKind::Error);
            return;
        }
        pricing::applyCostPrice(presets, *cost, number(table, u"KDV"));
    }
    const std::optional<Chosen> chosen = runDialog(m_session, m_dialogParent, table, false, presets);
    // Only stock-list items are checked against KALAN after the dialog; the other lists have no
    // quantity to check.
    if (!chosen || (source == ItemSource::StockList && !available(*chosen, number(table, u"KALAN"))))
        return;
    const TSonucBilgisi &bilgi = m_session.sbilgi;
    const std::optional<qint32> result = callBasket(m_session.bagc, [&](TServerMethods1Client &proxy) {
        // KDV is cut to a whole number before it is sent as a double, so 18.0 goes as 18.
        return proxy.SepetEkle(copyOfRecord(bilgi), bilgi.CARINO, qint32(number(table, u"STOK_STOKNO")),
                               table.field(u"BARKOD").toString(), table.field(u"ADI").toString(), chosen->miktar,
                               double(qint32(number(table, u"KDV"))), chosen->fiyat, chosen->indirim,
                               bilgi.Sirano, qint32(number(table, u"K")));
    });
    // Only a server answer of 1 reloads; an empty result compares unequal to 1.
    if (result == 1)
        reloadBasket();
}

void BasketLineEditor::openForBasketLine(qint32 sirano)
{
    MemTable &line = m_basket.table();
    // A line that has disappeared from the basket opens nothing.
    if (!seek(line, u"SIRANO", sirano))
        return;
    const pricing::DialogPresets presets =
        pricing::presetsFor(pricing::Source::BasketLine, sourceRow(pricing::Source::BasketLine, line));
    const std::optional<Chosen> chosen = runDialog(m_session, m_dialogParent, line, true, presets);
    // Since the quantity is at least 1, a line whose KALAN is 0 refuses every change here.
    if (!chosen || !available(*chosen, number(line, u"KALAN")))
        return;
    const TSonucBilgisi &bilgi = m_session.sbilgi;
    const std::optional<qint32> result = callBasket(m_session.bagc, [&](TServerMethods1Client &proxy) {
        return proxy.SepetGuncelle(copyOfRecord(bilgi), bilgi.CARINO, 0, shown(line, u"BARKOD"), shown(line, u"STOKADI"),
                                   chosen->miktar, double(qint32(number(line, u"KDV"))), chosen->fiyat,
                                   chosen->indirim, bilgi.Sirano, sirano);
    });
    // A sent change is followed by one reload whatever the server answered.
    if (result)
        reloadBasket();
}

void BasketLineEditor::ensureBasketLoaded()
{
    // An already loaded basket is reused as is; reloadBasket is the call that forces a fresh copy.
    if (!m_basket.isLoaded())
        m_basket.reload();
}

void BasketLineEditor::reloadBasket()
{
    m_basket.reload();
}
