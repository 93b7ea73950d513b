// The dealer's information in the main window against the reference server in-process: the
// start-up steps (rates, scrolling text, banner, advert count), the announcements tab, the opening
// adverts, the files tab with the document download, the mail form and the web-site item.
#include "app/main_window.h"
#include "gif_writer.h"
#include "catalogue/item_lists.h"
#include "info/announcements.h"
#include "info/document_download.h"
#include "info/documents.h"
#include "info/mail_form.h"
#include "info/opening_adverts.h"
#include "info/startup_info.h"
#include "info_content.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "login/update_download.h"
#include "login/workstation.h"
#include "methods_account.h"
#include "methods_core.h"
#include "methods_info.h"
#include "support/fake_sources.h"
#include "support/main_window_fixture.h"
#include "support/modal_driver.h"
#include "support/test_server.h"
#include "support/typing.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"
#include "ui/marquee.h"
#include "ui/shell_open.h"

#include <QAction>
#include <QBuffer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

// What the scripted BelgeIndir2 sends: `sent` bytes announced as `announced`, under `name`; with
// `cut`, as a stream whose source ends early, so that the server closes the connection inside it.
struct DownloadScript {
    // The registered BelgeIndir2 handler reads the fields below while the test slots write them,
    // so both sides take this lock first.
    QMutex mutex;
    // Size the reply announces; when it is larger than `sent`, the client receives fewer bytes
    // than promised.
    qint64 announced = 0;
    qint64 sent = 0;
    QString name;
    bool cut = false;
};

// Fills n bytes with a repeating cycle of the 251 values 0..250, so a lost or shifted byte breaks
// the comparison with the saved file. An n of 0 gives an empty array.
QByteArray documentBytes(qint64 n)
{
    QByteArray bytes(n, '\0');
    for (qint64 i = 0; i < n; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

// Encodes a single-colour image of the given size into the named image format, in memory. The
// colour lets adverts differ from one another. If saving fails, the result stays empty.
QByteArray pictureBytes(QSize size, const char *format, QColor colour = Qt::darkBlue)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// Drives the main window's information screens against an in-process TestServer. initTestCase
// builds the server once, with the core, account and info methods plus a scripted BelgeIndir2.
// init clears the content tables before each test. Each test seeds the database through db()
// before calling openWindow, so the start-up steps see that content. Message boxes go to a fresh
// DialogScript per test, and shell opens are recorded in m_opened instead of launching anything.
class InfoScreensTest : public QObject {
    Q_OBJECT

private:
    // Workstation sources for the client; the serial is set in initTestCase before the client
    // environment is created from them.
    FakeSources m_sources;
    DownloadScript m_download;
    std::unique_ptr<TestServer> m_server;
    // Identity the server registered for this workstation; openWindow hands it to each form's
    // connection.
    wire::Identity m_login;
    std::unique_ptr<ClientTestEnvironment> m_environment;
    std::unique_ptr<DialogScript> m_dialogs;
    // Temporary home folder; the download checks expect the saved documents in its Desktop folder.
    QTemporaryDir m_home;
    // URLs the shell-open hook received, in order; cleared before each test.
    QList<QUrl> m_opened;

    // Each call opens the server's database for the calling thread, so the test can seed and read
    // it beside the server.
    QSqlDatabase db() const { return openThreadDatabase(m_server->config()); }
    QString desktop() const { return m_home.filePath(QStringLiteral("Desktop")); }

    // Empties the content tables and the marquee, so each test starts without the rates, adverts,
    // pictures or mail a previous test stored. The documents table is not in this list, so
    // filesTabListsTheDocuments clears it itself.
    void clearContent()
    {
        QSqlDatabase d = db();
        for (const char *table : {"announcements", "opening_adverts", "info_pictures", "exchange_rates", "mail_outbox"})
            runQuery(d, QStringLiteral("DELETE FROM ") + QLatin1String(table));
        setMarqueeText(d, QString());
    }

    // Opens the main window for customer 1001 with the test login's identity instead of a real
    // login. Any content seeded before this call is what the start-up steps load.
    std::unique_ptr<TForm1> openWindow()
    {
        TSonucBilgisi record;
        record.ADI = QStringLiteral("DEMO");
        record.CARINO = 1001;
        record.Disip = QStringLiteral("127.0.0.1");
        auto form = openMainWindow(record, [this](TForm1 &f) { f.bagc.setIdentity(m_login); });
        return form;
    }

    // Texts of the message boxes recorded since this DialogScript was made or last cleared, in the
    // order recorded.
    QStringList messages() const
    {
        QStringList texts;
        for (const ShownDialog &d : m_dialogs->shown())
            texts << d.text;
        return texts;
    }

    // Runs a download window until its download has run; true when it closed by itself.
    bool download(TForm1 &form, std::unique_ptr<Tbelgeindir> &window)
    {
        // The window gets a copy of the form's record and a clone of its connection.
        window = Tbelgeindir::Yeni(&form, 7, QStringLiteral("Fiyat Listesi"), copyOfRecord(form.sbilgi));
        window->bag = form.bagc.clone();
        window->show();
        window->activateWindow();
        // Waits until the window reports the download done or has already closed. After ten
        // seconds it gives up and counts the window as not closed.
        if (!QTest::qWaitFor([&] { return window->indirildi || !window->isVisible(); }, 10000))
            return false;
        // The short wait lets a close that follows the done flag take effect before visibility is
        // read.
        QTest::qWait(20);
        return !window->isVisible();
    }

    static QString text(QWidget *window, const char *name)
    {
        auto *label = window->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // HOME is replaced and the XDG variables are removed, so that the desktop the download
        // writes to is the Desktop folder under the temporary home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DESKTOP_DIR");
        m_sources.serial = QStringLiteral("INFO-PC-1");
        // Every shell open is recorded and reported as successful, so opening a document or the
        // web site starts nothing.
        setShellOpenHook([this](const QUrl &url) {
            m_opened << url;
            return true;
        });

        MethodRegistry registry;
        registerCoreMethods(registry);
        registerAccountMethods(registry);
        registerInfoMethods(registry);
        // The scripted handler announces m_download.announced bytes under m_download.name. Without
        // `cut`, it puts `sent` bytes straight into the result. With `cut`, it streams them from a
        // buffer while declaring the announced length, so a shorter buffer ends before that size.
        registry.add([this](CallContext &ctx, rpc::BelgeIndir2 &args) {
            ctx.caller();
            const QMutexLocker lock(&m_download.mutex);
            args.size = m_download.announced;
            args.adi = m_download.name;
            if (!m_download.cut) {
                args.result = documentBytes(m_download.sent);
                return;
            }
            auto source = std::make_shared<QBuffer>();
            source->setData(documentBytes(m_download.sent));
            source->open(QIODevice::ReadOnly);
            ctx.streamResultFrom(std::move(source), m_download.announced);
        });
        m_server = std::make_unique<TestServer>(std::move(registry));
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_server->settings().Port);
        TestLogin login;
        // The login is registered with this machine's computer id, the same id the client sends.
        login.computerId = BilgisayarIdAl();
        m_login = m_server->addLogin(login);
    }

    // A new DialogScript per test keeps scripted answers and shown messages from leaking between
    // tests.
    void init()
    {
        m_dialogs = std::make_unique<DialogScript>();
        m_opened.clear();
        clearContent();
    }
    void cleanup() { m_dialogs.reset(); }
    void cleanupTestCase()
    {
        setShellOpenHook({});
        m_environment.reset();
    }

    // Seeds the rates, the marquee text and a two-frame animated banner before opening, then
    // checks that each start-up step used them.
    void startupShowsRatesMarqueeAndBanner()
    {
        QSqlDatabase d = db();
        storeExchangeRates(d, {34.5, 37.25, {}}, QStringLiteral("test"));
        setMarqueeText(d, QStringLiteral("<b>Kış kampanyası</b> başladı"));
        QImage frame(458, 116, QImage::Format_RGB32);
        frame.fill(Qt::red);
        setBannerPicture(d, writeAnimatedGif({frame, frame}, 20));

        const auto form = openWindow();
        QVERIFY(form->kurlabel->isVisibleTo(form.get()));
        QCOMPARE(form->kurlabel->text(), ratesLabelText(34.5, 37.25));
        QCOMPARE(form->_USDKUR, 34.5);
        QCOMPARE(form->_EURKUR, 37.25);
        QCOMPARE(form->kayanyazi->htmlItems(), QStringList{QStringLiteral("<b>Kış kampanyası</b> başladı")});
        QVERIFY(form->kayanyazi->isActive());
        QVERIFY(form->RxGIFAnimator1->movie());
        QCOMPARE(form->RxGIFAnimator1->movie()->frameCount(), 2);
        // No opening adverts were seeded, so the count stays 0 and no message box appears.
        QCOMPARE(form->_acilisadet, 0);
        QVERIFY(messages().isEmpty());
    }

    void startupWithoutContentKeepsTheDefaults()
    {
        // No rates (result 0), a marquee of blanks, a banner that is no GIF.
        QSqlDatabase d = db();
        setMarqueeText(d, QStringLiteral("   "));
        setBannerPicture(d, QByteArray("GIF89a but broken"));
        const auto form = openWindow();
        QVERIFY(!form->kurlabel->isVisibleTo(form.get()));
        // Without rates, the USD rate keeps its default of 1 and the rates label stays hidden.
        QCOMPARE(form->_USDKUR, 1.0);
        QVERIFY(form->kayanyazi->htmlItems().isEmpty());
        QVERIFY(!form->RxGIFAnimator1->movie());
        // A banner that fails to load leaves no movie but keeps the window's own picture.
        QVERIFY(!form->RxGIFAnimator1->pixmap().isNull());   // the built-in picture stays
    }

    // Builds announcement rows directly from screens: a PNG, a JPG given in upper-case hex, then
    // an empty text, a non-hex text, and hex that is not an image. Only the first two rows get a
    // picture in column 0. All five rows are kept, each with its jump text in column 2.
    void announcementRowsFromTheServersPictures()
    {
        TAcilisEkranlariki screens;
        const auto add = [&](const QString &hex, const char *jump) {
            auto screen = std::make_unique<TAcilisEkran>();
            screen->Resim = hex;
            screen->Baslik = QString::fromLatin1(jump);
            screen->Arama = QString::fromLatin1(jump);
            screens.Ekranlar.push_back(std::move(screen));
        };
        add(QString::fromLatin1(pictureBytes({40, 30}, "PNG").toHex()), "png");
        add(QString::fromLatin1(pictureBytes({40, 30}, "JPG").toHex().toUpper()), "jpeg");
        add(QString(), "empty");
        add(QStringLiteral("FFZZ"), "bad hex");
        add(QStringLiteral("414243"), "not a picture");
        const MemTable rows = announcementRows(screens);
        QCOMPARE(rows.rowCount(), 5);
        const QList<bool> hasPicture{true, true, false, false, false};
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(!rows.isNull(row, 0), hasPicture.at(row));
            QCOMPARE(rows.text(row, 2), screens.Ekranlar[size_t(row)]->Arama);   // every row keeps its jump
        }
    }

    void announcementsTabLoadsAndJumps()
    {
        QSqlDatabase d = db();
        addInfoPicture(d, InfoPictureList::Announcements, QStringLiteral("Kampanya"), QStringLiteral("#KAMPANYA#"),
                       pictureBytes({605, 400}, "JPG"));
        // This row has a blank jump and no picture; it still loads, and double-clicking it does
        // nothing.
        addInfoPicture(d, InfoPictureList::Announcements, QStringLiteral("Boş"), QStringLiteral("  "), QByteArray());
        addInfoPicture(d, InfoPictureList::Announcements, QStringLiteral("Balata"), QStringLiteral("FREN BALATASI"),
                       pictureBytes({605, 400}, "PNG"));
        const auto form = openWindow();
        AnnouncementsScreen &screen = *form->announcements;
        QSignalSpy loaded(&screen, &AnnouncementsScreen::loadFinished);
        form->sPageControl1->setCurrentWidget(form->sTabSheetduyuru);
        // Switching to the tab starts the load, and loadFinished signals that it ended.
        QVERIFY(loaded.wait(10000));
        QCOMPARE(screen.table().rowCount(), 3);
        QCOMPARE(screen.grid()->model()->rowCount(), 3);

        screen.grid()->setCurrentTableRow(1);   // blank jump: nothing
        screen.cxGridduyuruBandedDuyuruDblClick();
        QCOMPARE(form->sPageControl1->currentWidget(), form->sTabSheetduyuru);
        screen.grid()->setCurrentTableRow(0);
        // #KAMPANYA# switches to the campaign list.
        screen.cxGridduyuruBandedDuyuruDblClick();
        QCOMPARE(form->sPageControl1->currentWidget(), form->skampanyali);
        // Returning to the tab reloads it, so the test waits for that load before picking the next
        // row.
        form->sPageControl1->setCurrentWidget(form->sTabSheetduyuru);
        QVERIFY(loaded.wait(10000));
        screen.grid()->setCurrentTableRow(2);
        screen.cxGridduyuruBandedDuyuruDblClick();
        // A search jump copies its text into the search edit and shows the item list.
        QCOMPARE(form->araedit->text(), QStringLiteral("FREN BALATASI"));
        QCOMPARE(form->sPageControl1->currentWidget(), form->sstoklistesi);

        // The server gone: the connection message, and the rows stay. (The lists the jumps opened
        // have no server methods here: let their loads end first.)
        QTRY_VERIFY(form->araedit->isEnabled() && !form->campaignItems->isLoading());
        m_dialogs->clearShown();
        // Pointing the connection at port 1, where the test server is not listening, makes the
        // reload fail. One error message is shown and the three earlier rows stay.
        form->bagc.settings().Port = 1;
        screen.sTabSheetduyuruShow();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(messages(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        QCOMPARE(m_dialogs->shown().constFirst().kind, MessageKind::Error);
        QCOMPARE(screen.table().rowCount(), 3);
    }

    void advertsAreBrowsedWithinTheirCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("five") << 5;
    }

    // Every advert carries #YENİ# and a different hue. The advert window that opens at start-up is
    // rejected by the ModalDriver. A second window opened with Ac is then browsed from 1 up to
    // count: "previous" at the first advert and "next" at the last do nothing, and a second "next"
    // during a load is ignored.
    void advertsAreBrowsedWithinTheirCount()
    {
        QFETCH(int, count);
        QSqlDatabase d = db();
        for (int i = 1; i <= count; ++i)
            addInfoPicture(d, InfoPictureList::OpeningAdverts, QStringLiteral("Reklam %1").arg(i), QStringLiteral("#YENİ#"),
                           pictureBytes({600, 400}, "JPG", QColor::fromHsv(i * 60, 200, 200)));
        // The start-up found the adverts and opens them; this test browses its own window instead.
        ModalDriver<Tacilisreklam> closeAtStart([](Tacilisreklam *reklam) { reklam->reject(); });
        const auto form = openWindow();
        QTRY_VERIFY(closeAtStart.acted());
        QCOMPARE(form->_acilisadet, count);
        // The announcements tab caption carries the advert count, as in "5=Duyurular".
        QCOMPARE(form->tabCaption(form->sTabSheetduyuru), QStringLiteral("%1=Duyurular").arg(count));

        const auto reklam = Tacilisreklam::Ac(form.get(), form->bagc, form->sbilgi);
        auto *position = reklam->findChild<QLabel *>(QStringLiteral("Label2"));
        QTRY_VERIFY(!reklam->isLoading());
        QCOMPARE(position->text(), QStringLiteral("1 / %1").arg(count));
        QCOMPARE(text(reklam.get(), "Label1"), QStringLiteral("Reklam 1"));
        reklam->Button1Click();   // previous from the first: nothing
        QCOMPARE(reklam->sirasi, 1);
        QVERIFY(!reklam->isLoading());
        for (int i = 2; i <= count; ++i) {
            reklam->Button2Click();
            reklam->Button2Click();   // ignored while the picture loads
            QTRY_VERIFY(!reklam->isLoading());
            QCOMPARE(reklam->sirasi, i);
        }
        reklam->Button2Click();   // next from the last: nothing
        QVERIFY(!reklam->isLoading());
        QCOMPARE(position->text(), QStringLiteral("%1 / %1").arg(count));
        QCOMPARE(text(reklam.get(), "Label1"), QStringLiteral("Reklam %1").arg(count));
        // The current advert's jump text is kept in `arama`.
        QCOMPARE(reklam->arama, QStringLiteral("#YENİ#"));
    }

    void advertKeysAndClicks()
    {
        QSqlDatabase d = db();
        addInfoPicture(d, InfoPictureList::OpeningAdverts, QStringLiteral("Yeni"), QStringLiteral("#YENİ#"),
                       pictureBytes({600, 400}, "JPG"));
        addInfoPicture(d, InfoPictureList::OpeningAdverts, QStringLiteral("Sessiz"), QStringLiteral(" "),
                       pictureBytes({600, 400}, "JPG"));
        // At start-up: a click on the first advert's picture confirms, and its jump opens the new items.
        ModalDriver<Tacilisreklam> click([](Tacilisreklam *reklam) {
            QTRY_VERIFY(!reklam->isLoading());
            QTest::mouseClick(reklam->findChild<QLabel *>(QStringLiteral("cxImage1")), Qt::LeftButton);
        });
        // At start-up the first advert has #YENİ#, so clicking its picture switches to the
        // new-items tab.
        const auto form = openWindow();
        QTRY_VERIFY(click.acted());
        QTRY_COMPARE(form->sPageControl1->currentWidget(), form->syeniler);

        const auto reklam = Tacilisreklam::Ac(form.get(), form->bagc, form->sbilgi);
        reklam->show();
        QTRY_VERIFY(!reklam->isLoading());
        // The Right and Left arrow keys step through the adverts without closing the window.
        QTest::keyClick(reklam.get(), Qt::Key_Right);
        QTRY_VERIFY(!reklam->isLoading());
        QCOMPARE(reklam->sirasi, 2);
        QTest::keyClick(reklam.get(), Qt::Key_Left);
        QTRY_VERIFY(!reklam->isLoading());
        QCOMPARE(reklam->sirasi, 1);
        QVERIFY(reklam->isVisible());
        QTest::keyClick(reklam.get(), Qt::Key_Right);
        QTRY_VERIFY(!reklam->isLoading());
        // A blank jump text: the click closes without confirming.
        QTest::mouseClick(reklam->findChild<QLabel *>(QStringLiteral("cxImage1")), Qt::LeftButton);
        // The second advert's jump is a single blank, so the click rejects the window instead of
        // confirming.
        QCOMPARE(reklam->result(), int(QDialog::Rejected));
        QVERIFY(!reklam->isVisible());
        reklam->show();
        QTest::keyClick(reklam.get(), Qt::Key_A);   // any other key closes
        QVERIFY(!reklam->isVisible());
        QCOMPARE(reklam->result(), int(QDialog::Rejected));
    }

    void filesTabListsTheDocuments()
    {
        QTemporaryDir source;
        QFile file(source.filePath(QStringLiteral("liste.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
        file.close();
        QSqlDatabase d = db();
        runQuery(d, QStringLiteral("DELETE FROM documents"));
        // Both documents come from the same file; the first description has a CR LF inside it.
        addDocument(d, m_server->config(), file.fileName(), QStringLiteral("Fiyat Listesi\r\nAralık"));
        addDocument(d, m_server->config(), file.fileName(), QStringLiteral("Katalog"));
        const auto form = openWindow();
        QSignalSpy loaded(form->documents.get(), &DocumentsScreen::loadFinished);
        form->sPageControl1->setCurrentWidget(form->tabdosyalar);
        QVERIFY(loaded.wait(10000));
        // The tab caption carries the document count, as in "2=Dosyalar".
        QCOMPARE(form->tabCaption(form->tabdosyalar), QStringLiteral("2=Dosyalar"));
        QCOMPARE(form->documents->grid()->model()->rowCount(), 2);

        // The confirmation shows the description's line break above the question; "Hayır" opens nothing.
        form->documents->grid()->setCurrentTableRow(0);
        // The next confirmation is answered No, so no download window may be left open afterwards.
        m_dialogs->answerNext(ButtonCode::No);
        form->documents->cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
        QCOMPARE(messages(), QStringList{QStringLiteral("Belge: Fiyat Listesi\r\nAralık\r\nİndirmek İstiyor musunuz ?")});
        QCOMPARE(m_dialogs->shown().constFirst().kind, MessageKind::Confirmation);
        QCOMPARE(m_dialogs->shown().constFirst().defaultButton, QMessageBox::Yes);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Each row sets the scripted reply and states what must follow: the file saved on the desktop
    // (empty for none), whether it was opened, the final text of the bilgi label, and whether the
    // stream is cut.
    void documentDownload_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("savedAs");   // empty: nothing saved
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("line");      // bilgi at the end ("*" prefix: starts with)
        QTest::addColumn<bool>("cut");
        // 2048 bytes announced and sent: the file is saved and opened, and the label shows the
        // full progress.
        QTest::newRow("exactly 2048 bytes") << qint64(2048) << qint64(2048) << QStringLiteral("fiyat.pdf")
                                            << QStringLiteral("fiyat.pdf") << true << downloadProgressText(2048, 2048) << false;
        // One byte short of the announced size counts as a failed download, so nothing is saved or
        // opened.
        QTest::newRow("2049 announced, 2048 sent") << qint64(2049) << qint64(2048) << QStringLiteral("fiyat.pdf")
                                                   << QString() << false << QStringLiteral("Belge İndirimede Hata") << false;
        QTest::newRow("connection closed after 2048 of 4096") << qint64(4096) << qint64(2048) << QStringLiteral("fiyat.pdf")
                                                              << QString() << false << QStringLiteral("Belge İndirimede Hata") << true;
        // Zero bytes announced: nothing is saved, nothing opens, and the label stays empty.
        QTest::newRow("nothing to send") << qint64(0) << qint64(0) << QStringLiteral("fiyat.pdf") << QString() << false
                                         << QString() << false;
        // The folders are stripped from the server's name, so the file lands directly on the
        // desktop.
        QTest::newRow("name with folders") << qint64(10) << qint64(10) << QStringLiteral("../../.config/liste.csv")
                                           << QStringLiteral("liste.csv") << true << downloadProgressText(10, 10) << false;
        // A program is saved but not opened; only the start of the label's text is checked.
        QTest::newRow("a program is saved, not started") << qint64(10) << qint64(10) << QStringLiteral("kurulum.exe")
                                                         << QStringLiteral("kurulum.exe") << false
                                                         << QStringLiteral("*Bu dosya bir program olduğu için açılmadı.") << false;
    }

    void documentDownload()
    {
        QFETCH(qint64, announced);
        QFETCH(qint64, sent);
        QFETCH(QString, name);
        QFETCH(QString, savedAs);
        QFETCH(bool, opened);
        QFETCH(QString, line);
        QFETCH(bool, cut);
        // The desktop is emptied first, so the file list shows only this download.
        QDir(desktop()).removeRecursively();
        {
            // The script is set under the handler's lock before the window asks for the document.
            const QMutexLocker lock(&m_download.mutex);
            m_download.announced = announced;
            m_download.sent = sent;
            m_download.name = name;
            m_download.cut = cut;
        }
        const auto form = openWindow();
        std::unique_ptr<Tbelgeindir> window;
        const bool closed = download(*form, window);
        // The window closes by itself exactly when the document was opened.
        QCOMPARE(closed, opened);
        const QStringList files = QDir(desktop()).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are listed too, so no hidden file may be left on the desktop either.
        QCOMPARE(files, savedAs.isEmpty() ? QStringList() : QStringList{savedAs});
        if (!savedAs.isEmpty()) {
            QFile saved(QDir(desktop()).filePath(savedAs));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), documentBytes(sent));
            QCOMPARE(window->savedPath(), saved.fileName());
            QCOMPARE(text(window.get(), "sLabel1"), QStringLiteral("Belge: ") + savedAs + QStringLiteral("\nMasaüstüne\nİndirildi"));
        }
        QCOMPARE(m_opened, opened ? QList<QUrl>{QUrl::fromLocalFile(QDir(desktop()).filePath(savedAs))} : QList<QUrl>());
        if (line.startsWith(QLatin1Char('*')))
            QVERIFY2(text(window.get(), "bilgi").startsWith(line.mid(1)), qPrintable(text(window.get(), "bilgi")));
        else
            QCOMPARE(text(window.get(), "bilgi"), line);
        // When the window stays open, Panel1 with its close button is shown.
        if (!closed)
            QVERIFY(window->findChild<QFrame *>(QStringLiteral("Panel1"))->isVisible());   // "Kapat" shown
    }

    // A plain file named Desktop stands where the folder should be, so saving fails. The label
    // starts with "Hata: ", no path is kept and nothing opens. The blocking file is removed at the
    // end.
    void downloadIntoADesktopThatCannotBeWritten()
    {
        QDir(desktop()).removeRecursively();
        QFile blocker(desktop());   // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        {
            const QMutexLocker lock(&m_download.mutex);
            m_download.announced = m_download.sent = 100;
            m_download.cut = false;
            m_download.name = QStringLiteral("fiyat.pdf");
        }
        const auto form = openWindow();
        std::unique_ptr<Tbelgeindir> window;
        QVERIFY(!download(*form, window));
        QVERIFY2(text(window.get(), "bilgi").startsWith(QStringLiteral("Hata: ")), qPrintable(text(window.get(), "bilgi")));
        QVERIFY(window->savedPath().isEmpty());
        QVERIFY(m_opened.isEmpty());
        QVERIFY(window->findChild<QFrame *>(QStringLiteral("Panel1"))->isVisible());
        QFile::remove(desktop());
    }

    // A subject of blanks and a text of only blank lines both count as empty. Each gets its own
    // warning, and the focus goes to the field at fault.
    void mailChecksItsFields_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("subject of blanks") << QStringLiteral("   ") << QStringLiteral("metin") << QStringLiteral("Lütfen Başlık Giriniz !")
                                           << QStringLiteral("baslik");
        QTest::newRow("text of empty lines") << QStringLiteral("Konu") << QStringLiteral("\n\n  \n") << QStringLiteral("Lütfen Konu Giriniz !")
                                             << QStringLiteral("konu");
    }

    void mailChecksItsFields()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const auto form = openWindow();
        const auto mail = Tmailform::Ac(form.get(), form->bagc, form->sbilgi);
        mail->show();
        // The window must be active for the focus check below to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(mail.get()));
        mail->baslik->setText(subject);
        mail->konu->setPlainText(body);
        m_dialogs->clearShown();
        mail->Button2Click();
        QCOMPARE(messages(), QStringList{message});
        QCOMPARE(m_dialogs->shown().constFirst().kind, MessageKind::Warning);
        QCOMPARE(mail->focusWidget()->objectName(), focus);
        // After a refused form, the send button stays enabled and nothing reaches mail_outbox.
        QVERIFY(mail->Button2->isEnabled());
        QSqlDatabase d = db();
        QSqlQuery q = runQuery(d, QStringLiteral("SELECT COUNT(*) FROM mail_outbox"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // Each send disables the button until sendFinished arrives, and "Kapat" is ignored in the
    // meantime. sendFinished carries false after both sends.
    void mailSentTwiceReachesTheOutbox()
    {
        const auto form = openWindow();
        const auto mail = Tmailform::Ac(form.get(), form->bagc, form->sbilgi);
        mail->show();
        mail->baslik->setText(QStringLiteral("Teslimat"));
        mail->konu->setPlainText(QStringLiteral("Siparişim ne zaman gelir?\nTeşekkürler"));
        QSignalSpy finished(mail.get(), &Tmailform::sendFinished);
        for (int send = 1; send <= 2; ++send) {
            mail->Button2Click();
            QVERIFY(!mail->Button2->isEnabled());
            mail->Button1Click();   // "Kapat" while sending: nothing
            QVERIFY(mail->isVisible());
            QVERIFY(finished.wait(10000));
            QCOMPARE(finished.last().at(0).toBool(), false);
            QVERIFY(mail->Button2->isEnabled());
        }
        QCOMPARE(messages(), (QStringList{QStringLiteral("Mail Gönderildi !"), QStringLiteral("Mail Gönderildi !")}));
        QSqlDatabase d = db();
        QSqlQuery q = runQuery(d, QStringLiteral("SELECT subject, body FROM mail_outbox ORDER BY id"));
        int rows = 0;
        while (q.next()) {
            ++rows;
            QCOMPARE(q.value(0).toString(), QStringLiteral("Teslimat"));
            const QString body = q.value(1).toString();
            // Line breaks are stored as CR LF, and the typed text is followed by a line break in
            // the body.
            QVERIFY(body.contains(QStringLiteral("Siparişim ne zaman gelir?\r\nTeşekkürler\r\n")));
            // The firm's name comes from the server's customer card, not from the window's record.
            QVERIFY2(body.contains(QStringLiteral("Firma: Test Cari")), qPrintable(body));   // the server's card
            QVERIFY(!body.contains(QStringLiteral("DEMO123")));
        }
        QCOMPARE(rows, 2);
        mail->Button1Click();
        QVERIFY(!mail->isVisible());
    }

    // With the server unreachable, the connection error and then the send failure are shown. The
    // typed subject and the enabled send button both stay.
    void mailWithTheServerDown()
    {
        const auto form = openWindow();
        form->bagc.settings().Port = 1;
        const auto mail = Tmailform::Ac(form.get(), form->bagc, form->sbilgi);
        mail->baslik->setText(QStringLiteral("Konu"));
        mail->konu->setPlainText(QStringLiteral("Metin"));
        QSignalSpy finished(mail.get(), &Tmailform::sendFinished);
        m_dialogs->clearShown();
        mail->Button2Click();
        QVERIFY(finished.wait(10000));
        QCOMPARE(messages(), (QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"),
                                          QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !")}));
        QCOMPARE(mail->baslik->text(), QStringLiteral("Konu"));
        QVERIFY(mail->Button2->isEnabled());
    }

    // The menu item opens the site through the shell hook, then puts the focus back on the search
    // edit.
    void webSiteItemOpensTheSite()
    {
        const auto form = openWindow();
        QCOMPARE(form->websitesi1->text(), QStringLiteral("www.morvatek.com.tr"));
        form->websitesi1->trigger();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("http://www.morvatek.com.tr/"))});
        QCOMPARE(form->focusWidget(), form->araedit);
    }
};

// QTEST_MAIN creates a full QApplication, which the windows need.
QTEST_MAIN(InfoScreensTest)
#include "tst_info_screens.moc"
