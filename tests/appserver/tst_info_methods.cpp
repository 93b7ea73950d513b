// The reference server's announcements, adverts, marquee, banner, rates, documents and mail to the
// dealer, through the client's proxy.
#include "admin.h"
#include "admin_info.h"
#include "info/hex_picture.h"
#include "info_content.h"
#include "methods_core.h"
#include "methods_info.h"
#include "rates_updater.h"
#include "server/remote_error.h"
#include "server/server_methods.h"
#include "support/test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// One server, built in initTestCase, serves every slot and keeps its database between them. QtTest
// runs the slots in declaration order, so a slot sees the rows left by the slots above it: the
// rates stored in ratesAreValidOnlyOnceSet, for example, are replaced in ratesFromAConfiguredUrl.
class InfoMethodsTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase; each slot opens its own client connections through it with
    // connectAs.
    std::unique_ptr<TestServer> m_server;
    TestLogin m_login;
    // Holds the inputs that writeFile creates. A path in it that writeFile never wrote, such as
    // the one for yok.xml or yok.pdf, stands for a missing file.
    QTemporaryDir m_files;

    // Each call opens a connection for the calling thread from the server's config, so the slots
    // read and write the same database the server methods use.
    QSqlDatabase db() const { return openThreadDatabase(m_server->config()); }

    // Writes content under name inside m_files and returns the full path. The QFile closes when it
    // goes out of scope at the return, so the bytes are on disk before the caller uses the path.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    // Returns the whole content of a file from the test fixtures, as located by
    // TestServer::fixture.
    static QByteArray fixture(const QString &name)
    {
        QFile file(TestServer::fixture(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    // Only core and info methods are registered, so a proxy call to any other method has no
    // handler on this server.
    void initTestCase()
    {
        MethodRegistry registry;
        registerCoreMethods(registry);
        registerInfoMethods(registry);
        m_server = std::make_unique<TestServer>(std::move(registry));
    }

    void ratesFromTheCentralBankXml()
    {
        // The expected numbers and date are the ones written in the fixture file.
        const std::optional<ExchangeRates> rates = parseCentralBankRates(fixture(QStringLiteral("info/today.xml")));
        QVERIFY(rates);
        QCOMPARE(rates->usd, 34.8518);
        QCOMPARE(rates->eur, 36.7244);
        QCOMPARE(rates->date, QDate(2026, 12, 11));

        // Without either rate, or not XML at all, nothing is taken.
        QByteArray noEuro = fixture(QStringLiteral("info/today.xml"));
        // Turning the EUR entry into GBP leaves a valid document that still has USD, so the
        // rejection shows that both rates are required.
        noEuro.replace("CurrencyCode=\"EUR\"", "CurrencyCode=\"GBP\"");
        QVERIFY(!parseCentralBankRates(noEuro));
        QVERIFY(!parseCentralBankRates("<html><body>bakım</body></html>"));
        QVERIFY(!parseCentralBankRates(QByteArray()));
    }

    // Before any rates are stored, KurlariAl returns 0 and sets both out values to 1.0. Once a
    // pair is stored, it returns 1 and the stored values. A zero USD rate is refused with a
    // RemoteError.
    void ratesAreValidOnlyOnceSet()
    {
        auto c = m_server->connectAs(m_login);
        TServerMethods1Client proxy(*c);
        double usd = 0;
        double eur = 0;
        QCOMPARE(proxy.KurlariAl(usd, eur), 0);
        QCOMPARE(usd, 1.0);   // leaves prices as they were
        QCOMPARE(eur, 1.0);

        QSqlDatabase d = db();
        // The values are USD, EUR and their date. The last argument is a text label passed to
        // storeExchangeRates.
        storeExchangeRates(d, {34.5, 37.25, QDate(2026, 12, 11)}, QStringLiteral("test"));
        QCOMPARE(proxy.KurlariAl(usd, eur), 1);
        QCOMPARE(usd, 34.5);
        QCOMPARE(eur, 37.25);
        QVERIFY_THROWS_EXCEPTION(RemoteError, storeExchangeRates(d, {0, 37.25, {}}, QStringLiteral("test")));
    }

    // Two updaters share the server config. The first is started and reports success through
    // fetched(true). The second never fetches because its file is missing, reports fetched(false),
    // and changes nothing. The proxy then returns the fixture's rates, not the 34.5 and 37.25 from
    // the slot above.
    void ratesFromAConfiguredUrl()
    {
        // The fixture stands in for the bank's page; a page that cannot be read keeps the rates.
        RatesUpdater updater(m_server->config(), QUrl::fromLocalFile(TestServer::fixture(QStringLiteral("info/today.xml"))));
        QSignalSpy fetched(&updater, &RatesUpdater::fetched);
        updater.start();
        // QSignalSpy::wait spins the event loop for up to 10 s. This needs the QCoreApplication
        // that QTEST_GUILESS_MAIN provides.
        QVERIFY(fetched.wait(10000));
        // The first argument of fetched is the success flag.
        QCOMPARE(fetched.last().at(0).toBool(), true);
        RatesUpdater missing(m_server->config(), QUrl::fromLocalFile(m_files.filePath(QStringLiteral("yok.xml"))));
        QSignalSpy failed(&missing, &RatesUpdater::fetched);
        // fetchNow runs one fetch without start.
        missing.fetchNow();
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.last().at(0).toBool(), false);

        auto c = m_server->connectAs(m_login);
        TServerMethods1Client proxy(*c);
        double usd = 0;
        double eur = 0;
        QCOMPARE(proxy.KurlariAl(usd, eur), 1);
        QCOMPARE(usd, 34.8518);
        QCOMPARE(eur, 36.7244);
    }

    // registerInfoAdminVerbs must come before runAdmin for these verbs to be known. Each call
    // writes its messages to printed. A text file named .jpg is refused as a picture and as a
    // rates file, and a missing file is refused as a document; each of these exits with 1. A zero
    // rate exits with 2.
    void adminVerbsCheckWhatTheyStore()
    {
        registerInfoAdminVerbs();
        QSqlDatabase d = db();
        QString printed;
        QTextStream out(&printed);
        // The lambda captures the connection d and the stream out by reference, so every verb runs
        // on the same connection.
        const auto admin = [&](const QStringList &args) { return runAdmin(d, m_server->config(), args, out); };
        const QString notAPicture = writeFile(QStringLiteral("duyuru.jpg"), "bu bir resim değil");
        QCOMPARE(admin({QStringLiteral("announce"), notAPicture, QStringLiteral("Başlık")}), 1);
        QCOMPARE(admin({QStringLiteral("banner"), notAPicture}), 1);
        QCOMPARE(admin({QStringLiteral("rates"), QStringLiteral("0"), QStringLiteral("36")}), 2);
        QCOMPARE(admin({QStringLiteral("rates-import"), notAPicture}), 1);
        QCOMPARE(admin({QStringLiteral("add-document"), m_files.filePath(QStringLiteral("yok.pdf")), QStringLiteral("Yok")}), 1);
        // The three counts add up to 0 only if no refused verb left a row. This also depends on
        // the slot running before the slots that add pictures and documents.
        QSqlQuery none = runQuery(d, QStringLiteral("SELECT (SELECT COUNT(*) FROM announcements) + (SELECT COUNT(*) FROM info_pictures)"
                                                    " + (SELECT COUNT(*) FROM documents)"));
        QVERIFY(none.next());
        QCOMPARE(none.value(0).toInt(), 0);
        // "34,5", with a comma, is accepted and read as 34.5, as the proxy call below shows.
        QCOMPARE(admin({QStringLiteral("rates"), QStringLiteral("34,5"), QStringLiteral("37.25")}), 0);
        auto c = m_server->connectAs(m_login);
        TServerMethods1Client proxy(*c);
        double usd = 0;
        double eur = 0;
        QCOMPARE(proxy.KurlariAl(usd, eur), 1);
        QCOMPARE(usd, 34.5);
        QCOMPARE(eur, 37.25);
    }

    // Announcements and opening adverts are two separate lists, each returned in the order its
    // items were added. An advert index must lie between 0 and the count minus 1.
    void announcementsAndAdvertsInTheirOrder()
    {
        QSqlDatabase d = db();
        // The length of 21 is given explicitly because the literal contains a zero byte. Without
        // it, the length would be counted only up to that byte.
        const QByteArray picture("\xFF\xD8\x00\x10 not really a jpeg", 21);
        addInfoPicture(d, InfoPictureList::Announcements, QStringLiteral("Kampanya"), QStringLiteral("#KAMPANYA#"), picture);
        // An announcement can have no picture: empty search text and empty bytes.
        addInfoPicture(d, InfoPictureList::Announcements, QStringLiteral("Resimsiz"), QString(), QByteArray());
        for (const char *title : {"Bir", "İki"})
            addInfoPicture(d, InfoPictureList::OpeningAdverts, QString::fromUtf8(title), QStringLiteral("FREN"), picture);

        auto c = m_server->connectAs(m_login);
        TServerMethods1Client proxy(*c);
        // Only the two announcements come back here, not the adverts. Resim is hex text, which
        // decodeHexPicture turns back into the exact bytes stored.
        const TAcilisEkranlariki *screens = proxy.AcilisEkranlarVer2();
        QVERIFY(screens);
        QCOMPARE(screens->Ekranlar.size(), size_t(2));
        QCOMPARE(screens->Ekranlar[0]->Baslik, QStringLiteral("Kampanya"));
        QCOMPARE(screens->Ekranlar[0]->Arama, QStringLiteral("#KAMPANYA#"));
        QCOMPARE(decodeHexPicture(screens->Ekranlar[0]->Resim), std::optional<QByteArray>(picture));
        QVERIFY(screens->Ekranlar[1]->Resim.isEmpty());

        // Adverts are zero-based: index 1 is the second one added, and 2 (equal to the count) and
        // -1 are both refused with a RemoteError.
        QCOMPARE(proxy.AcilisReklamAdet(), 2);
        const TAcilisEkran *second = proxy.AcilisREklamVer(1);
        QVERIFY(second);
        QCOMPARE(second->Baslik, QStringLiteral("İki"));
        QVERIFY_THROWS_EXCEPTION(RemoteError, proxy.AcilisREklamVer(2));
        QVERIFY_THROWS_EXCEPTION(RemoteError, proxy.AcilisREklamVer(-1));
    }

    // The marquee text is returned exactly as stored, markup included. The 3000-byte banner comes
    // back as a stream whose announced size equals the number of bytes it yields.
    void marqueeAndBanner()
    {
        QSqlDatabase d = db();
        setMarqueeText(d, QStringLiteral("<b>Kampanya</b> başladı"));
        setBannerPicture(d, QByteArray(3000, 'g'));
        auto c = m_server->connectAs(m_login);
        TServerMethods1Client proxy(*c);
        QCOMPARE(proxy.KayanYaziGetir(), QStringLiteral("<b>Kampanya</b> başladı"));
        qint64 size = 0;
        QIODevice *stream = proxy.BannerResimVer(size);
        QCOMPARE(size, 3000);
        QCOMPARE(stream->readAll(), QByteArray(3000, 'g'));
    }

    void documentsAreListedAndDownloadedWhole()
    {
        QSqlDatabase d = db();
        // Byte i holds i*7 reduced mod 256. For example, i=37 gives 259, stored as 3. This puts
        // zero and high bytes in the file, so any change in transfer shows up in the comparison.
        QByteArray content(2048, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        // addDocument stores the file under its own stored_name in documentsFolder and returns the
        // row id. The description with its line break is kept, and the last argument becomes the
        // download name.
        const qint64 id = addDocument(d, m_server->config(), writeFile(QStringLiteral("kaynak.pdf"), content),
                                      QStringLiteral("Fiyat Listesi\nAralık"), QStringLiteral("fiyat listesi.pdf"));

        auto c = m_server->connectAs(m_login);
        TServerMethods1Client proxy(*c);
        MemTable *list = proxy.DosyaListesi();
        QVERIFY(list);
        // This is the only document added so far in the run, so the first row is the one just
        // added.
        list->first();
        QCOMPARE(list->field(u"SIRANO").toLongLong(), id);
        QCOMPARE(list->field(u"ACIKLAMA").toString(), QStringLiteral("Fiyat Listesi\nAralık"));

        qint64 size = 0;
        QString name;
        // The id is passed as qint32. The name that comes back is the download name given to
        // addDocument, not the source file's name.
        QIODevice *stream = proxy.BelgeIndir2(qint32(id), size, name, std::make_unique<TSonucBilgisi>());
        QCOMPARE(size, 2048);
        QCOMPARE(name, QStringLiteral("fiyat listesi.pdf"));
        QCOMPARE(stream->readAll(), content);

        // A stored file that no longer has its listed size is refused, never sent short.
        QSqlQuery q = runQuery(d, QStringLiteral("SELECT stored_name FROM documents WHERE id = ?"), {id});
        QVERIFY(q.next());
        QFile file(documentsFolder(m_server->config()) + QLatin1Char('/') + q.value(0).toString());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(1000));
        file.close();
        QVERIFY_THROWS_EXCEPTION(RemoteError, proxy.BelgeIndir2(qint32(id), size, name, std::make_unique<TSonucBilgisi>()));
        QVERIFY_THROWS_EXCEPTION(RemoteError, proxy.BelgeIndir2(99999, size, name, std::make_unique<TSonucBilgisi>()));
    }

    // A document is sent from its file as the client takes it: one larger than a reply could once
    // carry is announced whole, and one that shrinks on the way ends its reply short.
    void documentsAreStreamedFromTheirFile()
    {
        // The row for each sparse file is inserted directly into documents, with the size the file
        // was resized to, so no content is ever written.
        QSqlDatabase d = db();
        const QString folder = documentsFolder(m_server->config());
        QVERIFY(QDir().mkpath(folder));
        // Sparse files: their size costs no disk.
        const auto listSparse = [&](const QString &stored, qint64 size) {
            QFile file(folder + QLatin1Char('/') + stored);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
                return qint64(-1);
            QSqlQuery q = runQuery(d, QStringLiteral("INSERT INTO documents (description, file_name, stored_name, size)"
                                                     " VALUES ('Büyük', 'buyuk.bin', ?, ?) RETURNING id"),
                                   {stored, size});
            return q.next() ? q.value(0).toLongLong() : qint64(-1);
        };
        // Thrown out of the progress handler to stop the call at its first progress report,
        // carrying the total length the reply announced.
        struct FrameAnnounced {
            qint64 length;
        };

        // 300 MiB, which is 314572800 bytes.
        const qint64 large = qint64(300) * 1024 * 1024;
        const qint64 largeId = listSparse(QStringLiteral("large"), large);
        QVERIFY(largeId > 0);
        auto c = m_server->connectAs(m_login);
        // Throwing at the first report ends the call after the reply's length is known, without
        // reading 300 MiB.
        c->setProgressHandler([](qint64, qint64 total) { throw FrameAnnounced{total}; });
        qint64 size = 0;
        QString name;
        qint64 announced = 0;
        try {
            TServerMethods1Client(*c).BelgeIndir2(qint32(largeId), size, name, std::make_unique<TSonucBilgisi>());
        } catch (const FrameAnnounced &frame) {
            announced = frame.length;
        }
        // The announced frame must be the whole file plus a small envelope of under 100 bytes. For
        // 314572800 bytes, any length from 314572801 to 314572899 passes.
        QVERIFY2(announced > large && announced < large + 100, qPrintable(QString::number(announced)));
        // The reply was abandoned partway through, so this connection is closed and a new one is
        // opened for the next case.
        c->close();

        const QString shrinking = folder + QStringLiteral("/shrinking");
        const qint64 shrinkingId = listSparse(QStringLiteral("shrinking"), qint64(64) * 1024 * 1024);
        QVERIFY(shrinkingId > 0);
        c = m_server->connectAs(m_login);
        // At the first report with data received, the file is cut to 1024 bytes while the server
        // is still sending it. The size check makes the cut happen only once.
        c->setProgressHandler([&](qint64 received, qint64) {
            if (received > 0 && QFileInfo(shrinking).size() > 1024)
                QFile::resize(shrinking, 1024);
        });
        try {
            // The call must end with a RemoteError. If it returns normally, the test fails.
            TServerMethods1Client(*c).BelgeIndir2(qint32(shrinkingId), size, name, std::make_unique<TSonucBilgisi>());
            QFAIL("a shrunk document came whole");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), QStringLiteral("RemoteError"));
        }
        // This confirms the file really was cut, so the error came from a document that shrank
        // during the transfer.
        QCOMPARE(QFileInfo(shrinking).size(), 1024);
    }

    void mailGoesToTheOutboxWithoutAPassword()
    {
        // This is a copy of the login, so the test can compare the stored computer_id with
        // login.computerId.
        TestLogin login = m_login;
        auto c = m_server->connectAs(login);
        TServerMethods1Client proxy(*c);
        const QString secret = QStringLiteral("GIZLI-SIFRE-42");
        // The arguments are positional: the request names the workstation "BASKA-PC", and secret
        // is passed as the password argument.
        const qint32 id = proxy.MailGonserCariNormal(QStringLiteral("BASKA-PC"), QStringLiteral("Teslimat"),
                                                     QStringLiteral("Anadolu Oto"), {}, {}, {}, {}, {}, {}, {}, {}, {},
                                                     QStringLiteral("DEMO"), secret, QStringLiteral("a@b.example"), {},
                                                     QStringLiteral("Siparişim ne zaman gelir?\r\n"));
        QVERIFY(id > 0);
        QSqlDatabase d = db();
        QSqlQuery q = runQuery(d, QStringLiteral("SELECT subject, body, computer_id, user_id, sent_at FROM mail_outbox WHERE id = ?"), {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Teslimat"));
        QVERIFY(q.value(1).toString().contains(QStringLiteral("Siparişim ne zaman gelir?")));
        // The sender is the logged-in user's workstation, not the one the request names.
        QCOMPARE(q.value(2).toString(), login.computerId);
        // A null sent_at means the mail waits in the outbox for delivery.
        QVERIFY(q.value(4).isNull());
        // The LIKE pattern matches the secret anywhere in the subject or body. A count of 0 shows
        // that it was stored in neither.
        const QString pattern = QStringLiteral("%") + secret + QStringLiteral("%");
        QSqlQuery all = runQuery(d, QStringLiteral("SELECT COUNT(*) FROM mail_outbox WHERE subject LIKE ? OR body LIKE ?"),
                                 {pattern, pattern});
        QVERIFY(all.next());
        QCOMPARE(all.value(0).toInt(), 0);

        // Nobody logged in: refused.
        RemoteConnection anonymous(m_server->settings());
        if (anonymous.open()) {
            TServerMethods1Client open(anonymous);
            QVERIFY_THROWS_EXCEPTION(RemoteError, open.MailGonserCariNormal({}, QStringLiteral("x"), {}, {}, {}, {}, {}, {}, {}, {},
                                                                            {}, {}, {}, {}, {}, {}, QStringLiteral("y")));
        }
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication with no GUI. Its event loop drives
// QSignalSpy::wait.
QTEST_GUILESS_MAIN(InfoMethodsTest)
#include "tst_info_methods.moc"
