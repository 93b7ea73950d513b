// Error paths of the remote-call frame against a scripted misbehaving peer.
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "server/baglanti_kur.h"
#include "server/remote_call.h"
#include "server/frame.h"
#include "server/json_form.h"
#include "server/server_methods.h"
#include "server/wire_codec.h"
#include "support/fault_server.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <atomic>

namespace {

constexpr int kTimeoutMs = 2000;

QByteArray helloAnswer()
{
    wire::Hello answer;
    answer.server = QStringLiteral("fault");
    return wire::encodeHello(answer);
}

// Takes the hello and the request behind it before answering anything (a client that waited for
// the hello's answer would time out here), answers the hello, then returns so the script can
// misbehave on the call.
bool greet(QTcpSocket &s)
{
    try {
        wire::readFrame(s, 1 << 16, kTimeoutMs);
        wire::readFrame(s, 1 << 20, kTimeoutMs);   // the request
        wire::writeFrame(s, helloAnswer(), kTimeoutMs);
        return true;
    } catch (const RemoteError &) {
        return false;
    }
}

void sendRaw(QTcpSocket &s, const QByteArray &bytes)
{
    s.write(bytes);
    s.waitForBytesWritten(kTimeoutMs);
}

QByteArray framed(const QByteArray &payload)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), header.data());
    return header + payload;
}

QByteArray slotsReply(const QCborArray &values)
{
    QCborMap m;
    m.insert(QStringLiteral("slots"), values);
    return m.toCborValue().toCbor();
}

ConnectionSettings settingsFor(quint16 port)
{
    ConnectionSettings s;
    s.HostName = QStringLiteral("127.0.0.1");
    s.Port = port;
    s.useTls = false;   // loopback
    s.connectTimeoutMs = 300;
    s.callTimeoutMs = 500;
    s.maxFrameBytes = 1 << 20;
    return s;
}

// The process's peak virtual size: a reservation of the announced length would show here even
// if its pages were never touched.
qint64 peakVirtualKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();   // nothing listens here once probe is gone
}

} // namespace

class RemoteFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_pauses = 0;
        setRetryPauseForTest([this](int ms) {
            QCOMPARE(ms, 500);
            ++m_pauses;
        });
    }
    void cleanup() { setRetryPauseForTest({}); }

    void refusedServerGetsElevenAttempts_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::newRow("quiet") << false;
        QTest::newRow("with message") << true;
    }

    // Eleven attempts 500 ms apart; with the flag exactly one error dialog, without it none.
    void refusedServerGetsElevenAttempts()
    {
        QFETCH(bool, withMessage);
        DialogScript dialogs;
        dialogs.answerNext(ButtonCode::Ok);
        RemoteConnection c(settingsFor(closedPort()));
        QVERIFY(!BaglantiKur(c, withMessage));
        QCOMPARE(m_pauses, 11);
        QVERIFY(!c.isOpen());
        QCOMPARE(dialogs.shown().size(), withMessage ? 1 : 0);
        if (withMessage) {
            const ShownDialog &d = dialogs.shown().first();
            QCOMPARE(d.text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
            QCOMPARE(d.kind, int(MessageKind::Error));
            QCOMPARE(d.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(d.defaultButton, QMessageBox::Ok);
        }
    }

    // Accepts, reads nothing, answers nothing: the hello goes out with the call, which ends with a
    // message instead of hanging.
    void silentServerCannotHangTheCall()
    {
        FaultServer silent([](QTcpSocket &) { QThread::msleep(800); });
        RemoteConnection c(settingsFor(silent.port()));
        QVERIFY(BaglantiKur(c, false));
        double usd = 0, eur = 0;
        try {
            TServerMethods1Client(c).KurlariAl(usd, eur);
            QFAIL("the call should fail");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("zamanında")), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());
    }

    // A server that refuses the hello answers an error in its place and closes; the call fails
    // with the server's words and the connection is not used again.
    void refusedHelloFailsTheCall()
    {
        const QByteArray refusal = wire::encodeError(QStringLiteral("ProtocolError"), QStringLiteral("Desteklenmeyen protokol."));
        FaultServer server([refusal](QTcpSocket &s) {
            sendRaw(s, framed(refusal));
            s.waitForReadyRead(300);
        });
        RemoteConnection c(settingsFor(server.port()));
        QVERIFY(c.openForCall());
        try {
            TServerMethods1Client(c).EchoString(QStringLiteral("x"));
            QFAIL("the call should fail");
        } catch (const RemoteError &e) {
            QCOMPARE(e.message(), QStringLiteral("Desteklenmeyen protokol."));
        }
        QVERIFY(!c.isOpen());
    }

    // A full server turns the connection away before the request runs; callRemote tries again
    // after the usual pause, and the request runs once.
    void busyServerIsTriedAgain()
    {
        std::atomic<int> accepted{0};
        std::atomic<int> run{0};
        FaultServer server([&](QTcpSocket &s) {
            if (accepted++ == 0) {
                sendRaw(s, framed(wire::encodeError(QStringLiteral("ServerBusy"), QStringLiteral("sunucu meşgul"))));
                return;
            }
            if (greet(s)) {
                ++run;
                sendRaw(s, framed(slotsReply({QStringLiteral("tamam")})));
            }
            s.waitForReadyRead(300);
        });
        RemoteConnection c(settingsFor(server.port()));
        QString echoed;
        QStringList errors;
        QVERIFY(callRemote(
            c, false, [&](TServerMethods1Client &proxy) { echoed = proxy.EchoString(QStringLiteral("x")); },
            [&](const QString &m) { errors << m; }));
        QCOMPARE(echoed, QStringLiteral("tamam"));
        QCOMPARE(accepted.load(), 2);
        QCOMPARE(run.load(), 1);
        QCOMPARE(m_pauses, 1);
        QVERIFY(errors.isEmpty());
    }

    // A peer announcing a frame of gigabytes, sending a few bytes and closing costs the client
    // what arrived, not what was announced.
    void hugeAnnouncedFrameIsNotReserved()
    {
#ifdef Q_OS_LINUX
        constexpr quint32 kAnnounced = 3u << 30;
        FaultServer server([](QTcpSocket &s) {
            if (!greet(s))
                return;
            QByteArray header(4, Qt::Uninitialized);
            qToBigEndian<quint32>(kAnnounced, header.data());
            sendRaw(s, header + QByteArray("\xa1\x65slots", 7));
        });
        ConnectionSettings settings = settingsFor(server.port());
        settings.maxFrameBytes = qint64(4) << 30;
        RemoteConnection c(settings);
        QVERIFY(c.openForCall());
        const qint64 before = peakVirtualKb();
        try {
            TServerMethods1Client(c).EchoString(QStringLiteral("x"));
            QFAIL("the call should fail");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("kesildi")), qPrintable(e.message()));
        }
        const qint64 grownMb = (peakVirtualKb() - before) / 1024;
        QVERIFY2(grownMb < 1024, qPrintable(QStringLiteral("peak grew by %1 MiB").arg(grownMb)));
#else
        QSKIP("reads the peak from /proc");
#endif
    }

    void openConnectionIsReopened()
    {
        FaultServer good([](QTcpSocket &s) { greet(s); });
        RemoteConnection c(settingsFor(good.port()));
        QVERIFY(c.openForCall());
        QVERIFY(BaglantiKur(c, false));
        QVERIFY(c.isOpen());
        QTRY_COMPARE(good.connections(), 2);
        QCOMPARE(m_pauses, 0);
    }

    void callFaults_data()
    {
        QTest::addColumn<QByteArray>("reply");      // raw bytes sent after the request
        QTest::addColumn<QString>("expected");      // part of the error text

        QTest::newRow("no reply") << QByteArray() << QStringLiteral("zamanında");
        QTest::newRow("dropped mid-reply") << QByteArray::fromHex("00000064a1") << QStringLiteral("kesildi");
        QTest::newRow("not CBOR") << framed("\xff\xfe garbage") << QStringLiteral("Geçersiz ileti");
        QTest::newRow("frame over the limit") << QByteArray::fromHex("7ffffff0") << QStringLiteral("boyutu aşıyor");
        QTest::newRow("server error text")
            << framed(wire::encodeError(QStringLiteral("EStok"), QStringLiteral("Stok bulunamadı")))
            << QStringLiteral("Stok bulunamadı");
        QTest::newRow("too few slots") << framed(slotsReply({1.5})) << QStringLiteral("yuva");
        QTest::newRow("wrong slot kind")
            << framed(slotsReply({QStringLiteral("x"), 2.0, 1})) << QStringLiteral("sayı bekleniyordu");
        QTest::newRow("too many slots") << framed(slotsReply({1.5, 2.5, 1, 4})) << QStringLiteral("yuva");
    }

    // Every reply fault fails the call with a message and leaves the out-parameters alone.
    void callFaults()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        FaultServer server([reply](QTcpSocket &s) {
            if (!greet(s))
                return;
            if (reply.isEmpty())
                s.waitForReadyRead(1500);
            else
                sendRaw(s, reply);
        });
        RemoteConnection c(settingsFor(server.port()));
        QVERIFY(c.openForCall());
        TServerMethods1Client proxy(c);
        double usd = 7, eur = 8;
        try {
            proxy.KurlariAl(usd, eur);
            QFAIL("the call should fail");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        QCOMPARE(usd, 7.0);
        QCOMPARE(eur, 8.0);
    }

    void objectReplyWithUnknownFieldFails()
    {
        TSonucBilgisi record;
        QCborMap form = toJsonForm(&record).toMap();
        QCborMap fields = form.value(QStringLiteral("fields")).toMap();
        fields.insert(QStringLiteral("FYeniAlan"), 5);
        form.insert(QStringLiteral("fields"), fields);
        FaultServer server([form](QTcpSocket &s) {
            if (greet(s))
                sendRaw(s, framed(slotsReply({form})));
            s.waitForReadyRead(1500);
        });
        RemoteConnection c(settingsFor(server.port()));
        QVERIFY(c.openForCall());
        TServerMethods1Client proxy(c);
        try {
            proxy.BuyukGetir(QStringLiteral("X"));
            QFAIL("an unknown field must fail the call");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("FYeniAlan")), qPrintable(e.message()));
        }
    }

private:
    int m_pauses = 0;
};

QTEST_MAIN(RemoteFaults)
#include "test_remote_faults.moc"
