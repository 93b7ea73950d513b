/*
 * Builds a synthetic auto-parts catalogue for the demo stock. demoStockItem draws one row per call
 * from the caller's generator: a part kind, brand and vehicle model from fixed tables, then codes,
 * OEM numbers, an EAN-13 barcode, prices, stock level and a search key. Draws happen in a fixed
 * statement order, so the same seed and the same sequence of ids give the same rows. demoPicture
 * uses no generator: it paints a gear whose colour and tooth count follow from the id alone, and
 * returns it encoded as JPEG.
 */
#include "demo_catalogue.h"

#include "search_text.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <cmath>

namespace {

// One kind of part: prefix starts the item code, group fills main_group, and unit is ADET or
// TAKIM.
struct PartKind {
    const char *name;        // as the dealer writes it: some upper case, some mixed
    const char *otherName;
    const char *group;
    const char *prefix;
    const char *unit;
};

constexpr PartKind kParts[] = {
    {"ŞANZIMAN DİŞLİSİ", "VİTES DİŞLİSİ", "ŞANZIMAN", "SZ", "ADET"},
    {"Şanzıman Takozu", "Vites Kutusu Takozu", "ŞANZIMAN", "SZ", "ADET"},
    {"Fren Balatası Ön", "Ön Disk Balata", "FREN", "FR", "TAKIM"},
    {"Fren Balatası Arka", "Arka Pabuç Balata", "FREN", "FR", "TAKIM"},
    {"Fren Diski Ön", "Ön Disk", "FREN", "FR", "ADET"},
    {"Kampana Arka", "Fren Kampanası", "FREN", "FR", "ADET"},
    {"İtici Mili", "Külbütör İtici", "MOTOR", "MT", "ADET"},
    {"Silindir Kapak Contası", "Kapak Contası", "MOTOR", "MT", "ADET"},
    {"Triger Seti", "Eksantrik Kayış Seti", "MOTOR", "MT", "TAKIM"},
    {"Devirdaim Pompası", "Su Pompası", "SOĞUTMA", "SG", "ADET"},
    {"Termostat", "Termostat Yuvası", "SOĞUTMA", "SG", "ADET"},
    {"RADYATÖR", "Motor Radyatörü", "SOĞUTMA", "SG", "ADET"},
    {"Yağ Filtresi", "Motor Yağ Filtresi", "FİLTRE", "FL", "ADET"},
    {"Hava Filtresi", "Motor Hava Filtresi", "FİLTRE", "FL", "ADET"},
    {"Polen Filtresi", "Kabin Filtresi", "FİLTRE", "FL", "ADET"},
    {"Yakıt Filtresi", "Mazot Filtresi", "FİLTRE", "FL", "ADET"},
    {"Amortisör Ön Sağ", "Ön Amortisör", "SÜSPANSİYON", "SS", "ADET"},
    {"Amortisör Arka", "Arka Amortisör", "SÜSPANSİYON", "SS", "ADET"},
    {"Rot Başı", "Rot Ucu", "DİREKSİYON", "DR", "ADET"},
    {"Rotil Alt", "Salıncak Rotili", "SÜSPANSİYON", "SS", "ADET"},
    {"Salıncak Takımı", "Ön Salıncak", "SÜSPANSİYON", "SS", "TAKIM"},
    {"DİREKSİYON KUTUSU", "Kremayer", "DİREKSİYON", "DR", "ADET"},
    {"Hidrolik Direksiyon Pompası", "Direksiyon Pompası", "DİREKSİYON", "DR", "ADET"},
    {"Buji", "Ateşleme Bujisi", "ELEKTRİK", "EL", "ADET"},
    {"Kızdırma Bujisi", "Isıtma Bujisi", "ELEKTRİK", "EL", "ADET"},
    {"Ateşleme Bobini", "Bobin", "ELEKTRİK", "EL", "ADET"},
    {"MARŞ MOTORU", "Starter", "ELEKTRİK", "EL", "ADET"},
    {"Şarj Dinamosu", "Alternatör", "ELEKTRİK", "EL", "ADET"},
    {"Debriyaj Seti", "Baskı Balata Rulman", "ŞANZIMAN", "SZ", "TAKIM"},
    {"Debriyaj Merkezi Üst", "Debriyaj Alt Merkez", "ŞANZIMAN", "SZ", "ADET"},
    {"Aks Körüğü", "Aks Toz Körüğü", "ŞANZIMAN", "SZ", "ADET"},
    {"AKS MİLİ SAĞ", "Aks Komple", "ŞANZIMAN", "SZ", "ADET"},
    {"Teker Rulmanı Ön", "Porya Rulmanı", "SÜSPANSİYON", "SS", "ADET"},
    {"Motor Takozu Sağ", "Motor Kulağı", "MOTOR", "MT", "ADET"},
    {"Egzoz Susturucu Arka", "Egzoz Son Susturucu", "EGZOZ", "EG", "ADET"},
    {"Egzoz Manifold Contası", "Manifold Contası", "EGZOZ", "EG", "ADET"},
    {"Turbo Hortumu", "İntercooler Hortumu", "MOTOR", "MT", "ADET"},
    {"Kalorifer Motoru", "Kalorifer Fan Motoru", "ELEKTRİK", "EL", "ADET"},
    {"Far Sağ", "Ön Far Komple", "KAPORTA", "KP", "ADET"},
    {"Stop Lambası Sol", "Arka Stop", "KAPORTA", "KP", "ADET"},
    {"Dikiz Ayna Camı Sol", "Ayna Camı", "KAPORTA", "KP", "ADET"},
    {"Silecek Süpürgesi", "Silecek Lastiği", "KAPORTA", "KP", "TAKIM"},
    {"Cam Krikosu Ön Sağ", "Cam Mekanizması", "KAPORTA", "KP", "ADET"},
    {"Çamurluk Davlumbazı", "Davlumbaz", "KAPORTA", "KP", "ADET"},
    {"Kapı Kolu İç", "İç Açma Kolu", "KAPORTA", "KP", "ADET"},
    {"Krank Keçesi Ön", "Krank Ön Keçe", "MOTOR", "MT", "ADET"},
    {"Eksantrik Dişlisi", "Kam Dişlisi", "MOTOR", "MT", "ADET"},
    {"Piston Segman Takımı", "Segman Seti", "MOTOR", "MT", "TAKIM"},
    {"Enjektör", "Yakıt Enjektörü", "MOTOR", "MT", "ADET"},
    {"Yağ Pompası", "Motor Yağ Pompası", "MOTOR", "MT", "ADET"},
    {"Soğutma Fanı", "Radyatör Fanı", "SOĞUTMA", "SG", "ADET"},
    {"Kilometre Teli", "Gösterge Teli", "ŞANZIMAN", "SZ", "ADET"},
};

// Drawn independently of the part; the first two characters of the brand start maker_code.
constexpr const char *kBrands[] = {"ANKA", "ÖZGÜR OTO", "TUNÇ", "YILDIZ", "KARTAL", "ERSAN",
                                   "DOĞAN PARÇA", "BİRLİK", "ÇELİKSAN", "GÜVEN", "ŞAHİN", "İPEK"};

// The drawn model is appended to the part name, so one part kind yields many item names.
constexpr const char *kModels[] = {"DOBLO 1.3 MJT", "FIORINO 1.4", "LİNEA 1.6", "EGEA 1.4", "TRANSIT 2.2",
                                   "CONNECT 1.8", "CLIO IV 1.5 DCI", "MEGANE III", "FLUENCE 1.5",
                                   "CORSA D 1.3", "ASTRA H 1.6", "GOLF VI 1.6 TDI", "PASSAT B6", "CADDY 2.0",
                                   "COROLLA 1.6", "PARTNER TEPEE", "BERLINGO 1.6 HDI", "C-ELYSEE 1.2",
                                   "ACCENT ERA", "ŞAHİN 1.6", "DOĞAN SLX", "KARTAL 1.6"};

// The tables hold UTF-8 literals with Turkish letters, which fromUtf8 keeps intact.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Consumes one draw per character, each giving a digit from 0 to 9, for example "04719" for count
// 5.
QString digits(QRandomGenerator &rng, int count)
{
    QString s(count, Qt::Uninitialized);
    for (QChar &c : s)
        c = QChar(u'0' + char16_t(rng.bounded(10)));
    return s;
}

QString alnum(QRandomGenerator &rng, int count)
{
    // Leaves out I, O and Q. std::size counts the terminating null, hence the -1, so the draw is 0
    // to 32 and never selects the terminator.
    static constexpr char16_t kChars[] = u"0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
    QString s(count, Qt::Uninitialized);
    for (QChar &c : s)
        c = QChar(kChars[rng.bounded(int(std::size(kChars) - 1))]);
    return s;
}

// An original-equipment number in one of the shapes makers print. The pieces are drawn one statement
// at a time: the operands of one expression are evaluated in no fixed order.
QString oemNumber(QRandomGenerator &rng)
{
    // Up to four groups; a zero length ends the shape early, and letters chooses alnum or digits
    // for that group.
    struct Shape {
        int lengths[4];
        bool letters[4];
        char16_t separator;
    };
    static constexpr Shape kShapes[] = {
        {{4, 3, 3, 0}, {false, false, false, false}, u' '},
        {{3, 3, 3, 1}, {true, false, false, true}, u' '},
        {{2, 2, 3, 3}, {false, false, false, false}, u'.'},
    };
    const Shape &shape = kShapes[rng.bounded(int(std::size(kShapes)))];
    QString result;
    for (int i = 0; i < 4 && shape.lengths[i] > 0; ++i) {
        if (i > 0)
            result += QChar(shape.separator);
        result += shape.letters[i] ? alnum(rng, shape.lengths[i]) : digits(rng, shape.lengths[i]);
    }
    return result;
}

// EAN-13 with the Turkish prefix 869 and its check digit.
QString barcode(QRandomGenerator &rng)
{
    // Twelve digits: the prefix followed by nine random ones.
    const QString body = QStringLiteral("869") % digits(rng, 9);
    int sum = 0;
    for (int i = 0; i < body.size(); ++i)
        sum += (body.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
    // The outer modulo turns 10 into 0: a sum of 87 gives check digit 3, and a sum of 90 gives 0.
    return body % QChar(u'0' + char16_t((10 - sum % 10) % 10));
}

// Prices are computed in whole cents and converted only here, for example 5000 becomes 50.0.
double money(qint64 cents)
{
    return double(cents) / 100.0;
}

} // namespace

QVariantList demoStockItem(QRandomGenerator &rng, qint64 id, bool hasPicture)
{
    const PartKind &part = kParts[rng.bounded(int(std::size(kParts)))];
    const QString brand = text(kBrands[rng.bounded(int(std::size(kBrands)))]);
    const QString model = text(kModels[rng.bounded(int(std::size(kModels)))]);
    // Prefix plus the id padded to at least six digits, for example FR and 42 give "FR000042"; ids
    // above 999999 keep all their digits.
    const QString code = QLatin1String(part.prefix) % QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'));
    const QString name = text(part.name) % u' ' % model;
    const QString otherName = text(part.otherName);
    const QString oem1 = oemNumber(rng);
    // oem2 appears half the time, oem3 one time in four and oem4 one time in eight. oemNumber
    // draws only when chosen, so the number of draws varies from item to item.
    const QString oem2 = rng.bounded(2) ? oemNumber(rng) : QString();
    const QString oem3 = rng.bounded(4) == 0 ? oemNumber(rng) : QString();
    const QString oem4 = rng.bounded(8) == 0 ? oemNumber(rng) : QString();
    QString oemNo = oem1;
    oemNo.remove(u' ').remove(u'.');
    const QString makerCode = brand.left(2) % u'-' % digits(rng, 5);
    const QString finish = u'F' % digits(rng, 5);
    const QString ean = barcode(rng);

    // One draw in twenty gives 10 %, two give 18 % and the other seventeen give 20 %.
    const int vatDraw = rng.bounded(20);
    const double vat = vatDraw == 0 ? 10.0 : vatDraw < 3 ? 18.0 : 20.0;
    // Between 5000 and 1504999 cents, that is 50.00 to 15049.99.
    const qint64 listCents = 5000 + rng.bounded(1500000);
    const bool campaign = rng.bounded(100) < 8;
    const bool isNew = rng.bounded(100) < 6;
    // 85 % with integer division, for example 10000 gives 8500; 0 when the item has no campaign.
    const qint64 campaignCents = campaign ? listCents * 85 / 100 : 0;
    // The cost is bought in one of three currencies: a nominal rate brings it near 60 % of the list price.
    struct Currency {
        const char *mark;
        int rate;
    };
    // TL is listed twice, so half the costs are in TL and a quarter each in $ and €.
    static constexpr Currency kCurrencies[] = {{"TL", 1}, {"TL", 1}, {"$", 30}, {"€", 32}};
    const Currency &costCurrency = kCurrencies[rng.bounded(4)];
    const QString currency = text(costCurrency.mark);
    // Integer division truncates: a list price of 100000 cents bought in $ gives 100000*6/10/30 =
    // 2000 cents.
    const qint64 costCents = listCents * 6 / 10 / costCurrency.rate;
    // Out of stock 15 % of the time; otherwise bounded(1, 200) gives a quantity from 1 to 199.
    const int quantity = rng.bounded(100) < 15 ? 0 : rng.bounded(1, 200);
    static constexpr int kOutOfStock[] = {0, 2, 3, 4, 5};   // Yok, Telefon Açınız, Yolda, Özel, Tedarik
    // In-stock items always carry status 1, and empty ones carry one of the five codes from
    // kOutOfStock.
    const int status = quantity > 0 ? 1 : kOutOfStock[rng.bounded(5)];
    static constexpr const char *kSpecial[] = {"A", "B", "C"};

    // Every code and name the item carries goes into the key. Missing OEM numbers are empty
    // strings and add only extra spaces to the joined text.
    const QString search = searchKey(QStringList{code, name, otherName, brand, oem1, oem2, oem3, oem4, oemNo,
                                                 makerCode, ean, finish}
                                         .join(u' '));
    // Must keep the order of kStockColumns: 30 values, with is_new at 24, campaign at 25 and
    // has_picture at 28. The braced list is evaluated left to right, so the three draws inside it
    // keep a fixed order.
    return {id, code, name, otherName, brand, model, finish, oem1, oem2, oem3, oem4, oemNo, makerCode,
            QString(u"DP" % digits(rng, 4)), QString(u'P' % digits(rng, 3)), ean, text(part.unit),
            text(part.group), text(kSpecial[rng.bounded(3)]), vat, money(listCents), money(campaignCents),
            money(costCents), currency, isNew ? 1 : 0, campaign ? 1 : 0, double(quantity), status,
            hasPicture ? 1 : 0, search};
}

QByteArray demoPicture(qint64 id)
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // Spreads neighbouring ids across the colour wheel, for example id 3 gives hue 141.
    const int hue = int((id * 47) % 360);
    const QColor light = QColor::fromHsv(hue, 40, 245);
    const QColor part = QColor::fromHsv(hue, 160, 150);
    const QColor hole = QColor::fromHsv(hue, 60, 70);
    // 6 to 15 teeth for a non-negative id, for example id 23 gives 9.
    const int teeth = 6 + int(id % 10);
    for (int y = 0; y < kHeight; ++y) {
        // A Format_RGB32 row holds one 32-bit value per pixel, so it can be written through a QRgb
        // pointer.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x - kWidth / 2.0;
            const double dy = y - kHeight / 2.0;
            const double r = std::hypot(dx, dy);
            // A gear: a disc with teeth round its edge and a hole in the middle.
            const double edge = 90.0 + 12.0 * (std::sin(teeth * std::atan2(dy, dx)) > 0 ? 1 : 0);
            // Pixels within 25 of the centre form the hole, those inside the toothed edge form the
            // part, and the rest are background.
            const QColor &c = r < 25 ? hole : r < edge ? part : light;
            // A vertical gradient: 30 is added to each channel at the top row, falling to 1 at the
            // bottom, and the sum is capped at 255.
            const int shade = std::max(0, 30 - y / 8);
            line[x] = qRgb(std::min(255, c.red() + shade), std::min(255, c.green() + shade),
                           std::min(255, c.blue() + shade));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encodes at quality 80 into the buffer, which grows the returned byte array.
    image.save(&buffer, "JPEG", 80);
    return jpeg;
}
