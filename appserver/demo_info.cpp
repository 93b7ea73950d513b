/*
 * Draws the demo's pictures in memory with QPainter, encodes them and stores them as
 * announcements, opening adverts and an animated banner. It also sets the scrolling text and
 * exchange rates and files two generated documents. drawPoster and drawBanner check canDrawText
 * each time they draw, so a run without a GUI application gets plain shapes where the text would
 * go. The documents are built as bytes, a hand-assembled PDF and a UTF-8 CSV. writeFile puts them
 * in a temporary directory, and addDocument receives them by path, so that directory must outlive
 * those calls.
 */
#include "demo_info.h"

#include "gif_writer.h"
#include "info_content.h"
#include "server/remote_error.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Text needs the window system's fonts: the server itself runs without one, so its demo pictures
// carry shapes only, while a program with a window (the screenshots) draws the titles too.
bool canDrawText()
{
    // qobject_cast yields null when the application object is a plain QCoreApplication or when
    // none exists.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// The title and line are drawn as text, jump is stored as the picture's jump target, and from and
// to are the two ends of the background gradient.
struct Poster {
    const char *title;
    const char *line;
    const char *jump;
    QRgb from;
    QRgb to;
};

QImage drawPoster(QSize size, const Poster &poster)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top-left corner to the bottom-right corner.
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, QColor(poster.from));
    fill.setColorAt(1, QColor(poster.to));
    p.fillRect(image.rect(), fill);
    p.setPen(QPen(QColor(255, 255, 255, 90), 18));
    // A translucent ring centred 90 px from the right edge and 80 px down, with radius 140, so the
    // top and right edges cut it off.
    p.drawEllipse(QPoint(size.width() - 90, 80), 140, 140);
    if (!canDrawText()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        // The placeholder bars sit where the title and line would go and scale like the fonts. On
        // 605×400, the first bar is 403×50 and the second 302×25.
        p.drawRoundedRect(QRect(30, 60, size.width() * 2 / 3, size.height() / 8), 12, 12);
        p.drawRoundedRect(QRect(30, size.height() / 2 + 20, size.width() / 2, size.height() / 16), 8, 8);
        p.end();
        return image;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Font sizes follow the image height: 400 px gives a 50 px title and a 25 px line.
    font.setPixelSize(size.height() / 8);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(30, 40, size.width() - 60, size.height() / 2), Qt::AlignLeft | Qt::TextWordWrap,
               QString::fromUtf8(poster.title));
    font.setBold(false);
    font.setPixelSize(size.height() / 16);
    p.setFont(font);
    p.drawText(QRect(30, size.height() / 2 + 20, size.width() - 60, size.height() / 2 - 40),
               Qt::AlignLeft | Qt::TextWordWrap, QString::fromUtf8(poster.line));
    p.end();
    return image;
}

// The format name picks the encoder, and 88 is the quality passed to it. The bytes collect in
// memory through a QBuffer over the returned array.
QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 88);
    return bytes;
}

// Builds ten 458×116 frames. The yellow strip along the bottom grows by a tenth per frame, from 45
// px to the full width. The text slides left 46 px per frame, from x 428 to x 14. Without text, a
// white dot moves right 40 px per frame instead.
QByteArray drawBanner()
{
    QList<QImage> frames;
    const QString text = QStringLiteral("MORVATEK  •  ORİJİNAL YEDEK PARÇA");
    for (int i = 0; i < 10; ++i) {
        QImage frame(458, 116, QImage::Format_RGB32);
        frame.fill(QColor(12, 112, 200));
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 204, 0));
        p.setPen(Qt::NoPen);
        p.drawRect(0, 96, 458 * (i + 1) / 10, 20);
        if (!canDrawText()) {
            p.setBrush(Qt::white);
            p.drawEllipse(QPoint(40 + i * 40, 48), 24, 24);
            p.end();
            frames.append(frame);
            continue;
        }
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(26);
        p.setFont(font);
        p.setPen(Qt::white);
        // The 900 px wide rectangle lets the line run past the right edge and be clipped instead
        // of wrapping.
        p.drawText(QRect(458 - i * 46 - 30, 20, 900, 60), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.end();
        frames.append(frame);
    }
    return writeAnimatedGif(frames, 25);
}

// Writes content to `name` inside dir and returns the full path. A failed open or a short write
// throws RemoteError with code FileError and QFile's error text.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw RemoteError(QStringLiteral("demo document: ") % file.errorString(), QStringLiteral("FileError"));
    return path;
}

// A one-page PDF written by hand with the standard Helvetica font, so that no font of the window
// system is needed.
QByteArray priceListPdf()
{
    // Each BT…ET block selects Helvetica (F1) at a size, moves to a point measured from the page's
    // lower-left corner and shows one line. The lines step down 20 points from y 780.
    const QByteArray content = "BT /F1 20 Tf 50 780 Td (Morvatek Fiyat Listesi - Fren Grubu) Tj ET\n"
                               "BT /F1 12 Tf 50 740 Td (FR-1001  Fren Balatasi On        1.245,00 TL) Tj ET\n"
                               "BT /F1 12 Tf 50 720 Td (FR-1002  Fren Balatasi Arka        985,50 TL) Tj ET\n"
                               "BT /F1 12 Tf 50 700 Td (FR-1003  Fren Diski On           1.890,00 TL) Tj ET\n"
                               "BT /F1 12 Tf 50 680 Td (FR-1004  Kampana Arka            1.120,00 TL) Tj ET\n";
    // Objects are numbered by their position from 1, so references such as 2 0 R and 5 0 R depend
    // on this order. The stream's /Length is the content's byte count.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >>"
        " /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is recorded before the object is appended, because the
        // cross-reference table must point at exact offsets.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table opens with free entry 0, then has one 20-byte line per object, with offsets
    // zero-padded to ten digits. For five objects the header reads "0 6" and the trailer's /Size
    // is 6.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref holds the byte offset of the xref keyword, so a reader can find the table from the
    // end of the file.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray stockSheet()
{
    // Fields are separated by semicolons, prices use a decimal comma, and every row ends in CRLF.
    return QStringLiteral("Kod;Ürün;Marka;Liste Fiyatı\r\n"
                          "FL-2001;Yağ Filtresi;Mann;245,00\r\n"
                          "FL-2002;Hava Filtresi;Bosch;310,50\r\n"
                          "FL-2003;Polen Filtresi;Mahle;198,75\r\n"
                          "FL-2004;Yakıt Filtresi;Filtron;402,00\r\n")
        .toUtf8()
        .prepend("\xEF\xBB\xBF");   // spreadsheets recognise UTF-8 by its mark
}

} // namespace

void seedDemoInfo(QSqlDatabase &db)
{
    static const Poster announcements[] = {
        {"Kış Kampanyası", "Fren grubunda %15 indirim. Kampanyalı ürünleri görmek için çift tıklayın.", "#KAMPANYA#",
         qRgb(190, 30, 45), qRgb(120, 10, 30)},
        {"Yeni Gelen Ürünler", "Bu hafta depomuza giren yeni ürünler için çift tıklayın.", "#YENİ#",
         qRgb(20, 120, 80), qRgb(10, 60, 40)},
        {"Fren Balatalarında Stok Yenilendi", "Tüm balata çeşitleri stokta. Çift tıklayın, arayalım.", "FREN BALATASI",
         qRgb(12, 112, 200), qRgb(10, 40, 110)},
        {"Yılbaşı Çalışma Saatleri", "31 Aralık'ta depomuz 14:00'e kadar açıktır.", "",
         qRgb(90, 90, 110), qRgb(40, 40, 60)},
    };
    // png flips after each poster, so the first and third announcements are JPG and the second and
    // fourth are PNG.
    bool png = false;
    for (const Poster &poster : announcements) {
        // One of them a PNG: the client recognises the format from the bytes.
        addInfoPicture(db, InfoPictureList::Announcements, QString::fromUtf8(poster.title), QString::fromUtf8(poster.jump),
                       encode(drawPoster({605, 400}, poster), png ? "PNG" : "JPG"));
        png = !png;
    }
    static const Poster adverts[] = {
        {"Kampanyalı Ürünler", "Resme tıklayın: kampanya listesine gidin.", "#KAMPANYA#", qRgb(230, 120, 0), qRgb(160, 40, 0)},
        {"Yeni Stoklar", "Resme tıklayın: yeni ürünleri görün.", "#YENİ#", qRgb(0, 140, 140), qRgb(0, 70, 90)},
        {"Amortisörde Büyük Fırsat", "Resme tıklayın: amortisörleri arayalım.", "AMORTİSÖR", qRgb(120, 40, 160), qRgb(50, 10, 90)},
    };
    // Every advert is a 600×400 JPG.
    for (const Poster &advert : adverts)
        addInfoPicture(db, InfoPictureList::OpeningAdverts, QString::fromUtf8(advert.title), QString::fromUtf8(advert.jump),
                       encode(drawPoster({600, 400}, advert), "JPG"));

    setMarqueeText(db, QStringLiteral("<b>Kış kampanyası başladı!</b> Fren grubunda %15 indirim &nbsp;•&nbsp; "
                                      "Saat 15:00'e kadar verilen siparişler aynı gün kargoda."));
    setBannerPicture(db, drawBanner());
    storeExchangeRates(db, {34.8512, 36.7245, QDate(2026, 12, 11)}, QStringLiteral("demo"));

    // Only the database path is set on this config, taken from the connection the seed is running
    // on.
    ServerConfig config;
    config.databasePath = db.databaseName();
    // QTemporaryDir deletes itself and its files when this function returns, so addDocument must
    // be done with each path by then.
    QTemporaryDir dir;
    addDocument(db, config, writeFile(dir, QStringLiteral("fiyat_listesi.pdf"), priceListPdf()),
                QStringLiteral("Fren Grubu Fiyat Listesi\nAralık 2026"));
    addDocument(db, config, writeFile(dir, QStringLiteral("filtre_stok_listesi.csv"), stockSheet()),
                QStringLiteral("Filtre Stok Listesi (tablo)"));
}
