// Error paths of the remote-call frame against a scripted misbehaving peer.
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "server/baglanti_kur.h"
#include "server/frame.h"
#include "server/json_form.h"
#include "server/server_methods.h"
#include "server/wire_codec.h"
#include "support/fault_server.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>
#include <QThread>
#include <QtEndian>

namespace {

constexpr int kTimeoutMs = 2000;

// Answers the hello like a good server, then returns so the script can misbehave on the call.
bool greet(QTcpSocket &s)
{
    try {
        wire::readFrame(s, 1 << 16, kTimeoutMs);
        wire::Hello answer;
        answer.server = QStringLiteral("fault");
        wire::writeFrame(s, wire::encodeHello(answer), kTimeoutMs);
        wire::readFrame(s, 1 << 20, kTimeoutMs);   // the request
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

    void silentServerCannotHangTheCheck()
    {
        // Accepts, reads nothing, answers nothing: each attempt must end at the hello timeout.
        FaultServer silent([](QTcpSocket &) { QThread::msleep(800); });
        RemoteConnection c(settingsFor(silent.port()));
        QVERIFY(!BaglantiKur(c, false));
        QTRY_COMPARE(silent.connections(), 11);
    }

    void openConnectionIsReopened()
    {
        FaultServer good([](QTcpSocket &s) { greet(s); });
        RemoteConnection c(settingsFor(good.port()));
        QVERIFY(c.open());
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
        QVERIFY(c.open());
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
        QVERIFY(c.open());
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
