// The small widgets the windows share: status icons, busy indicator, scrolling text band.
#include "ui/busy_indicator.h"
#include "ui/marquee.h"
#include "ui/status_icons.h"

#include <QImage>
#include <QSet>
#include <QTest>

namespace {

// How many pixels of `image` differ from its top-left pixel (the background).
int foregroundPixels(const QImage &image)
{
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

} // namespace

class SharedWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void statusIconsAreDistinctForEachCode()
    {
        // Holds each icon's raw pixel bytes, so the set size equals kStatusCount only if every
        // picture differs.
        QSet<QByteArray> pictures;
        for (int durum = 0; durum < kStatusCount; ++durum) {
            const QIcon icon = statusIcon(durum);
            QVERIFY(!icon.isNull());
            const QImage image = icon.pixmap(24, 24).toImage();
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);   // a round picture: the corners show what is behind
            // More than 100 of the 576 pixels must differ from the corner, which rules out a
            // nearly blank icon.
            QVERIFY(foregroundPixels(image) > 100);
            pictures.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
        }
        QCOMPARE(pictures.size(), kStatusCount);
        // Codes outside 0 to kStatusCount-1 give a null icon.
        QVERIFY(statusIcon(-1).isNull());
        QVERIFY(statusIcon(kStatusCount).isNull());
    }

    void busyIndicatorSpinsOnlyWhileShown()
    {
        QWidget bar;
        auto *indicator = new BusyIndicator(&bar);
        bar.show();
        // The indicator has a fixed 32 by 33 size.
        QCOMPARE(indicator->size(), QSize(32, 33));
        // A child created before its parent is shown normally appears along with it, yet the
        // indicator stays hidden until shown explicitly.
        QVERIFY(!indicator->isVisible());
        QVERIFY(!indicator->isSpinning());
        indicator->show();
        QVERIFY(indicator->isSpinning());
        indicator->hide();
        QVERIFY(!indicator->isSpinning());
    }

    void marqueeDrawsItsItemsAndComesBackAround()
    {
        Marquee band;
        band.resize(400, 40);
        QPalette colours = band.palette();
        colours.setColor(QPalette::Window, QColor(12, 112, 200));
        colours.setColor(QPalette::WindowText, Qt::white);
        band.setPalette(colours);
        band.show();
        // With no items the band draws only its background.
        QCOMPARE(foregroundPixels(band.grab().toImage()), 0);

        band.setHtmlItems({QStringLiteral("<b>Kampanya</b> başladı"), QStringLiteral("Yeni ürünler")});
        // The offset starts at the band's width, so the first item begins at the right edge.
        QCOMPARE(band.scrollOffset(), band.width());   // comes in from the right
        band.advance(band.width());
        QVERIFY(foregroundPixels(band.grab().toImage()) > 50);

        // Once the last item has left on the left, the items come in from the right again.
        int steps = 0;
        // The previous advance leaves the offset at or below zero. steps == 0 forces at least one
        // step, and the loop ends when the offset jumps back up on the wrap.
        while (band.scrollOffset() <= 0 || steps == 0) {
            band.advance(10);
            // Fails rather than looping forever if the band never wraps.
            QVERIFY(++steps < 1000);
        }
        QCOMPARE(band.scrollOffset(), band.width());

        band.setHtmlItems({});
        QCOMPARE(foregroundPixels(band.grab().toImage()), 0);
    }

    void marqueeScrollsOnlyWhileActive()
    {
        Marquee band;
        band.resize(300, 40);
        band.setHtmlItems({QStringLiteral("Duyuru")});
        band.show();
        const int start = band.scrollOffset();
        // A timer moves the band on its own while it is shown, so the test waits for that.
        QTRY_VERIFY(band.scrollOffset() < start);
        band.stop();
        const int stopped = band.scrollOffset();
        // No timer step may move the offset after stop.
        QTest::qWait(120);
        QCOMPARE(band.scrollOffset(), stopped);
    }
};

QTEST_MAIN(SharedWidgetsTest)
#include "tst_shared_widgets.moc"
