// The dialog's presets for every source, its arithmetic and the cost price of campaign items.
#include "money/line_pricing.h"

#include <QTest>

using pricing::DialogPresets;
using pricing::Source;
using pricing::SourceRow;

// Registering these types lets the data tables carry them as QTest columns and lets QFETCH read
// them back.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(SourceRow)
Q_DECLARE_METATYPE(DialogPresets)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Price 100 with 12.5 % discount; the list's own VAT-inclusive price (104) differs from the
// computed one (103.25) so that the table shows which of the two each case takes.
SourceRow row(double k, double kdv = 18)
{
    SourceRow r;
    r.fiyat = 100;
    r.indirim = 12.5;
    r.netFiyat = 87.5;
    r.kdvDahil = 104;
    r.kdv = kdv;
    // K selects the stock and new-item cases: 0, 1 and -1 give different presets in the table
    // below.
    r.k = k;
    // kalan 7 reaches the presets for basket and stock rows only; new items and campaigns get 0.
    r.kalan = 7;
    // miktar 3 becomes the dialog's adet for a basket line only; every other source leaves adet
    // unset.
    r.miktar = 3;
    // List sources build their caption from this text, as kListCaption shows with "% 12,50".
    r.indirimText = QStringLiteral("12,50");
    return r;
}

DialogPresets presets(double birim, double ind, double net, double kdvDahil, double kdvli,
                      std::optional<QString> caption, std::optional<double> adet, double kalan)
{
    // The positional order follows DialogPresets' fields, so each table row reads as price,
    // discount, net, VAT-inclusive amount, VAT price, caption, count, remaining.
    return DialogPresets{birim, ind, net, kdvDahil, kdvli, std::move(caption), adet, kalan};
}

const QString kListCaption = QStringLiteral("İndirim:  % 12,50");
const QString kCampaignCaption = QStringLiteral("Kampanyalı");

} // namespace

class LinePricingTest : public QObject {
    Q_OBJECT
private slots:
    void presetsPerSource_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<SourceRow>("input");
        QTest::addColumn<DialogPresets>("expected");
        // A basket line computes both VAT figures, 87.5 × 1.18 = 103.25 and 100 × 1.18 = 118, and
        // takes adet 3 from miktar.
        QTest::newRow("basket line") << Source::BasketLine << row(0)
                                     << presets(100, 12.5, 87.5, 103.25, 118, {}, 3, 7);
        QTest::newRow("basket line, VAT 20") << Source::BasketLine << row(0, 20)
                                             << presets(100, 12.5, 87.5, 105, 120, {}, 3, 7);
        // A stock row takes the list's price 104 for both VAT fields instead of computing them.
        QTest::newRow("stock, K 0") << Source::StockList << row(0)
                                    << presets(100, 12.5, 87.5, 104, 104, kListCaption, {}, 7);
        // With K 1 the discount rate drops to 0 and the caption reads Kampanyalı, while the net of
        // 87.5 stays.
        QTest::newRow("stock, K 1") << Source::StockList << row(1)
                                    << presets(100, 0, 87.5, 104, 104, kCampaignCaption, {}, 7);
        // K -1 zeroes every price in a stock row but keeps the remaining stock of 7.
        QTest::newRow("stock, K -1") << Source::StockList << row(-1) << presets(0, 0, 0, 0, 0, {}, {}, 7);
        // New items compute the VAT-inclusive amount 103.25 but show the list's 104 as the VAT
        // price; K 1 takes 104 for both, and K -1 behaves as K 0.
        QTest::newRow("new items, K 0") << Source::NewItems << row(0)
                                        << presets(100, 12.5, 87.5, 103.25, 104, kListCaption, {}, 0);
        QTest::newRow("new items, K 1") << Source::NewItems << row(1)
                                        << presets(100, 12.5, 87.5, 104, 104, kCampaignCaption, {}, 0);
        QTest::newRow("new items, K -1") << Source::NewItems << row(-1)
                                         << presets(100, 12.5, 87.5, 103.25, 104, kListCaption, {}, 0);
        // A campaign row computes 103.25, and with VAT 8 it computes 87.5 × 1.08 = 94.5, while its
        // VAT price stays at the list's 104 whatever the rate.
        QTest::newRow("campaign") << Source::Campaign << row(1)
                                  << presets(100, 12.5, 87.5, 103.25, 104, {}, {}, 0);
        QTest::newRow("campaign, VAT 8") << Source::Campaign << row(1, 8)
                                         << presets(100, 12.5, 87.5, 94.5, 104, {}, {}, 0);
    }
    void presetsPerSource()
    {
        QFETCH(Source, source);
        QFETCH(SourceRow, input);
        QFETCH(DialogPresets, expected);
        const DialogPresets got = pricing::presetsFor(source, input);
        QCOMPARE(got.birimfiyat, expected.birimfiyat);
        QCOMPARE(got.indoran, expected.indoran);
        QCOMPARE(got.indtutar, expected.indtutar);
        QCOMPARE(got.kdvdahiltutar, expected.kdvdahiltutar);
        QCOMPARE(got.kdvlifiyat, expected.kdvlifiyat);
        QCOMPARE(got.discountCaption, expected.discountCaption);
        QCOMPARE(got.adet, expected.adet);
        QCOMPARE(got.kalan, expected.kalan);
    }

    // Each amount is rounded to cents before the next is built from it: 59.99 less 10 % is 53.99,
    // times 1.20 is 64.788 → 64.79, and 64.79 × 7 = 453.53, where the unrounded 64.788 × 7 would
    // give 453.52.
    void recalculate_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("withVat");
        QTest::addColumn<double>("total");
        QTest::newRow("12.5 % off, VAT 18, 3 pieces") << 100.0 << 12.5 << 18.0 << 3.0 << 87.5 << 103.25 << 309.75;
        QTest::newRow("discount at the threshold") << 100.0 << 0.0001 << 18.0 << 2.0 << 100.0 << 118.0 << 236.0;
        QTest::newRow("VAT 20, rounding up") << 59.99 << 10.0 << 20.0 << 7.0 << 53.99 << 64.79 << 453.53;
        // 0.02 is what remains when the discount 0.025 is rounded away from zero to 0.03 before it
        // is taken off 0.05; rounding a net of 0.025 the same way would give 0.03.
        QTest::newRow("half cent away from zero") << 0.05 << 50.0 << 0.0 << 1.0 << 0.02 << 0.02 << 0.02;
    }
    void recalculate()
    {
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, vat);
        QFETCH(double, quantity);
        QFETCH(double, net);
        QFETCH(double, withVat);
        QFETCH(double, total);
        const pricing::Amounts a = pricing::recalculate(price, discount, vat, quantity);
        QCOMPARE(a.indtutar, net);
        QCOMPARE(a.kdvdahiltutar, withVat);
        QCOMPARE(a.geneltutar, total);
    }

    // 5 × 0.125 is exactly 0.625, a tie, which must round away from zero to 0.63.
    void openingTotalRounds() { QCOMPARE(pricing::openingTotal(5, 0.125), 0.63); }

    void costFromText_data()
    {
        QTest::addColumn<QString>("maliyet");
        QTest::addColumn<double>("kdv");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<std::optional<double>>("expected");
        const QLocale c = QLocale::c();
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        // With 30 and 35 passed as rates, 10 × 30 = 300 divided by 1.18 is 254.237 → 254.24; the
        // euro row is 10 × 35 / 1.18 = 296.61.
        QTest::newRow("ten dollars") << QStringLiteral("10.00 $") << 18.0 << c << std::optional<double>(254.24);
        // The text's decimal point is read the same way under a Turkish locale, whose own decimal
        // mark is a comma.
        QTest::newRow("ten dollars, Turkish locale") << QStringLiteral("10.00 $") << 18.0 << tr
                                                     << std::optional<double>(254.24);
        QTest::newRow("euro") << QStringLiteral("10.00 €") << 18.0 << c << std::optional<double>(296.61);
        QTest::newRow("both marks: euro wins") << QStringLiteral("$10.00€") << 18.0 << c
                                               << std::optional<double>(296.61);
        // TL uses rate 1, and a space as thousands mark is accepted: 1180 / 1.18 = 1000.
        QTest::newRow("TL uses rate 1") << QStringLiteral("1 180.00 TL") << 18.0 << c << std::optional<double>(1000.0);
        // The divisor follows kdv: 12 × 30 / 1.20 = 300.
        QTest::newRow("own VAT factor") << QStringLiteral("12.00 $") << 20.0 << c << std::optional<double>(300.0);
        // Text with no number, no text, a currency mark other than $, € or TL, and a number with
        // two points all give no cost.
        QTest::newRow("words") << QStringLiteral("fiyat yok") << 18.0 << c << std::optional<double>();
        QTest::newRow("empty") << QString() << 18.0 << c << std::optional<double>();
        QTest::newRow("unknown currency") << QStringLiteral("10.00 ¥") << 18.0 << c << std::optional<double>();
        QTest::newRow("two points") << QStringLiteral("1.000.00 TL") << 18.0 << c << std::optional<double>();
    }
    void costFromText()
    {
        QFETCH(QString, maliyet);
        QFETCH(double, kdv);
        QFETCH(QLocale, locale);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(pricing::costFromText(maliyet, 30, 35, kdv, locale), expected);
    }

    void bdmCostReplacesCampaignPresets()
    {
        // Applying the cost resets the campaign presets: price and net become 254.24, the discount
        // 0 with caption "% 0", and both VAT fields 254.24 × 1.18 = 300.0032 → 300.
        DialogPresets p = pricing::presetsFor(Source::Campaign, row(1));
        pricing::applyCostPrice(p, *pricing::costFromText(QStringLiteral("10.00 $"), 30, 35, 18, QLocale::c()), 18);
        QCOMPARE(p, presets(254.24, 0, 254.24, 300, 300, QStringLiteral("İndirim:  % 0"), {}, 0));
    }
};

QTEST_GUILESS_MAIN(LinePricingTest)
#include "tst_line_pricing.moc"
