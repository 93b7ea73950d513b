// The catalogue, the slot codec and the streamed-result rule, without a network.
#include "server/catalogue.h"
#include "server/remote_error.h"
#include "server/stream_result.h"
#include "server/wire_codec.h"

#include <QBuffer>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QTemporaryFile>
#include <QTest>
#include <functional>

using wire::Kind;

// A Qt test class whose slots check the method catalogue's layout, the slot codec's round trips,
// the refusal of malformed requests and hellos, and the streamed-result acceptance rule. Every
// case works on byte arrays, buffers or a temporary file, with no socket.
class WireCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Entry 82 is the server class's last method and entry 83 is the method the protocol adds, so
    // the protocol's additions sit after the class's own 83 methods.
    void catalogueLayout()
    {
        // The server class's 83 methods, then SiparisSonucu, which the protocol adds for lost replies,
        // and the two quick-order methods.
        QCOMPARE(wire::catalogue().size(), std::size_t(86));
        // Each entry's index must equal its position in the list, so any reordering or insertion
        // would shift every later method's index.
        for (std::size_t i = 0; i < wire::catalogue().size(); ++i)
            QCOMPARE(wire::catalogue()[i].index, int(i));
        // commandText gives the class-qualified name that a request carries.
        QCOMPARE(wire::catalogue().front().commandText(), QStringLiteral("TServerMethods1.DSServerModuleCreate"));
        QCOMPARE(QLatin1String(wire::catalogue()[82].name), QLatin1String("TornavelVer"));
        QCOMPARE(QLatin1String(wire::catalogue()[83].name), QLatin1String("SiparisSonucu"));
        QCOMPARE(QLatin1String(wire::catalogue().back().name), QLatin1String("HizliSiparisEkle"));

        // Both the qualified name used here and the bare names used below (KurlariAl, CariAra) are
        // looked up successfully.
        const wire::MethodSpec *m = wire::findMethod(QStringLiteral("TServerMethods1.BelgeIndir2"));
        QVERIFY(m);
        // The expected kinds of BelgeIndir2's four parameters, in declaration order.
        const Kind belge[] = {Kind::Int32, Kind::Int64, Kind::Text, Kind::Object};
        QCOMPARE(m->params.size(), std::size_t(4));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(m->params[i].kind, belge[i]);
        // Parameters 1 and 2 are outputs and parameter 3 is input only; the result is a stream,
        // not a slot-sized value.
        QVERIFY(m->params[1].out && m->params[2].out && !m->params[3].out);
        QCOMPARE(m->result, Kind::Stream);
        QCOMPARE(m->outputCount(), 3);

        // KurlariAl takes no input at all, so its values travel only in the reply.
        QCOMPARE(wire::findMethod(QStringLiteral("KurlariAl"))->inputCount(), 0);
        QCOMPARE(wire::findMethod(QStringLiteral("KayanYaziGetir"))->params.size(), std::size_t(0));
        QCOMPARE(QLatin1String(wire::findMethod(QStringLiteral("CariAra"))->params[0].objectType),
                 QLatin1String("TSonucBilgisi"));
        // An unknown name returns null rather than throwing, so callers must check the pointer
        // before dereferencing it.
        QVERIFY(!wire::findMethod(QStringLiteral("TServerMethods1.Yok")));
    }

    // What the client sends the server reads back slot for slot, and the reverse.
    void requestAndReplyRoundTrip()
    {
        // RaporGetir gets seven input values here, yet the decoded request has nine slots.
        const wire::MethodSpec &m = *wire::findMethod(QStringLiteral("RaporGetir"));
        wire::Values in;
        in.emplace_back(qint32(3));
        in.emplace_back(qint32(-1));
        in.emplace_back(qint32(0));
        in.emplace_back(qint32(1234));
        in.emplace_back(QStringLiteral("Ayşe Işık"));
        in.emplace_back(45000.5);
        in.emplace_back(45031.25);
        // The decoded request's method points at the same catalogue entry as m, which is why
        // addresses are compared.
        wire::Request req = wire::decodeRequest(wire::encodeRequest(m, in));
        QCOMPARE(req.method, &m);
        QCOMPARE(req.values.size(), std::size_t(9));   // 8 parameters + the result
        QCOMPARE(std::get<QString>(req.values[4]), QStringLiteral("Ayşe Işık"));
        QCOMPARE(std::get<double>(req.values[6]), 45031.25);
        // Slot 7 was not among the seven values the client sent, so it decodes as empty
        // (monostate).
        QVERIFY(std::holds_alternative<std::monostate>(req.values[7]));

        // The server side fills slot 7 and the result slot; the reply carries only these two, in
        // that order, so the decoded reply has size 2.
        req.values[7] = qint64(3);
        req.values[8] = QByteArray("%PDF");
        // joined() turns the encoded reply into the single payload that decodeReply reads.
        const wire::Values out = wire::decodeReply(m, wire::encodeReply(m, req.values).joined());
        QCOMPARE(out.size(), std::size_t(2));
        QCOMPARE(std::get<qint64>(out[0]), qint64(3));
        QCOMPARE(std::get<QByteArray>(out[1]), QByteArray("%PDF"));
    }

    void requestFaults_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("errorClass");
        // The valid one-argument EchoString request that every corruption below starts from.
        const QByteArray echo = wire::encodeRequest(*wire::findMethod(QStringLiteral("EchoString")), [] {
            wire::Values v;
            v.emplace_back(QStringLiteral("a"));
            return v;
        }());
        QByteArray unknown = echo;
        // The replacement keeps the name's length, so the CBOR stays well formed and only the
        // lookup fails, giving UnknownMethod rather than ProtocolError.
        unknown.replace("EchoString", "EchoStrinX");
        QByteArray wrongKind = echo;
        wrongKind.replace(QByteArray("\x61\x61"), QByteArray("\x18\x61"));   // text "a" -> integer 97
        QTest::newRow("unknown method") << unknown << QStringLiteral("UnknownMethod");
        QTest::newRow("wrong slot kind") << wrongKind << QStringLiteral("ProtocolError");
        // Dropping the last two bytes cuts the map in the middle of an item.
        QTest::newRow("truncated") << echo.left(echo.size() - 2) << QStringLiteral("ProtocolError");
        // A single byte that is a complete CBOR value, but not a map.
        QTest::newRow("not a map") << QByteArray("\x01", 1) << QStringLiteral("ProtocolError");
        // A text announced as 2^31 bytes inside a 20-byte frame is refused before any allocation.
        QTest::newRow("huge announced text")
            << QByteArray::fromHex("a263636d647a80000000") << QStringLiteral("ProtocolError");
        // A request must end exactly at its top-level value; one trailing zero byte is enough to
        // refuse it.
        QTest::newRow("bytes after the value") << echo + QByteArray(1, '\0') << QStringLiteral("ProtocolError");
        // An object slot is charged item by item before it is built: past the budget or nested too
        // deep, the request is refused (DSServerModuleCreate takes one object).
        const auto objectRequest = [](const std::function<void(QCborStreamWriter &)> &value) {
            // The request has a cmd key and a one-element slots array whose only value the lambda
            // writes, so each case varies just the object slot.
            QByteArray r;
            QCborStreamWriter w(&r);
            w.startMap(2);
            w.append(QLatin1String("cmd"));
            w.append(QLatin1String("TServerMethods1.DSServerModuleCreate"));
            w.append(QLatin1String("slots"));
            w.startArray(1);
            value(w);
            w.endArray();
            w.endMap();
            return r;
        };
        // The inner array alone holds as many zeros as the whole item budget, so together with the
        // enclosing map and its key the object cannot fit.
        QTest::newRow("object over the item budget") << objectRequest([](QCborStreamWriter &w) {
            w.startMap(1);
            w.append(QLatin1String("a"));
            w.startArray(quint64(wire::kRequestItemBudget));
            for (qint64 i = 0; i < wire::kRequestItemBudget; ++i)
                w.append(0);
            w.endArray();
            w.endMap();
        }) << QStringLiteral("ProtocolError");
        QTest::newRow("object nested too deep") << objectRequest([](QCborStreamWriter &w) {
            // The loop runs kMaxNesting + 1 times (note <=), one level past the limit; with a
            // limit of 3 it would open 4 maps.
            for (int i = 0; i <= wire::kMaxNesting; ++i) {
                w.startMap(1);
                w.append(QLatin1String("a"));
            }
            w.append(0);
            // Every opened map is closed, so the CBOR stays well formed and only the depth is at
            // fault.
            for (int i = 0; i <= wire::kMaxNesting; ++i)
                w.endMap();
        }) << QStringLiteral("ProtocolError");
    }

    // Each payload must throw RemoteError with the expected class; a decode that returns normally
    // fails the row.
    void requestFaults()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, errorClass);
        try {
            wire::decodeRequest(payload);
            QFAIL("decoding should fail");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), errorClass);
        }
    }

    // Hellos as this program writes them and as other peers may: every field read back, keys it
    // does not know skipped, fields of another type read as absent, an error in the hello's place
    // raised, and anything but one map refused.
    void hello_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("fields");   // protocol, version, path, server, session, refusal, computer, user, password, token
        QTest::addColumn<QString>("errorClass");   // when decoding fails
        // Flattens a Hello into the ten strings in the column's order, with the version turned
        // into text.
        const auto fields = [](const wire::Hello &h) {
            return QStringList{h.protocol, QString::number(h.version), h.path, h.server, h.session, h.refusal,
                               h.identity.computerId, h.identity.userName, h.identity.password, h.identity.token};
        };
        const auto cbor = [](const QCborMap &m) { return m.toCborValue().toCbor(); };
        const QString protocol = QLatin1String(wire::kProtocolName), path = QLatin1String(wire::kPathContext);
        const QString version = QString::number(wire::kProtocolVersion);

        wire::Hello login;
        login.identity = {QStringLiteral("PC-1"), QStringLiteral("ayşe"), QStringLiteral("gizli"), {}};
        wire::Hello session;
        session.identity = {QStringLiteral("PC-1"), QStringLiteral("ayşe"), QStringLiteral("gizli"), QStringLiteral("t0k")};
        wire::Hello answer;
        answer.server = QStringLiteral("morvatek-server");
        answer.session = QStringLiteral("yeni");
        answer.refusal = QStringLiteral("Çok fazla deneme.");
        // A default Hello must decode back to a default Hello's fields.
        QTest::newRow("anonymous") << wire::encodeHello({}) << fields({}) << QString();
        QTest::newRow("password") << wire::encodeHello(login) << fields(login) << QString();
        wire::Hello sessionSent = session;
        sessionSent.identity.password.clear();   // never sent beside a token
        // Encoding drops the password when a token is present, so the expected fields come from a
        // copy with the password cleared.
        QTest::newRow("token") << wire::encodeHello(session) << fields(sessionSent) << QString();
        QTest::newRow("server's answer") << wire::encodeHello(answer) << fields(answer) << QString();

        // Written by hand with open-length maps (startMap() without a count), so the decoder is
        // shown to take them as well as counted maps.
        QByteArray indefinite;
        {
            QCborStreamWriter w(&indefinite);
            w.startMap();
            w.append(QLatin1String("hello"));
            w.startMap();
            w.append(QLatin1String("path"));
            w.append(path);
            w.append(QLatin1String("protocol"));
            w.append(protocol);
            w.append(QLatin1String("version"));
            w.append(wire::kProtocolVersion);
            w.endMap();
            w.endMap();
        }
        // Only protocol, version and path are set; the other seven fields are empty.
        const QStringList plain{protocol, version, path, {}, {}, {}, {}, {}, {}, {}};
        QTest::newRow("maps of open length") << indefinite << plain << QString();
        QCborMap body{{QStringLiteral("protocol"), protocol}, {QStringLiteral("version"), wire::kProtocolVersion},
                      {QStringLiteral("path"), path}};
        QCborMap extra = body;
        // The unknown key holds a nested map, which must be skipped whole and not only its key.
        extra.insert(QStringLiteral("yeni"), QCborMap{{QStringLiteral("x"), 1}});
        QTest::newRow("unknown key") << cbor({{QStringLiteral("hello"), extra}}) << plain << QString();
        QCborMap textVersion = body;
        // A version sent as text is not read and decodes as -1, the same value the empty hello
        // below yields for a missing version.
        textVersion.insert(QStringLiteral("version"), version);
        QTest::newRow("version as text") << cbor({{QStringLiteral("hello"), textVersion}})
                                         << QStringList{protocol, QStringLiteral("-1"), path, {}, {}, {}, {}, {}, {}, {}} << QString();
        QCborMap oddIdentity = body;
        // The integer user is read as absent, while the well-typed token next to it still arrives.
        oddIdentity.insert(QStringLiteral("identity"), QCborMap{{QStringLiteral("user"), 7}, {QStringLiteral("token"), QStringLiteral("t")}});
        QTest::newRow("identity field of another type")
            << cbor({{QStringLiteral("hello"), oddIdentity}}) << QStringList{protocol, version, path, {}, {}, {}, {}, {}, {}, QStringLiteral("t")}
            << QString();
        // A hello with no fields decodes without error: every text is empty and the version is -1.
        QTest::newRow("empty hello") << cbor({{QStringLiteral("hello"), QCborMap()}})
                                     << QStringList{{}, QStringLiteral("-1"), {}, {}, {}, {}, {}, {}, {}, {}} << QString();
        // An error map sent in the hello's place raises RemoteError carrying the error's class.
        QTest::newRow("error in its place")
            << cbor({{QStringLiteral("error"), QCborMap{{QStringLiteral("class"), QStringLiteral("ServerBusy")},
                                                       {QStringLiteral("message"), QStringLiteral("meşgul")}}}})
            << QStringList() << QStringLiteral("ServerBusy");
        QTest::newRow("bytes after it") << wire::encodeHello({}) + QByteArray(1, '\0') << QStringList() << QStringLiteral("ProtocolError");
        QTest::newRow("no hello") << cbor({{QStringLiteral("merhaba"), 1}}) << QStringList() << QStringLiteral("ProtocolError");
        QTest::newRow("not a map") << QCborValue(QStringLiteral("hello")).toCbor() << QStringList() << QStringLiteral("ProtocolError");
        // chopped(3) removes the last three bytes, leaving the encoded map incomplete.
        QTest::newRow("cut short") << wire::encodeHello(login).chopped(3) << QStringList() << QStringLiteral("ProtocolError");
    }

    void hello()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, fields);
        QFETCH(QString, errorClass);
        try {
            const wire::Hello h = wire::decodeHello(payload);
            // Rows that expect an error have a non-empty errorClass, so decoding one of them
            // successfully fails here.
            QVERIFY2(errorClass.isEmpty(), "decoding should fail");
            QCOMPARE((QStringList{h.protocol, QString::number(h.version), h.path, h.server, h.session, h.refusal,
                                  h.identity.computerId, h.identity.userName, h.identity.password, h.identity.token}),
                     fields);
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), errorClass);
        }
    }

    void streamedResult_data()
    {
        QTest::addColumn<int>("delivered");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("accepted");
        // Zero bytes delivered against zero announced is still refused.
        QTest::newRow("announced 0") << 0 << qint64(0) << false;
        // Ten bytes fit in one 1024-byte block, so progress is reported once, with 10.
        QTest::newRow("exact, one short block") << 10 << qint64(10) << true;
        QTest::newRow("exact, whole blocks") << 2048 << qint64(2048) << true;
        // One byte short of the announced length is enough to refuse the stream.
        QTest::newRow("shorter than announced") << 2048 << qint64(2049) << false;
        QTest::newRow("longer than announced") << 3000 << qint64(2048) << false;
    }

    // The same rule for a stream in memory (what the proxy returns) and one read from a device.
    void streamedResult()
    {
        QFETCH(int, delivered);
        QFETCH(qint64, announced);
        QFETCH(bool, accepted);
        // The same bytes are served once from a QBuffer and once from a temporary file.
        QByteArray bytes(delivered, 'x');
        QBuffer memory(&bytes);
        memory.open(QIODevice::ReadOnly);
        QTemporaryFile file;
        QVERIFY(file.open());
        // After the write the file position is at its end, just like the buffer after the seek
        // below.
        file.write(bytes);
        for (QIODevice *stream : {static_cast<QIODevice *>(&memory), static_cast<QIODevice *>(&file)}) {
            stream->seek(delivered);   // the rule rewinds first
            QList<qint64> progress;
            // The second member of the callback pair is a cancel check, left empty here so reading
            // always runs to the end.
            const auto data = readStreamedResult(stream, announced, {[&](qint64 n) { progress << n; }, {}});
            QCOMPARE(data.has_value(), accepted);
            if (accepted) {
                QCOMPARE(*data, bytes);
                // Progress comes once per 1024-byte block and is cumulative: 2048 bytes give 2
                // calls, the last one 2048; 10 bytes give 1 call.
                QCOMPARE(progress.size(), (delivered + 1023) / 1024);
                QCOMPARE(progress.last(), qint64(delivered));
            }
        }
    }

    void streamedResultCancelled()
    {
        QByteArray bytes(4096, 'x');
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        int blocks = 0;
        // The cancel check becomes true after the second block, so of 4096 bytes only two blocks
        // are read and no data is returned.
        const auto data = readStreamedResult(&stream, 4096, {[&](qint64) { ++blocks; }, [&] { return blocks == 2; }});
        QVERIFY(!data);
        QCOMPARE(blocks, 2);
    }
};

// Builds main without a GUI application, since nothing in these tests needs widgets.
QTEST_GUILESS_MAIN(WireCodec)
#include "test_wire_codec.moc"
