// The add-to-basket dialog driven like a user: amounts, Enter keys, the availability warning and
// the picture load, also when the dialog closes while the picture is still on its way.
#include "basket/add_to_basket_dialog.h"
#include "basket/picture_server.h"
#include "login/dialog_script.h"
#include "server/baglanti_kur.h"
#include "server/wire_codec.h"
#include "support/fault_server.h"
#include "support/test_server.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QThread>
#include <QtEndian>

namespace {

// A dialog as the stock list opens it for price 100, discount 12.5 %, VAT 18.
void preset(Tstokayarinti &d)
{
    // The preset figures agree with each other: 100 less 12.5 % is 87.5, and 87.5 plus 18 % VAT is
    // 103.25, so recalculating from these inputs gives the same amounts back.
    d.kdvoran = 18;
    d.kdvlifiyat = 103.25;
    d.birimfiyat->setValue(100);
    d.indoran->setValue(12.5);
    d.indtutar->setValue(87.5);
    d.kdvdahiltutar->setValue(103.25);
}

// Returns, in this order, the discounted unit price, the VAT-inclusive unit price and the total,
// all as displayed text, so one comparison covers the formatting and all three results.
QStringList amounts(const Tstokayarinti &d)
{
    return {d.indtutar->text(), d.kdvdahiltutar->text(), d.geneltutar->text()};
}

// Focus is set before the key because the tests then check where focus moves after Enter.
void pressEnter(QWidget *w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}

// Samples one pixel in the horizontal middle, two rows from the top, of the label's pixmap; the
// loose thresholds leave room for JPEG compression, which keeps the solid red of redJpeg only
// approximately.
bool showsRed(const QLabel *image)
{
    const QImage shown = image->pixmap().toImage();
    const QColor c = shown.pixelColor(shown.width() / 2, 2);
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

} // namespace

// All tests share one server whose ResimVer5 answers from m_picture; the server thread reads that
// script while the test thread writes it, so every access takes its mutex.
class AddToBasketDialogTest : public QObject {
    Q_OBJECT

    PictureScript m_picture;
    // Runs the registry built in initTestCase, so it only knows the picture method.
    std::unique_ptr<TestServer> m_server;
    // A connection logged in to m_server; tests that need the picture hand it to the dialog as
    // _bag.
    std::unique_ptr<RemoteConnection> m_bag;
    // Recreated in init, so shown() only lists the messages of the current test.
    std::unique_ptr<DialogScript> m_dialogs;

    // Waits until the dialog's picture task has finished its work and its completion has run.
    static void waitForPictureTask()
    {
        // The task is held through a shared_ptr, so the test can still watch it after its dialog
        // has been destroyed.
        const std::shared_ptr<PictureTask> task = Tstokayarinti::currentPictureTask();
        QVERIFY(task);
        QTRY_VERIFY_WITH_TIMEOUT(!task->running, 10000);
        // running turning false does not by itself show that the completion has reached the
        // widgets; qWait spins the event loop for 50 ms so it can.
        QTest::qWait(50);
    }

private slots:
    void initTestCase()
    {
        // The no-op pause makes any retry of a connection continue at once instead of waiting.
        setRetryPauseForTest([](int) {});
        MethodRegistry registry;
        // The lambda keeps a reference to m_picture, which lives as long as the test object and so
        // outlasts the server.
        addPictureMethod(registry, m_picture);
        m_server = std::make_unique<TestServer>(std::move(registry));
        m_bag = std::make_unique<RemoteConnection>(m_server->settings());
        // addLogin({}) registers a login on the server, and the identity it returns is what the
        // connection presents.
        m_bag->setIdentity(m_server->addLogin({}));
    }

    void init()
    {
        m_dialogs = std::make_unique<DialogScript>();
        // Locked because the server thread may read the script; bytes and announced are reset here
        // because pictureArrives changes them per row.
        const QMutexLocker lock(&m_picture.mutex);
        m_picture.bytes = redJpeg();
        m_picture.announced = -1;
        m_picture.stall = false;
    }

    void cleanup() { m_dialogs.reset(); }

    void quantityAndKeysRecalculate()
    {
        Tstokayarinti d;
        preset(d);
        d.show();
        // With the quantity at 1 the total equals the VAT-inclusive price.
        QCOMPARE(d.geneltutar->text(), QStringLiteral("103.25"));   // opening total: 1 x 103.25
        d.adet->setValue(3);
        // Only the total follows the quantity: 3 x 103.25 = 309.75.
        QCOMPARE(amounts(d), QStringList({QStringLiteral("87.50"), QStringLiteral("103.25"), QStringLiteral("309.75")}));

        // A salesperson types another price: every key release recomputes.
        d.unlockPriceAndDiscount();
        d.birimfiyat->setFocus();
        d.birimfiyat->selectAll();
        // The selection is replaced and each key release recalculates; after the last key: 1200 x
        // 0.875 = 1050, x 1.18 = 1239, x 3 = 3717, shown with a thousands separator.
        QTest::keyClicks(d.birimfiyat, QStringLiteral("1200"));
        QCOMPARE(amounts(d),
                 QStringList({QStringLiteral("1,050.00"), QStringLiteral("1,239.00"), QStringLiteral("3,717.00")}));
        d.indoran->selectAll();
        // With no discount: 1200, 1200 x 1.18 = 1416, and 3 x 1416 = 4248.
        QTest::keyClicks(d.indoran, QStringLiteral("0"));
        QCOMPARE(amounts(d),
                 QStringList({QStringLiteral("1,200.00"), QStringLiteral("1,416.00"), QStringLiteral("4,248.00")}));
    }

    void callerQuantityCountsAsChange()
    {
        // A basket line of 4 pieces: the amounts follow its price and discount, not the presets.
        Tstokayarinti d;
        preset(d);
        // Deliberately wrong discounted price; the expected 87.50 below proves it was recomputed
        // from price and discount.
        d.indtutar->setValue(1);
        d.adet->setValue(4);
        d.show();
        // 4 x 103.25 = 413.
        QCOMPARE(amounts(d), QStringList({QStringLiteral("87.50"), QStringLiteral("103.25"), QStringLiteral("413.00")}));
    }

    void quantityStaysWithinRange()
    {
        Tstokayarinti d;
        // The spin box clamps to its range of 1 to 10000, so 0 becomes 1 and 20000 becomes 10000.
        d.adet->setValue(0);
        QCOMPARE(d.adet->value(), 1);
        d.adet->setValue(20000);
        QCOMPARE(d.adet->value(), 10000);
    }

    void enterKeys()
    {
        Tstokayarinti d;
        preset(d);
        d.unlockPriceAndDiscount();
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Enter in the price box moves to the discount box with its whole text selected, and Enter
        // there moves back to the price; neither closes the dialog.
        pressEnter(d.birimfiyat);
        QCOMPARE(QApplication::focusWidget(), d.indoran);
        QCOMPARE(d.indoran->selectedText(), d.indoran->text());
        pressEnter(d.indoran);
        QCOMPARE(QApplication::focusWidget(), d.birimfiyat);
        QCOMPARE(d.birimfiyat->selectedText(), d.birimfiyat->text());
        QVERIFY(d.isVisible());
        // Enter in the quantity with more than is available says so and keeps the entry; within
        // the available quantity, or with none given, it confirms at once.
        d._kalan = 1;
        // 5 is more than the 1 available, so Enter warns and keeps both the dialog and the entered
        // 5.
        d.adet->setValue(5);
        pressEnter(d.adet);
        QVERIFY(d.isVisible());
        QCOMPARE(d.adet->value(), 5);
        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Elimizde Bu Kadar Adet Yok !\r\nLütfen Tekrar Deneyiniz !"));
        // 0 counts as no available quantity given, so the same Enter accepts without a second
        // message.
        d._kalan = 0;
        pressEnter(d.adet);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(m_dialogs->shown().size(), 1);
    }

    // The largest amount shows whole in every money box (the dialog keeps its fixed size).
    void widestAmountFitsEveryMoneyBox()
    {
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Each box gets the widest amount, and its text width is compared with the content
        // rectangle the style gives a line edit of that box's size.
        for (MoneyBox *box : {d.birimfiyat, d.indtutar, d.kdvdahiltutar, d.geneltutar}) {
            box->setValue(999999999.99);
            QStyleOptionFrame option;
            option.initFrom(box);
            // The frame width goes into the option so that subElementRect subtracts it as the line
            // edit does when it paints.
            option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
            const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
            // The object name in the failure message tells which box was too narrow.
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= contents.width(), qPrintable(box->objectName()));
        }
    }

    void orderButtonChecksAvailability()
    {
        Tstokayarinti d;
        preset(d);
        // Only the whole part of the available 3.7 can be given, so the spin box is reduced to 3.
        d._kalan = 3.7;
        d.adet->setValue(5);
        d.show();
        QTest::mouseClick(d.ParcaliTus1, Qt::LeftButton);
        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().type, ShownDialog::Type::PlainMessage);
        QCOMPARE(m_dialogs->shown().first().text,
                 QStringLiteral("Elimizde Bu Kadar Adet Yok !\r\nLütfen Tekrar Deneyiniz !\r\n"
                                "Verebilceğimiz Adet Değiştirilecek !"));
        QCOMPARE(d.adet->value(), 3);
        // 3 x 103.25 = 309.75, so the total follows the reduced quantity.
        QCOMPARE(d.geneltutar->text(), QStringLiteral("309.75"));
        QVERIFY(d.isVisible());
        // 3 is within 3.7 now, so the second click accepts without another message.
        QTest::mouseClick(d.ParcaliTus1, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(m_dialogs->shown().size(), 1);
    }

    void orderButtonWithoutAvailableQuantityConfirms()
    {
        Tstokayarinti d;
        // _kalan is left as constructed, so no availability check stops the 50 pieces.
        d.adet->setValue(50);
        d.show();
        QTest::mouseClick(d.ParcaliTus1, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(m_dialogs->shown().isEmpty());
    }

    void giveUpButtonCancels()
    {
        Tstokayarinti d;
        d.show();
        // The give-up button rejects the dialog and closes it.
        QTest::mouseClick(d.ParcaliTus2, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
    }

    void pictureArrives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("shown");
        const QByteArray jpeg = redJpeg();
        QTest::newRow("a JPEG") << jpeg << qint64(-1) << true;
        // The size announced is 10 bytes more than arrive, so the picture must not be shown.
        QTest::newRow("announced longer than sent") << jpeg << qint64(jpeg.size() + 10) << false;
        // The full announced size arrives but is not a JPEG.
        QTest::newRow("not a JPEG") << QByteArray(3000, 'x') << qint64(-1) << false;
    }
    void pictureArrives()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, announced);
        QFETCH(bool, shown);
        {
            // Written under the lock because the server thread reads these while answering.
            const QMutexLocker lock(&m_picture.mutex);
            m_picture.bytes = bytes;
            m_picture.announced = announced;
        }
        Tstokayarinti d;
        // With a connection and a stock number the dialog requests its picture once shown; init
        // reset stall, so the server answers at once.
        d._bag = m_bag.get();
        d._stokno = 7;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        waitForPictureTask();
        QCOMPARE(showsRed(d.Image1), shown);
        // In every row the bar is hidden again afterwards, and a failed picture raises no message
        // dialog.
        QVERIFY(!d.ProgressBar1->isVisible());
        QVERIFY(m_dialogs->shown().isEmpty());
    }

    // A server that sends the first half of its answer and then waits: the bar already shows that
    // half, and the picture appears once the rest has come.
    void barMovesWhileThePictureArrives()
    {
        const QByteArray jpeg = redJpeg();
        std::atomic<bool> released{false};
        // The handler answers the handshake itself, then echoes the request back as the reply with
        // its second and third values replaced by the size and the JPEG bytes.
        FaultServer slow([&](QTcpSocket &s) {
            try {
                wire::readFrame(s, 64 * 1024, 5000);
                wire::writeFrame(s, wire::encodeHello({}), 5000);
                wire::Request request = wire::decodeRequest(wire::readFrame(s, 64 * 1024, 5000));
                request.values[1] = qint64(jpeg.size());
                request.values[2] = jpeg;
                const QByteArray reply = wire::encodeReply(*request.method, request.values).joined();
                // Builds the frame itself, a big-endian length header followed by the reply, so
                // that it can be sent in two halves.
                QByteArray frame(wire::kFrameHeaderBytes, Qt::Uninitialized);
                qToBigEndian<quint32>(quint32(reply.size()), frame.data());
                frame += reply;
                s.write(frame.left(frame.size() / 2));
                s.waitForBytesWritten(5000);
                // Waits at most 10 s for the test to set released; the flag is atomic because the
                // test thread writes it while this handler runs on another thread.
                QDeadlineTimer patience(10000);
                while (!released && !patience.hasExpired())
                    QThread::msleep(10);
                s.write(frame.mid(frame.size() / 2));
                s.waitForBytesWritten(5000);
                // Keeps the socket open until the client closes it or 2 s pass.
                s.waitForReadyRead(2000);   // until the client has closed
            } catch (const RemoteError &) {
            }
        });
        ConnectionSettings settings = m_server->settings();
        // Same settings as the test server, but pointing at the handler above.
        settings.Port = slow.port();
        RemoteConnection bag(settings);
        Tstokayarinti d;
        d._bag = &bag;
        d._stokno = 7;
        d.show();
        // The bar is visible with a value above zero once the first half has come in.
        QTRY_VERIFY_WITH_TIMEOUT(d.ProgressBar1->isVisible() && d.ProgressBar1->value() > 0, 5000);
        // Still below its maximum, since half the frame is missing.
        QVERIFY(d.ProgressBar1->value() < d.ProgressBar1->maximum());
        QVERIFY(!showsRed(d.Image1));
        // Lets the handler send the rest.
        released = true;
        waitForPictureTask();
        QVERIFY(showsRed(d.Image1));
        QVERIFY(!d.ProgressBar1->isVisible());
    }

    void closingMidPictureLeavesTheDialogAlone_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("closed and destroyed") << true;
    }
    void closingMidPictureLeavesTheDialogAlone()
    {
        QFETCH(bool, destroy);
        // The call count carries over from earlier tests, so only the increase is checked.
        const int callsBefore = m_picture.callCount();
        {
            const QMutexLocker lock(&m_picture.mutex);
            // ResimVer5 now blocks inside the server until release is called.
            m_picture.stall = true;
        }
        auto d = std::make_unique<Tstokayarinti>();
        d->_bag = m_bag.get();
        d->_stokno = 7;
        d->show();
        // The server has received the request and is now holding its answer back.
        QTRY_COMPARE(m_picture.callCount(), callsBefore + 1);
        // Giving up closes the dialog while the picture is still on its way.
        QTest::mouseClick(d->ParcaliTus2, Qt::LeftButton);
        const std::shared_ptr<PictureTask> task = Tstokayarinti::currentPictureTask();
        // Closing marks the task as cancelled.
        QVERIFY(task->cancelled);
        // In the destroyed row the dialog goes away while the task is still alive; the test keeps
        // its own reference.
        if (destroy)
            d.reset();
        // The task gives up while the server still holds its answer back.
        QTRY_VERIFY_WITH_TIMEOUT(!task->running, 2000);
        // Releases the server handler, which is still waiting, so it does not stay blocked into
        // later tests.
        m_picture.release();
        waitForPictureTask();
        if (!destroy) {
            // The closed dialog never gets the picture and its bar stays hidden.
            QVERIFY(!showsRed(d->Image1));
            QVERIFY(!d->ProgressBar1->isVisible());
        }
    }
};

// QTEST_MAIN provides main, creates the application object the widgets need and runs the slots in
// order.
QTEST_MAIN(AddToBasketDialogTest)
#include "tst_add_to_basket_dialog.moc"
