// The salesperson's server methods through the client's proxy: which customers each kind of user
// sees, the Turkish-folded customer search, the workflow lists and counters, and the PDF reports
// (their text read back with pdftotext).
#include "methods_all.h"
#include "server/server_methods.h"
#include "sales/sales_fixture.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cmath>
#include <map>
#include <limits>

using namespace Qt::StringLiterals;
using namespace sales_fixture;

namespace {

// Builds one registry holding every server method, so the test server answers each call the proxy
// makes.
MethodRegistry allMethods()
{
    MethodRegistry r;
    registerAllMethods(r);
    return r;
}

// Returns the CARIKOD column sorted, so results compare to the expected lists whatever order the
// server returns rows in; a null table yields an empty list.
QStringList codes(const MemTable *t)
{
    QStringList out;
    if (!t)
        return out;
    const int col = t->columnIndex(u"CARIKOD");
    for (qsizetype row = 0; row < t->rowCount(); ++row)
        out << t->text(row, col);
    out.sort();
    return out;
}

// A result record whose CARINO names a customer; the default 0 names none, so calls made with
// record() ask for whatever the connection's user may see.
std::unique_ptr<TSonucBilgisi> record(qint32 carino = 0)
{
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = carino;
    return r;
}

// The report's text as pdftotext reads it; empty when there was no PDF.
QString pdfText(const QByteArray &pdf)
{
    // Any bytes must be written and the file closed before pdftotext reads it by name; the
    // temporary file is deleted only when this function returns, after the process has finished.
    QTemporaryFile file;
    if (pdf.isEmpty() || !file.open())
        return {};
    file.write(pdf);
    file.close();
    QProcess p;
    // The -layout option keeps the table columns on their lines, and "-" sends the text to
    // standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file.fileName(), QStringLiteral("-")});
    // After 30 seconds the function stops waiting and returns whatever output was read by then.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A report call's outcome: the PDF bytes, the size the server reports, and the error message when
// the server refused the call.
struct Report {
    QByteArray pdf;
    // Starts at -1 so a call that never filled the size cannot match the length of any PDF
    // actually received.
    qint64 size = -1;
    QString error;
};

// Takes the report number and its part as separate arguments, so a refusal test can make them
// differ; a RemoteError becomes Report::error instead of escaping, letting callers check either
// outcome.
Report fetchReport(RemoteConnection &c, int raporno, int bolum, qint32 carino, const QString &satici, double t1, double t2)
{
    Report r;
    try {
        TServerMethods1Client proxy(c);
        // The size is filled through the last argument, and a null stream gives an empty PDF
        // instead of a crash.
        QIODevice *stream = proxy.RaporGetir(raporno, bolum, 0, carino, satici, t1, t2, r.size);
        r.pdf = stream ? stream->readAll() : QByteArray();
    } catch (const RemoteError &e) {
        r.error = e.message();
    }
    return r;
}

double today()
{
    // Flooring drops the time of day, so report date ranges start and end on whole days; for
    // example, 45500.73 becomes 45500.
    return std::floor(MemTable::daysFromDateTime(QDateTime::currentDateTime()));
}

} // namespace

class SalesMethodsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    std::map<QString, std::unique_ptr<RemoteConnection>> m_connections;

    // One user per login for the whole run (storing a login hashes its password); each test opens
    // its connection afresh, as the server closes idle ones.
    RemoteConnection *as(const TestLogin &login)
    {
        // The map creates an empty pointer for a user name seen for the first time, which is then
        // filled by connectAs.
        std::unique_ptr<RemoteConnection> &c = m_connections[login.user];
        if (!c)
            c = m_server->connectAs(login);
        // Closing first makes each call reopen the connection, so a connection the server dropped
        // while idle is replaced.
        c->close();
        // A refused open only warns; the pointer is still returned, and the test's next call then
        // fails with the server's error.
        if (!c->open())
            qWarning("the test server refused %s", qPrintable(login.user));
        return c.get();
    }

private slots:
    // One server serves every test, with the fixture's prepare step supplying its data.
    void initTestCase() { m_server = std::make_unique<TestServer>(allMethods(), prepare); }

    void customersEachUserSees_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("salesperson 1: assigned only") << 0 << QStringList{u"C.001"_s, u"C.002"_s};
        QTest::newRow("salesperson 2: assigned only") << 1 << QStringList{u"C.003"_s};
        QTest::newRow("salesperson without record: none") << 2 << QStringList{};
        // who indexes the login array below: 0 and 1 are the two salespeople, 2 has no salesperson
        // record, and 3 is the type 2 user.
        QTest::newRow("type 2: every customer") << 3 << QStringList{u"C.001"_s, u"C.002"_s, u"C.003"_s, u"C.004"_s};
    }
    void customersEachUserSees()
    {
        QFETCH(int, who);
        QFETCH(QStringList, expected);
        const TestLogin logins[] = {kSales1, kSales2, kNobodysSales, kBoss};
        auto c = as(logins[who]);
        TServerMethods1Client proxy(*c);
        // An empty search text and record() together ask for the full list the server lets this
        // user see.
        QCOMPARE(codes(proxy.CariAra(record(), QString())), expected);
    }

    void searchIsTurkishFolded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name as typed") << u"ÇUKUROVA"_s << QStringList{u"C.001"_s};
        QTest::newRow("name without Turkish letters") << u"CUKUROVA"_s << QStringList{u"C.001"_s};
        QTest::newRow("dotless I") << u"IŞIK"_s << QStringList{u"C.002"_s};
        QTest::newRow("dotted İ of the city") << u"İZMİR"_s << QStringList{u"C.002"_s};
        QTest::newRow("district") << u"OSMANGAZİ"_s << QStringList{u"C.003"_s};
        QTest::newRow("phone without blanks") << u"0322111"_s << QStringList{u"C.001"_s};
        QTest::newRow("tax number") << u"4440004"_s << QStringList{u"C.004"_s};
        // The code prefix "C.00" is matched by each of the four customers.
        QTest::newRow("code") << u"C.00"_s << QStringList{u"C.001"_s, u"C.002"_s, u"C.003"_s, u"C.004"_s};
        QTest::newRow("two words, any order") << u"ADANA OTO"_s << QStringList{u"C.001"_s};
        QTest::newRow("no match") << u"YOKTUR"_s << QStringList{};
    }
    void searchIsTurkishFolded()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // The type 2 user searches so every customer can match, and each row tests only the
        // folding.
        auto c = as(kBoss);
        TServerMethods1Client proxy(*c);
        const MemTable *t = proxy.CariAra(record(), text);
        QCOMPARE(codes(t), expected);
        // An empty answer still has the list's typed columns.
        QCOMPARE(t->columnCount(), 37);
        QCOMPARE(t->column(t->columnIndex(u"CARINO")).type, ColumnType::Int);
        QCOMPARE(t->column(t->columnIndex(u"TLBAKIYE")).type, ColumnType::Double);
    }

    void customerRow()
    {
        // Salesperson 1 is assigned C.001 and C.002, so both searches in this test find exactly
        // one row each.
        auto c = as(kSales1);
        TServerMethods1Client proxy(*c);
        const MemTable *t = proxy.CariAra(record(), QStringLiteral("ÇUKUROVA"));
        QCOMPARE(t->rowCount(), 1);
        const auto cell = [t](const char *column) { return t->value(0, t->columnIndex(QString::fromLatin1(column))); };
        QCOMPARE(cell("CARINO").toInt(), 1);
        QCOMPARE(cell("SATICISI").toString(), QStringLiteral("Murat Yıldırım"));
        QCOMPARE(cell("TLBAKIYE").toDouble(), 400.0);
        QCOMPARE(cell("DURUM").toString(), QStringLiteral("B"));
        QCOMPARE(cell("VADE").toInt(), 30);
        QCOMPARE(cell("ALINDI").toInt(), 1);
        QCOMPARE(cell("SEPET").toInt(), 0);
        const MemTable *other = proxy.CariAra(record(), QStringLiteral("IŞIK"));
        QCOMPARE(other->value(0, other->columnIndex(u"DURUM")).toString(), QStringLiteral("A"));
        QCOMPARE(other->value(0, other->columnIndex(u"SEPET")).toInt(), 1);
    }

    void workflowLists_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("expected");
        // Here who 1 maps to the type 2 user (see workflowLists), not to salesperson 2 as in
        // customersEachUserSees.
        QTest::newRow("type 2, baskets") << 1 << 1 << QStringList{u"C.002"_s, u"C.003"_s};
        QTest::newRow("type 2, received") << 1 << 2 << QStringList{u"C.001"_s, u"C.002"_s};
        QTest::newRow("type 2, approved") << 1 << 3 << QStringList{};
        QTest::newRow("type 2, seen") << 1 << 4 << QStringList{u"C.003"_s};
        QTest::newRow("type 2, prepared") << 1 << 6 << QStringList{u"C.004"_s};
        QTest::newRow("type 2, shipped") << 1 << 7 << QStringList{u"C.001"_s};
        QTest::newRow("salesperson 1, baskets") << 0 << 1 << QStringList{u"C.002"_s};
        // C.003 is seen but belongs to salesperson 2, so salesperson 1's list is empty.
        QTest::newRow("salesperson 1, seen") << 0 << 4 << QStringList{};
    }
    void workflowLists()
    {
        QFETCH(int, who);
        QFETCH(int, n);
        QFETCH(QStringList, expected);
        // Only 0 selects salesperson 1; every other value of who selects the type 2 user.
        auto c = as(who == 0 ? kSales1 : kBoss);
        TServerMethods1Client proxy(*c);
        QCOMPARE(codes(proxy.CariSepetVer(record(), n)), expected);
    }

    void countersAreTheCallers()
    {
        auto c = as(kSales1);
        TServerMethods1Client proxy(*c);
        // Matches salesperson 1's basket list from workflowLists, which holds only C.002.
        QCOMPARE(proxy.SepetSayisi(record()), 1);
        // Whatever the record says, the counts are the connection's user's.
        auto forged = record();
        // Claims type 2 and another id, which would widen the counts if the server trusted the
        // record.
        forged->MusteriTipi = 2;
        forged->Sirano = 999;
        const TTusSonuclari *mine = proxy.TusSonuclariVer(std::move(forged));
        QVERIFY(mine);
        // Worked from the workflow lists: received is C.001 and C.002, both his, so 2; shipped is
        // C.001, so 1; seen C.003 and prepared C.004 are not his, so 0.
        QCOMPARE((QList<int>{mine->Alindi, mine->Onaylandi, mine->Goruldu, mine->ParcaliHazirlandi, mine->Hazirlandi,
                             mine->SevkEdildi}),
                 (QList<int>{2, 0, 0, 0, 0, 1}));

        auto b = as(kBoss);
        TServerMethods1Client boss(*b);
        // Two baskets, C.002 and C.003, match the type 2 basket list.
        QCOMPARE(boss.SepetSayisi(record()), 2);
        const TTusSonuclari *all = boss.TusSonuclariVer(record());
        // Each count equals the length of the type 2 list: received 2, approved 0, seen 1,
        // prepared 1, shipped 1.
        QCOMPARE((QList<int>{all->Alindi, all->Onaylandi, all->Goruldu, all->ParcaliHazirlandi, all->Hazirlandi,
                             all->SevkEdildi}),
                 (QList<int>{2, 0, 1, 0, 1, 1}));
    }

    // A modified client naming someone else's customer, or a customer user asking for the
    // salesperson's lists, is refused by the server.
    void refusals_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("customer user searches customers") << 0;
        QTest::newRow("customer user lists a workflow state") << 1;
        QTest::newRow("customer user asks the workflow counters") << 2;
        QTest::newRow("salesperson counts for an unassigned customer") << 3;
        QTest::newRow("salesperson's report on an unassigned customer") << 4;
        QTest::newRow("unknown workflow list") << 5;
        QTest::newRow("unknown report") << 6;
        QTest::newRow("report part differs from its number") << 7;
        QTest::newRow("report date not a number") << 8;
    }
    void refusals()
    {
        QFETCH(int, call);
        // Rows 0 to 2 act as the customer user, the rest as salesperson 1.
        auto c = as(call <= 2 ? kCustomer : kSales1);
        TServerMethods1Client proxy(*c);
        QString error;
        try {
            switch (call) {
            // record(1) names a customer, so rows 0 to 2 fail only on the caller's user type.
            case 0: proxy.CariAra(record(1), QString()); break;
            case 1: proxy.CariSepetVer(record(1), 2); break;
            case 2: proxy.TusSonuclariVer(record(1)); break;
            case 3: proxy.SepetSayisi(record(3)); break;
            // No other test uses list 8.
            case 5: proxy.CariSepetVer(record(), 8); break;
            // Rows 4 and 6 to 8 are report calls, made below through fetchReport, which catches
            // its own error.
            default: break;
            }
        } catch (const RemoteError &e) {
            error = e.message();
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        if (call == 4)
            error = fetchReport(*c, 6, 6, 3, QString(), today(), today()).error;
        if (call == 6)
            error = fetchReport(*c, 5, 5, 1, QString(), today(), today()).error;
        if (call == 7)
            error = fetchReport(*c, 6, 7, 1, QString(), today(), today()).error;
        if (call == 8)
            error = fetchReport(*c, 6, 6, 1, QString(), nan, nan).error;
        QVERIFY2(!error.isEmpty(), "the server accepted the call");
        // A non-empty error proves a refusal, but an error containing "desteklemiyor" still fails
        // the row, with the message shown.
        QVERIFY2(!error.contains(QLatin1String("desteklemiyor")), qPrintable(error));
    }

    void reports_data()
    {
        QTest::addColumn<int>("raporno");
        QTest::addColumn<qint32>("carino");
        QTest::addColumn<int>("daysBack");   // the first date this many days before today
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("customer summary") << 6 << 1 << 0
                                          << QStringList{u"Cari Özeti"_s, u"C.001 — ÇUKUROVA OTO"_s, u"Murat Yıldırım"_s,
                                                         u"Tarih aralığı"_s, u"Hesap Durumu"_s, u"400,00 B"_s, u"Siparişler"_s,
                                                         u"Alındı"_s, u"180,00"_s, u"216,00"_s, u"Açık Siparişler"_s, u"Toplam"_s,
                                                         u"Hesap Hareketleri"_s, u"Satış Faturası"_s, u"F-0001"_s}
                                          << QStringList{u"Sevk Edildi"_s, u"T-0009"_s};
        QTest::newRow("sales per month") << 7 << 1 << 60
                                         << QStringList{u"Cari Alış Satış Tablosu"_s, u"ÇUKUROVA OTO"_s, u"Aylara Göre Satışlar"_s,
                                                        u"Toplam"_s, u"216,00"_s}
                                         << QStringList{u"Marmara"_s};
        QTest::newRow("receivables of the salesperson's customers")
            << 6 << 0 << 0
            << QStringList{u"Cari Toplu Alacak Vadeleri"_s, u"Murat Yıldırım"_s, u"ÇUKUROVA OTO"_s, u"400,00"_s, u"Vade Tarihi"_s}
            << QStringList{u"Marmara"_s, u"Işık"_s};
    }
    void reports()
    {
        QFETCH(int, raporno);
        QFETCH(qint32, carino);
        QFETCH(int, daysBack);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // A missing pdftotext fails the test instead of skipping it, since the report text cannot
        // be checked without it.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils) is needed to read the reports back");
        auto c = as(kSales1);
        // The report number is passed again as the part, because a mismatched part is refused (see
        // refusals). The start date is daysBack whole days before today.
        const Report r = fetchReport(*c, raporno, raporno, carino, QStringLiteral("Murat Yıldırım"),
                                     today() - daysBack, today());
        QCOMPARE(r.error, QString());
        QVERIFY(r.pdf.startsWith("%PDF-"));
        // The size the server announced must equal the bytes actually read.
        QCOMPARE(r.size, r.pdf.size());
        const QString text = pdfText(r.pdf);
        // The whole extracted text goes into the failure message, so a missing phrase can be
        // located.
        for (const QString &s : present)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing from:\n") + text));
        for (const QString &s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" should not be in:\n") + text));
    }

    // Many rows break across pages, each page with the table's header again.
    void longReportBreaksPages()
    {
        auto b = as(kBoss);
        // The type 2 user asks for report 7 over roughly ten years (3650 days), with customer 0
        // and salesperson ".", so the table has enough rows to fill more than one page.
        const Report r = fetchReport(*b, 7, 7, 0, QStringLiteral("."), today() - 3650, today());
        const QString text = pdfText(r.pdf);
        // The column heading appears once per page, so two or more occurrences show the header was
        // repeated.
        QVERIFY(text.count(QStringLiteral("KDV Dahil Satış")) >= 2);
        QVERIFY(text.contains(QStringLiteral("Sayfa 2")));
    }
};

QTEST_GUILESS_MAIN(SalesMethodsTest)
#include "tst_sales_methods.moc"
