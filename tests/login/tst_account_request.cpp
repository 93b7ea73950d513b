/*
 * Drives the Tkullanicikayit request window against an in-process TestServer seeded with demo
 * data. DialogScript records and answers the message boxes, and FakeSources supplies the computer
 * serial. Each test builds a RemoteConnection from the server's settings and opens the window
 * through Yeni or Ac. It then types into the named edits, presses the named buttons and checks
 * both the recorded messages and the rows the server stored in account_requests. initTestCase must
 * run first, because it installs the fake sources, starts the seeded server and replaces the retry
 * pause; init and cleanup give every test its own DialogScript.
 */
#include "credentials.h"
#include "demo_seed.h"
#include "login/account_request.h"
#include "login/dialog_script.h"
#include "login/login_record.h"
#include "login/message_dialog.h"
#include "methods_all.h"
#include "server/baglanti_kur.h"
#include "server/server_methods.h"
#include "support/fake_sources.h"
#include "support/test_server.h"
#include "support/typing.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Object names of the fourteen line edits, in the order the form's tab chain must follow; fill
// clears and types them in this order, and newUserWindow compares the focus chain against it.
const char *const kEdits[] = {"firmaadi", "adres1", "adres2", "ilce", "sehir", "telefon", "fax",
                               "vd", "vn", "yetkili", "kullaniciadi", "sifre", "mail", "kargoambar"};

} // namespace

// Fields persist across all test slots; only m_dialogs is rebuilt per test.
class TestAccountRequest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // The tests change serial after the scope is installed and rely on the next computer-id read
    // seeing the new value.
    FakeSources m_sources;
    // Reset in cleanupTestCase; declared after m_sources, so it is also destroyed before the
    // sources it was given.
    std::unique_ptr<SourcesScope> m_sourcesScope;
    // Recreated in init, so shown() starts empty and queued answers never carry into the next
    // test.
    std::unique_ptr<DialogScript> m_dialogs;
    // Login record handed to every window; initTestCase sets only ADI and CariAdi, which the
    // password-change tests expect in kullaniciadi and firmaadi.
    TSonucBilgisi m_login;

    // findChild returns nullptr when no line edit has that object name; only newUserWindow checks
    // for that before use.
    static QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QLatin1String(name)); }

    // Fills every edit: the values are the edit's name with Turkish letters, or blank for `blank`.
    static void fill(QWidget *w, const QMap<QString, QString> &values)
    {
        // Names absent from values get QMap::value's default empty string, so those edits end up
        // empty.
        for (const char *name : kEdits) {
            // Cleared first so typing replaces whatever the window prefilled instead of appending
            // to it.
            edit(w, name)->clear();
            typeText(edit(w, name), values.value(QLatin1String(name)));
        }
    }

    // A set that passes every required-field check; adres2, fax, vd, vn and kargoambar are left
    // out, so fill leaves them empty. firmaadi carries leading and trailing blanks so the stored
    // row can show it was not trimmed.
    static QMap<QString, QString> complete()
    {
        QMap<QString, QString> v;
        v[QStringLiteral("firmaadi")] = QStringLiteral(" Öztürk Oto Çıkma ");
        v[QStringLiteral("adres1")] = QStringLiteral("Sanayi Sitesi 4. Blok");
        v[QStringLiteral("ilce")] = QStringLiteral("Şahinbey");
        v[QStringLiteral("sehir")] = QStringLiteral("Gaziantep");
        v[QStringLiteral("telefon")] = QStringLiteral("0342 555 12 12");
        v[QStringLiteral("yetkili")] = QStringLiteral("İsmail Güneş");
        v[QStringLiteral("kullaniciadi")] = QStringLiteral("ismail");
        v[QStringLiteral("sifre")] = QStringLiteral("Gizli Şifre1");
        v[QStringLiteral("mail")] = QStringLiteral("ismail@example.com.tr");
        return v;
    }

    // A separate connection to the server's database, used to read what the server wrote rather
    // than going through the RPC layer.
    QSqlDatabase serverDatabase() { return openThreadDatabase(m_server->config()); }

    // The password-change form runs after login, on the logged-in user's connection.
    void logInAsDemo(RemoteConnection &c)
    {
        // The identity the server returns is attached to c, so later calls on c run as the demo
        // user.
        c.setIdentity(m_server->logIn({QString(demo::kComputerId), QString(demo::kUser), QString(demo::kPassword), {}}));
    }

    int requestCount()
    {
        QSqlDatabase db = serverDatabase();
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT COUNT(*) FROM account_requests"));
        // -1 when the count yields no row; it matches no real count, so a comparison against it
        // fails.
        return q.next() ? q.value(0).toInt() : -1;
    }

    void press(QWidget *w, const char *button)
    {
        // Clicking emits the button's signal synchronously, so the checks that follow a press see
        // its effects.
        w->findChild<QPushButton *>(QLatin1String(button))->click();
    }

private slots:
    void initTestCase()
    {
        // Filled here and moved into the server below; every method the server answers comes from
        // this registry.
        MethodRegistry registry;
        registerAllMethods(registry);
        m_sources.serial = QStringLiteral(" demo-pc 001");   // BilgisayarIdAl: upper case, no blanks
        // The scope must be live before BilgisayarIdAl is called, or the faked serial is not the
        // one read.
        m_sourcesScope = std::make_unique<SourcesScope>(m_sources);
        QCOMPARE(BilgisayarIdAl(), QStringLiteral("DEMO-PC001"));
        // From here on the serial is the seeded workstation's id, which the later tests expect in
        // the label and the stored rows.
        m_sources.serial = QString(demo::kComputerId);
        // The lambda seeds the server's database with the demo data: five stock items and no
        // pictures.
        m_server = std::make_unique<TestServer>(std::move(registry), [](QSqlDatabase &db) {
            DemoOptions o;
            o.stockItems = 5;
            o.pictureItems = 0;
            seedDemo(db, o);
        });
        // A no-op pause, so retries against an unreachable server take no time; cleanupTestCase
        // restores the default with an empty function.
        setRetryPauseForTest([](int) {});
        m_login.ADI = QStringLiteral("DEMO");
        m_login.CariAdi = QStringLiteral("Demo Oto Yedek Parça");
    }

    void init() { m_dialogs = std::make_unique<DialogScript>(); }
    void cleanup() { m_dialogs.reset(); }

    void cleanupTestCase()
    {
        setRetryPauseForTest({});
        m_sourcesScope.reset();
    }

    // Yeni opens in tyeni mode with every edit empty and shows no message while opening.
    void newUserWindow()
    {
        RemoteConnection c(m_server->settings());
        const auto w = Tkullanicikayit::Yeni(nullptr, c, m_login);
        QCOMPARE(w->windowTitle(), QStringLiteral("B2B İstek Formu"));
        QCOMPARE(w->durum(), Tkullanicikayit::TIstek::tyeni);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblid"))->text(),
                 QStringLiteral("Bilgisayar ID: ") + QString(demo::kComputerId));
        for (const char *name : kEdits)
            QVERIFY2(edit(w.get(), name) && edit(w.get(), name)->text().isEmpty(), name);
        QVERIFY(m_dialogs->shown().isEmpty());
        // Keyboard order: the edits top to bottom, then "Kapat", then "Gönder".
        QStringList order;
        QWidget *at = edit(w.get(), "firmaadi");
        // 16 stops are the 14 edits plus the two buttons; the walk starts at firmaadi and follows
        // nextInFocusChain.
        for (int i = 0; i < 16; ++i, at = at->nextInFocusChain()) {
            // Skips unnamed widgets and those that take no Tab focus, such as labels or
            // containers.
            while (at->objectName().isEmpty() || !(at->focusPolicy() & Qt::TabFocus))
                at = at->nextInFocusChain();
            order << at->objectName();
        }
        QStringList expected;
        for (const char *name : kEdits)
            expected << QLatin1String(name);
        // Button1 is the close button and Button2 the send button, as the later tests press them.
        expected << QStringLiteral("Button1") << QStringLiteral("Button2");
        QCOMPARE(order, expected);
    }

    // The first required field that is empty after trimming is named; nothing is sent.
    void requiredFields_data()
    {
        // Each entry is "name=value" and overrides that field of complete(); the value may be
        // blanks only.
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("message");
        QTest::newRow("only blanks in firmaadi") << QStringList{QStringLiteral("firmaadi=   ")}
                                                 << QStringLiteral("firmaadi") << QStringLiteral("Firma Adı boş olamaz !");
        // With telefon and yetkili both empty the warning names telefon, so the checks stop at the
        // first empty field in form order.
        QTest::newRow("telefon and yetkili") << QStringList{QStringLiteral("yetkili="), QStringLiteral("telefon=")}
                                             << QStringLiteral("telefon") << QStringLiteral("Telefon  boş olamaz !");
        QTest::newRow("ilce") << QStringList{QStringLiteral("ilce=")} << QStringLiteral("ilce")
                              << QStringLiteral("İlçe Adı boş olamaz !");
        // sifre holds one blank, which still counts as empty; it is reported before mail.
        QTest::newRow("sifre and mail") << QStringList{QStringLiteral("mail="), QStringLiteral("sifre= ")}
                                        << QStringLiteral("sifre") << QStringLiteral("Şifre  boş olamaz !");
        QTest::newRow("mail") << QStringList{QStringLiteral("mail=")} << QStringLiteral("mail")
                              << QStringLiteral("Mail  boş olamaz !");
    }

    void requiredFields()
    {
        QFETCH(QStringList, emptied);
        QFETCH(QString, focused);
        QFETCH(QString, message);
        RemoteConnection c(m_server->settings());
        const auto w = Tkullanicikayit::Yeni(nullptr, c, m_login);
        // Shown and made active so QApplication::focusWidget reflects the focus the window sets
        // after the warning.
        w->show();
        QApplication::setActiveWindow(w.get());
        QMap<QString, QString> values = complete();
        for (const QString &e : emptied)
            values[e.section(QLatin1Char('='), 0, 0)] = e.section(QLatin1Char('='), 1);
        fill(w.get(), values);
        const int before = requestCount();
        // Queued answer for the warning box; a box with no queued answer would not be answered.
        m_dialogs->answerNext(ButtonCode::Ok);
        press(w.get(), "Button2");
        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().text, message);
        QCOMPARE(m_dialogs->shown().first().kind, MessageKind::Warning);
        QCOMPARE(m_dialogs->shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        // The whole text of the named edit is selected, so typing replaces it.
        QCOMPARE(edit(w.get(), focused.toLatin1().constData())->selectedText(),
                 edit(w.get(), focused.toLatin1().constData())->text());
        // The row count is unchanged, proving the failed check stops the send.
        QCOMPARE(requestCount(), before);
    }

    // A complete request reaches the server as typed: untrimmed, optional fields empty, the password
    // only as a hash. "Gönder" twice sends twice, each confirmed.
    void sendNewUserRequest()
    {
        RemoteConnection c(m_server->settings());
        const auto w = Tkullanicikayit::Yeni(nullptr, c, m_login);
        fill(w.get(), complete());
        const int before = requestCount();
        // One answer per confirmation box; the two presses each produce one.
        m_dialogs->answerNext(ButtonCode::Ok);
        m_dialogs->answerNext(ButtonCode::Ok);
        press(w.get(), "Button2");
        press(w.get(), "Button2");
        QCOMPARE(requestCount(), before + 2);
        QCOMPARE(m_dialogs->shown().size(), 2);
        for (const ShownDialog &shown : m_dialogs->shown()) {
            QCOMPARE(shown.text, QStringLiteral("İsteğiniz Gönderildi!"));
            QCOMPARE(shown.kind, MessageKind::Information);
        }

        QSqlDatabase db = serverDatabase();
        // ORDER BY id DESC puts the newest request first, the one made by the second press.
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT computer_id, title, company, address1, address2, district,"
                                                  " city, phone, fax, tax_office, tax_number, contact, login_name,"
                                                  " mail, cargo_depot, password_salt, password_hash,"
                                                  " password_iterations FROM account_requests ORDER BY id DESC"));
        QVERIFY(q.next());
        // The first fifteen columns as text; the three password columns are read separately below.
        const QStringList stored{q.value(0).toString(),  q.value(1).toString(),  q.value(2).toString(),
                                 q.value(3).toString(),  q.value(4).toString(),  q.value(5).toString(),
                                 q.value(6).toString(),  q.value(7).toString(),  q.value(8).toString(),
                                 q.value(9).toString(),  q.value(10).toString(), q.value(11).toString(),
                                 q.value(12).toString(), q.value(13).toString(), q.value(14).toString()};
        const QMap<QString, QString> v = complete();
        // The title is the fixed new-user title, firmaadi keeps its blanks, and the five omitted
        // fields arrive as empty strings.
        const QStringList expected{QString(demo::kComputerId), QStringLiteral("B2B Yeni Kullanıcı İstek"),
                                   v[QStringLiteral("firmaadi")], v[QStringLiteral("adres1")], QString(),
                                   v[QStringLiteral("ilce")], v[QStringLiteral("sehir")], v[QStringLiteral("telefon")],
                                   QString(), QString(), QString(), v[QStringLiteral("yetkili")],
                                   v[QStringLiteral("kullaniciadi")], v[QStringLiteral("mail")], QString()};
        QCOMPARE(stored, expected);
        // Built from salt, hash and iteration count; passwordMatches recomputes the hash from the
        // typed password to compare.
        const PasswordHash hash{q.value(15).toByteArray(), q.value(16).toByteArray(), q.value(17).toInt()};
        QVERIFY(passwordMatches(v[QStringLiteral("sifre")], hash));
        // The plain password's UTF-8 bytes do not appear inside the stored hash.
        QVERIFY(!hash.hash.contains(v[QStringLiteral("sifre")].toUtf8()));
    }

    // Password-change mode: name and company from the login record, the address block from the
    // server, the password empty; the request carries its own title.
    void passwordChangeRequest()
    {
        RemoteConnection c(m_server->settings());
        // Ac is opened on a logged-in connection, which the prefill uses to ask for the customer
        // card.
        logInAsDemo(c);
        const auto w = Tkullanicikayit::Ac(nullptr, c, m_login);
        QVERIFY(m_dialogs->shown().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
        QCOMPARE(w->durum(), Tkullanicikayit::TIstek::teski);
        QCOMPARE(edit(w.get(), "kullaniciadi")->text(), m_login.ADI);
        QCOMPARE(edit(w.get(), "firmaadi")->text(), m_login.CariAdi);

        QSqlDatabase db = serverDatabase();
        // Joins workstation to user to customer for the demo workstation; the columns come in the
        // same order as block below.
        QSqlQuery q = runQuery(db,
                               QStringLiteral("SELECT c.address1, c.address2, c.district, c.city, c.phone1, c.fax1,"
                                              " c.tax_office, c.tax_number FROM workstations w"
                                              " JOIN users u ON u.id = w.user_id JOIN customers c ON c.id = u.customer_id"
                                              " WHERE w.computer_id = ?"),
                               {QString(demo::kComputerId)});
        QVERIFY(q.next());
        const char *const block[] = {"adres1", "adres2", "ilce", "sehir", "telefon", "fax", "vd", "vn"};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(edit(w.get(), block[i])->text(), q.value(i).toString());
        q.finish();   // an open statement would keep this connection on its old snapshot
        // The seeded customer has a non-empty address1, so the comparisons above were not between
        // two empty strings.
        QVERIFY(!edit(w.get(), "adres1")->text().isEmpty());
        for (const char *name : {"yetkili", "sifre", "mail", "kargoambar"})
            QVERIFY2(edit(w.get(), name)->text().isEmpty(), name);

        // Fills the fields the prefill leaves empty; the rest are sent as prefilled.
        typeText(edit(w.get(), "yetkili"), QStringLiteral("Demo Yetkili"));
        typeText(edit(w.get(), "sifre"), QStringLiteral("YENI1"));
        typeText(edit(w.get(), "mail"), QStringLiteral("demo@example.com"));
        m_dialogs->answerNext(ButtonCode::Ok);
        press(w.get(), "Button2");
        QCOMPARE(m_dialogs->shown().size(), 1);
        // Sees the new row on this same connection only because the earlier statement was
        // finished.
        QSqlQuery last = runQuery(db, QStringLiteral("SELECT title, login_name FROM account_requests ORDER BY id DESC"));
        QVERIFY(last.next());
        QCOMPARE(last.value(0).toString(), QStringLiteral("Şifre Değiştirme İsteği"));
        // login_name comes from the prefilled kullaniciadi.
        QCOMPARE(last.value(1).toString(), m_login.ADI);
    }

    // An unknown workstation has no customer card: the address block stays empty, no message.
    void passwordChangeUnknownWorkstation()
    {
        // The serial is swapped only around Ac and restored before any check, because a failing
        // QCOMPARE returns early and later tests need the demo id.
        m_sources.serial = QStringLiteral("UNKNOWN-PC");
        RemoteConnection c(m_server->settings());
        const auto w = Tkullanicikayit::Ac(nullptr, c, m_login);
        m_sources.serial = QString(demo::kComputerId);
        QVERIFY(m_dialogs->shown().isEmpty());
        QCOMPARE(edit(w.get(), "firmaadi")->text(), m_login.CariAdi);
        QVERIFY(edit(w.get(), "adres1")->text().isEmpty());
    }

    // A failed prefill: an unreachable server leaves only the name and company filled and the window
    // opens after the connection message; a server that answers the card with an error shows that
    // error and the window is not opened at all.
    void passwordChangePrefillFails()
    {
        ConnectionSettings dead = m_server->settings();
        // Only the port is changed, so this connection keeps the other settings but cannot reach
        // the test server.
        dead.Port = 1;
        RemoteConnection unreachable(dead);
        const auto opened = Tkullanicikayit::Ac(nullptr, unreachable, m_login);
        // Despite the connection failure Ac still returns a window.
        QVERIFY(opened);
        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(edit(opened.get(), "firmaadi")->text(), m_login.CariAdi);
        QVERIFY(edit(opened.get(), "adres1")->text().isEmpty());

        // Clears the recorded messages so the second half counts only its own.
        m_dialogs->clearShown();
        MethodRegistry failing;
        // A registry whose only method is the card lookup, and that lookup always throws; the
        // error text is expected verbatim in the box.
        failing.add([](CallContext &, rpc::MobilCariBilgisiGetir &) {
            throw RemoteError(QStringLiteral("Cari kartı okunamadı."), QStringLiteral("NotFound"));
        });
        TestServer refusing{std::move(failing)};
        RemoteConnection c(refusing.settings());
        // A null result means Ac opened no window.
        QVERIFY(!Tkullanicikayit::Ac(nullptr, c, m_login));
        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().kind, MessageKind::Error);
        QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Cari kartı okunamadı."));
    }

    // Failures: the connection check speaks once and nothing else follows; a failing server method
    // is shown as an error and the confirmation is not.
    void sendFailures()
    {
        ConnectionSettings dead = m_server->settings();
        dead.Port = 1;
        RemoteConnection unreachable(dead);
        // Not const: the same variable holds a second window below.
        auto w = Tkullanicikayit::Yeni(nullptr, unreachable, m_login);
        fill(w.get(), complete());
        m_dialogs->answerNext(ButtonCode::Ok);
        press(w.get(), "Button2");
        // Only the connection message appears; no confirmation or second error follows it.
        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));

        m_dialogs->clearShown();
        // Empty registry: the server is reachable but answers no method, so the send fails on the
        // server side.
        TestServer bare{MethodRegistry{}};
        RemoteConnection c(bare.settings());
        w = Tkullanicikayit::Yeni(nullptr, c, m_login);
        fill(w.get(), complete());
        m_dialogs->answerNext(ButtonCode::Ok);
        press(w.get(), "Button2");
        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().kind, MessageKind::Error);
        // The error box is shown instead of the confirmation text.
        QVERIFY(m_dialogs->shown().first().text != QStringLiteral("İsteğiniz Gönderildi!"));
    }

    void closeButton()
    {
        RemoteConnection c(m_server->settings());
        const auto w = Tkullanicikayit::Yeni(nullptr, c, m_login);
        w->show();
        press(w.get(), "Button1");
        QVERIFY(!w->isVisible());
        // Button1 hides the window and ends it with result code 2.
        QCOMPARE(w->result(), 2);
    }

    // The customer card goes only to the logged-in user of its workstation, leaves the password out
    // and refuses lookups other than by identity.
    void customerCardOnServer()
    {
        RemoteConnection anonymous(m_server->settings());
        // Opened without logging in; the lookup below must return null for this anonymous
        // connection.
        QVERIFY(anonymous.open());
        QVERIFY(!TServerMethods1Client(anonymous).MobilCariBilgisiGetir(0, QString(demo::kComputerId)));
        RemoteConnection c(m_server->settings());
        logInAsDemo(c);
        QVERIFY(c.open());
        TServerMethods1Client proxy(c);
        const TMobilCariBilgisi *card = proxy.MobilCariBilgisiGetir(0, QString(demo::kComputerId));
        QVERIFY(card);
        QCOMPARE(card->KULLANICIADI, QString(demo::kUser));
        // 1001 is the customer number the demo seed gives the demo user.
        QCOMPARE(card->CARINO, 1001);
        QVERIFY(card->SIFRE.isEmpty());
        // The balance equals debt minus credit.
        QCOMPARE(card->TLBAKIYE, card->TLBORC - card->TLALACAK);
        QVERIFY(!proxy.MobilCariBilgisiGetir(0, QStringLiteral("NO-SUCH-PC")));
        // A workstation that exists but is not the logged-in user's gets no card.
        QVERIFY(!proxy.MobilCariBilgisiGetir(0, QString(demo::kSalesComputerId)));
        // A non-zero first argument is rejected by a RemoteError thrown through the proxy.
        QVERIFY_THROWS_EXCEPTION(RemoteError, proxy.MobilCariBilgisiGetir(5, QString(demo::kComputerId)));
    }
};

// Creates the application object and runs the private slots in declaration order, with init and
// cleanup around each.
QTEST_MAIN(TestAccountRequest)
#include "tst_account_request.moc"
