/*
 * Encodes and decodes the CBOR payloads of the remote-call protocol: the opening hello, a client's
 * request, the server's reply, and an error map that can take the place of a hello or a reply.
 * Decoders use a streaming reader and check each slot's CBOR type, and each integer's range,
 * against the catalogue's MethodSpec. Any mismatch ends in a RemoteError raised through fail. On
 * the server side, object and array inputs are first walked on a second reader to charge an item
 * budget, before anything is built from them. Replies are split into head and tail, so a final
 * stream result can be sent, or cut out of the frame on decode, without copying its bytes.
 */
#include "wire_codec.h"
#include "remote_error.h"
#include "table/table_codec.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <limits>

namespace wire {

namespace {

// Every decoding failure in this file goes through here with the class ProtocolError. Because it
// is noreturn, callers such as readValue can end on it without a return.
[[noreturn]] void fail(const QString &what)
{
    throw RemoteError(QStringLiteral("Geçersiz ileti: %1").arg(what), QStringLiteral("ProtocolError"));
}

// An index below the parameter count names that parameter. Any higher index is labelled as the
// result. For example, slot 1 of a method with params {a, b} gives "name yöntemi, b (yuva 1)".
QString slotLabel(const MethodSpec &m, int slot)
{
    if (slot < int(m.params.size()))
        return QStringLiteral("%1 yöntemi, %2 (yuva %3)").arg(QLatin1String(m.name), QLatin1String(m.params[slot].name)).arg(slot);
    return QStringLiteral("%1 yöntemi, sonuç").arg(QLatin1String(m.name));
}

// Names a value in an error message; a slot's name is only put together when an error is raised.
class Where {
public:
    // Keeps only a pointer, so the MethodSpec must outlive this Where.
    Where(const MethodSpec &method, int slot) : m_method(&method), m_slot(slot) {}
    // Not explicit, so a QStringLiteral such as "anahtar" or "komut" can be passed wherever a
    // Where is expected.
    Where(QString text) : m_text(std::move(text)) {}
    QString text() const { return m_method ? slotLabel(*m_method, m_slot) : m_text; }

private:
    const MethodSpec *m_method = nullptr;
    int m_slot = 0;
    QString m_text;
};

// Uses the same indexing as slotLabel: the index params.size() yields the method's result kind.
Kind slotKind(const MethodSpec &m, int slot)
{
    return slot < int(m.params.size()) ? m.params[slot].kind : m.result;
}

// Reads a whole string (text or bytes), refusing a chunk larger than what is left in the frame.
template <typename Out>
bool readChunks(QCborStreamReader &r, qsizetype frameSize, Out &out)
{
    // Runs once per chunk. A definite-length string is a single chunk, while an indefinite one may
    // have many.
    for (;;) {
        const qsizetype chunk = r.currentStringChunkSize();
        // A negative size means the reader is not at a string or has hit an error.
        if (chunk < 0)
            return false;
        // Checked before resize, so a declared length beyond the frame never allocates. For
        // example, at offset 10 of a 100-byte frame, a head claiming 1 GB is refused here.
        if (chunk > frameSize - r.currentOffset())
            return false;
        const qsizetype at = out.size();
        out.resize(at + chunk);
        // Reads straight into the newly grown tail. The cast lets Out be any byte container whose
        // data() is not char.
        const auto res = r.readStringChunk(reinterpret_cast<char *>(out.data()) + at, chunk);
        if (res.status == QCborStreamReader::Error)
            return false;
        // An Ok status means more chunks follow, so the loop continues.
        if (res.status == QCborStreamReader::EndOfString)
            return true;
    }
}

QByteArray readBytes(QCborStreamReader &r, qsizetype frameSize, const Where &where)
{
    QByteArray out;
    if (!r.isByteArray() || !readChunks(r, frameSize, out))
        fail(QStringLiteral("%1: bayt dizisi bekleniyordu").arg(where.text()));
    return out;
}

QString readText(QCborStreamReader &r, qsizetype frameSize, const Where &where)
{
    QByteArray utf8;
    // A non-text item and an oversized or broken chunk both produce the same "metin bekleniyordu"
    // message.
    if (!r.isString() || !readChunks(r, frameSize, utf8))
        fail(QStringLiteral("%1: metin bekleniyordu").arg(where.text()));
    return QString::fromUtf8(utf8);
}

qint64 readInteger(QCborStreamReader &r, qint64 lo, qint64 hi, const Where &where)
{
    if (!r.isInteger())
        fail(QStringLiteral("%1: tamsayı bekleniyordu").arg(where.text()));
    const bool negative = r.isNegativeInteger();
    // The negative branch takes the magnitude of the CBOR negative integer, so -5 gives raw 5.
    const quint64 raw = negative ? quint64(r.toNegativeInteger()) : r.toUnsignedInteger();
    // A negative magnitude may reach 2^63, which is qint64's minimum, while a positive one stops
    // at 2^63 - 1.
    if ((negative && raw > quint64(std::numeric_limits<qint64>::max()) + 1)
        || (!negative && raw > quint64(std::numeric_limits<qint64>::max())))
        fail(QStringLiteral("%1: tamsayı aralık dışında").arg(where.text()));
    // For example, raw 5 negated as unsigned is 2^64 - 5, which becomes -5 as qint64.
    const qint64 v = negative ? qint64(-raw) : qint64(raw);   // -raw in unsigned wraps to the right value
    // The caller's range comes next. For example, 3000000000 in an Int32 slot fails here even
    // though it fits qint64.
    if (v < lo || v > hi)
        fail(QStringLiteral("%1: tamsayı aralık dışında").arg(where.text()));
    // The reader advances only after every check has passed.
    r.next();
    return v;
}

double readDouble(QCborStreamReader &r, const Where &where)
{
    double v = 0;
    if (r.isDouble())
        v = r.toDouble();
    else if (r.isFloat())
        v = double(r.toFloat());
    else if (r.isFloat16())
        v = double(r.toFloat16());
    else if (r.isInteger())
        return double(readInteger(r, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), where));
    else
        fail(QStringLiteral("%1: sayı bekleniyordu").arg(where.text()));
    // Only the floating-point branches reach this line. The integer branch returned earlier,
    // because readInteger advances the reader itself.
    r.next();
    return v;
}

// Walks the item at the reader without building it, spending one unit of `budget` per item.
bool spendItems(QCborStreamReader &r, qint64 &budget, int depth)
{
    // Every item costs one unit, containers and scalars alike. With budget 3, [1,2] spends all 3
    // and passes, while [1,2,3] needs 4 and fails on its last element.
    if (--budget < 0 || depth > kMaxNesting || r.lastError() != QCborError::NoError)
        return false;
    // next() also skips a whole string, whatever its chunking.
    if (!r.isContainer())
        return r.next();
    if (!r.enterContainer())
        return false;
    while (r.hasNext()) {
        if (!spendItems(r, budget, depth + 1))
            return false;
    }
    // A malformed or unterminated container fails here even when the budget held.
    return r.lastError() == QCborError::NoError && r.leaveContainer();
}

// Charges the object or array that starts at the reader's position to `budget` (when given),
// reading it from a second reader so that `r` stays where it is.
void chargeItems(const QCborStreamReader &r, QByteArrayView frame, qint64 *budget, const Where &where)
{
    // A null budget means no limit. decodeReply passes none, so only request inputs are charged.
    if (!budget)
        return;
    const qsizetype at = r.currentOffset();
    // The probe starts at r's offset and runs over the rest of the frame. The value is walked
    // twice, but nothing is built on the first pass.
    QCborStreamReader probe(frame.data() + at, frame.size() - at);
    if (!spendItems(probe, *budget, 0))
        fail(QStringLiteral("%1: değer çok büyük veya çok iç içe").arg(where.text()));
}

Value readValue(QCborStreamReader &r, Kind kind, QByteArrayView frame, const Where &where, qint64 *budget = nullptr)
{
    const qsizetype frameSize = frame.size();
    // The reader is past the last item or in error, so the slot has no value at all.
    if (r.lastError() != QCborError::NoError || !r.isValid())
        fail(QStringLiteral("%1: değer eksik").arg(where.text()));
    switch (kind) {
    case Kind::Text:
        return readText(r, frameSize, where);
    case Kind::Int32:
        return qint32(readInteger(r, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), where));
    case Kind::Int64:
        return readInteger(r, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), where);
    case Kind::Double:
        return readDouble(r, where);
    case Kind::Bool: {
        if (!r.isBool())
            fail(QStringLiteral("%1: mantıksal değer bekleniyordu").arg(where.text()));
        const bool b = r.toBool();
        r.next();
        return b;
    }
    case Kind::Table:
        // Tables are only ever results; decodeReply reads them straight from the frame.
        fail(QStringLiteral("%1: tablo burada beklenmiyor").arg(where.text()));
    case Kind::Stream:
        return readBytes(r, frameSize, where);
    // The array is charged before fromCbor builds it, then converted from CBOR to a QJsonArray.
    case Kind::JsonArray: {
        if (!r.isArray())
            fail(QStringLiteral("%1: JSON dizisi bekleniyordu").arg(where.text()));
        chargeItems(r, frame, budget, where);
        const QCborValue v = QCborValue::fromCbor(r);
        if (r.lastError() != QCborError::NoError)
            fail(QStringLiteral("%1: JSON dizisi okunamadı").arg(where.text()));
        return v.toArray().toJsonArray();
    }
    // A null is accepted in place of a map and is returned as a null QCborValue.
    case Kind::Object: {
        if (!r.isMap() && !r.isNull())
            fail(QStringLiteral("%1: nesne bekleniyordu").arg(where.text()));
        chargeItems(r, frame, budget, where);
        QCborValue v = QCborValue::fromCbor(r);
        if (r.lastError() != QCborError::NoError)
            fail(QStringLiteral("%1: nesne okunamadı").arg(where.text()));
        return v;
    }
    // These kinds carry no data, so the wire must hold a null, which decodes to monostate.
    case Kind::Callback:
    case Kind::None:
        if (!r.isNull())
            fail(QStringLiteral("%1: boş değer bekleniyordu").arg(where.text()));
        r.next();
        return std::monostate{};
    }
    // Reached only when kind matches none of the cases above. Every case returns or fails.
    fail(where.text());
}

void writeValue(QCborStreamWriter &w, Kind kind, const Value &v, const Where &where)
{
    // Raised when the Value does not hold the alternative that the slot's kind requires.
    const auto wrong = [&] {
        throw RemoteError(QStringLiteral("%1: %2 türünde değer verilmedi").arg(where.text(), QLatin1String(kindName(kind))),
                          QStringLiteral("ProtocolError"));
    };
    switch (kind) {
    case Kind::Text:
        if (auto p = std::get_if<QString>(&v)) return w.append(*p);
        break;
    case Kind::Int32:
        // Int32 values are widened for append. CBOR writes integers in their shortest form
        // regardless.
        if (auto p = std::get_if<qint32>(&v)) return w.append(qint64(*p));
        break;
    case Kind::Int64:
        if (auto p = std::get_if<qint64>(&v)) return w.append(*p);
        break;
    case Kind::Double:
        if (auto p = std::get_if<double>(&v)) return w.append(*p);
        break;
    case Kind::Bool:
        if (auto p = std::get_if<bool>(&v)) return w.append(*p);
        break;
    case Kind::Table:
        // A Table slot needs a non-null MemTable, which encodeTable writes in place.
        if (auto p = std::get_if<std::unique_ptr<MemTable>>(&v); p && *p) return encodeTable(w, **p);
        break;
    case Kind::Stream:
        if (auto p = std::get_if<QByteArray>(&v)) return w.append(*p);
        break;
    case Kind::JsonArray:
        if (auto p = std::get_if<QJsonArray>(&v)) return QCborArray::fromJsonArray(*p).toCborValue().toCbor(w);
        break;
    case Kind::Object:
        // Any other QCborValue type, such as an array or a string, falls through to wrong(). An
        // empty monostate is written as null.
        if (auto p = std::get_if<QCborValue>(&v); p && (p->isMap() || p->isNull())) return p->toCbor(w);
        if (std::holds_alternative<std::monostate>(v)) return w.appendNull();
        break;
    case Kind::Callback:
    case Kind::None:
        // Callback and None write a null whatever v holds.
        return w.appendNull();
    }
    wrong();
}

// The CBOR head of an item of `major` type (2 byte string, 3 text, 4 array, 5 map) with `length`.
QByteArray cborHead(int major, qint64 length)
{
    QByteArray h;
    // The major type fills the top three bits of the initial byte.
    const uchar type = uchar(major << 5);
    // The low five bits carry info, followed by `bytes` bytes of length, most significant first.
    const auto put = [&](uchar info, int bytes) {
        h.append(char(type | info));
        for (int i = bytes - 1; i >= 0; --i)
            h.append(char((quint64(length) >> (8 * i)) & 0xff));
    };
    // Lengths below 24 fit in the initial byte, so cborHead(5, 1) is 0xa1. Length 300 of a text
    // (major 3) takes put(25, 2), giving 0x79 0x01 0x2c.
    if (length < 24)
        h.append(char(type | length));
    else if (length <= 0xff)
        put(24, 1);
    else if (length <= 0xffff)
        put(25, 2);
    else if (length <= 0xffffffffLL)
        put(26, 4);
    else
        put(27, 8);
    return h;
}

// Enters the top-level map; returns whether it has an indefinite length (closed by a break byte).
bool enterMap(QCborStreamReader &r)
{
    if (!r.isMap())
        fail(QStringLiteral("CBOR eşlemi bekleniyordu"));
    // decodeReply needs this flag to know whether a break byte closes the map after a table.
    const bool indefinite = !r.isLengthKnown();
    r.enterContainer();
    return indefinite;
}

// Reads a map key (text) of a map that the caller has entered.
QString readKey(QCborStreamReader &r, qsizetype frameSize)
{
    return readText(r, frameSize, QStringLiteral("anahtar"));
}

RemoteError errorFromMap(const QCborValue &error)
{
    // A missing class defaults to "Error", and an empty or missing message is replaced by a
    // generic one.
    const QString cls = error[QLatin1String("class")].toString(QStringLiteral("Error"));
    const QString msg = error[QLatin1String("message")].toString();
    return RemoteError(msg.isEmpty() ? QStringLiteral("Sunucu bir hata bildirdi.") : msg, cls);
}

void expectEnd(QCborStreamReader &r)
{
    // Any item left in the current container is rejected. Callers invoke this once per level,
    // first for slots and then for the top map.
    if (r.hasNext())
        fail(QStringLiteral("fazladan değer"));
    if (!r.leaveContainer() || r.lastError() != QCborError::NoError)
        fail(QStringLiteral("ileti bozuk"));
}

// A frame holds one value and nothing after it.
void expectFrameEnd(const QCborStreamReader &r, qsizetype frameSize)
{
    // Bytes left after the top-level map fail the frame, and the message reports their count.
    if (r.currentOffset() != frameSize)
        fail(QStringLiteral("değerden sonra %1 bayt fazladan").arg(frameSize - r.currentOffset()));
}

} // namespace

QByteArray encodeHello(const Hello &hello)
{
    const auto text = [](QCborStreamWriter &w, const char *key, const QString &value) {
        w.append(QLatin1String(key));
        w.append(value);
    };
    // An identity counts as present when any one of its four fields is set.
    const bool withIdentity = !hello.identity.isEmpty();
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(1);
    w.append(QLatin1String("hello"));
    // A definite length is counted up front and must match the appends below. With server and
    // session set and no identity, it is 5.
    w.startMap(3 + !hello.server.isEmpty() + !hello.session.isEmpty() + !hello.refusal.isEmpty() + withIdentity);
    text(w, "protocol", hello.protocol);
    w.append(QLatin1String("version"));
    w.append(qint64(hello.version));
    text(w, "path", hello.path);
    if (!hello.server.isEmpty())
        text(w, "server", hello.server);
    if (!hello.session.isEmpty())
        text(w, "session", hello.session);
    if (!hello.refusal.isEmpty())
        text(w, "refusal", hello.refusal);
    if (withIdentity) {
        w.append(QLatin1String("identity"));
        // Always three pairs: computer, user, and either token or password.
        w.startMap(3);
        text(w, "computer", hello.identity.computerId);
        text(w, "user", hello.identity.userName);
        // A session's hello never carries the password beside its token.
        if (!hello.identity.token.isEmpty())
            text(w, "token", hello.identity.token);
        else
            text(w, "password", hello.identity.password);
        w.endMap();
    }
    w.endMap();
    w.endMap();
    return out;
}

namespace {

// A text value into `out`; false for a value of another type, which is left where it is.
bool readTextInto(QCborStreamReader &r, qsizetype frameSize, QString &out)
{
    QByteArray utf8;
    if (!r.isString() || !readChunks(r, frameSize, utf8))
        return false;
    out = QString::fromUtf8(utf8);
    return true;
}

// Reads the map at the reader, calling `field(key)` with the reader at each text key's value: true
// when it took the value, false to have it skipped. Other keys and their values are skipped too.
template <typename Field> bool readMap(QCborStreamReader &r, qsizetype frameSize, Field field)
{
    if (!r.isMap() || !r.enterContainer())
        return false;
    QString key;
    while (r.hasNext() && r.lastError() == QCborError::NoError) {
        const bool named = readTextInto(r, frameSize, key);
        if (!named && !r.next())   // the key that is not text
            return false;
        // A field that returned true must have consumed its value itself, since only rejected
        // values are skipped here.
        if ((!named || !field(key)) && !r.next())
            return false;
    }
    // The loop stops at a reader error, and that error is reported here instead of by the loop.
    return r.lastError() == QCborError::NoError && r.leaveContainer();
}

} // namespace

// Read as a stream, on every connection's hot path: unknown keys are skipped and a field of another
// type is read as empty; an error map in the hello's place is thrown as that error.
Hello decodeHello(const QByteArray &payload)
{
    QCborStreamReader r(payload);
    Hello h;
    // The struct's defaults are cleared so that a hello missing protocol, path or version reads as
    // empty or -1, instead of seeming to match this side's values.
    h.protocol.clear();
    h.path.clear();
    h.version = -1;
    const auto identity = [&](const QString &key) {
        // A key outside these four gives nullptr, so readMap skips its value.
        QString *into = key == QLatin1String("computer") ? &h.identity.computerId
                        : key == QLatin1String("user")   ? &h.identity.userName
                        : key == QLatin1String("password") ? &h.identity.password
                        : key == QLatin1String("token")  ? &h.identity.token
                                                         : nullptr;
        return into && readTextInto(r, payload.size(), *into);
    };
    const auto body = [&](const QString &key) {
        if (key == QLatin1String("version")) {
            // The item is read whole, whatever its type. A non-integer version becomes -1.
            h.version = int(QCborValue::fromCbor(r).toInteger(-1));
            return true;
        }
        if (key == QLatin1String("identity")) {
            // A non-map identity is left for readMap to skip, so the identity stays empty.
            if (!r.isMap())
                return false;
            readMap(r, payload.size(), identity);   // a broken map shows as the reader's error
            return true;
        }
        QString *into = key == QLatin1String("protocol") ? &h.protocol
                        : key == QLatin1String("path")   ? &h.path
                        : key == QLatin1String("server") ? &h.server
                        : key == QLatin1String("session") ? &h.session
                        : key == QLatin1String("refusal") ? &h.refusal
                                                          : nullptr;
        return into && readTextInto(r, payload.size(), *into);
    };
    bool hello = false;
    QCborValue error;
    // An "error" entry is read whole, and a "hello" entry must be a map. Anything else, including
    // a non-map hello, is skipped.
    const bool read = readMap(r, payload.size(), [&](const QString &key) {
        if (key == QLatin1String("error")) {
            error = QCborValue::fromCbor(r);
            return true;
        }
        if (key != QLatin1String("hello") || !r.isMap())
            return false;
        hello = readMap(r, payload.size(), body);
        return true;
    });
    // Checks that the reader reached the end without error.
    if (!read || r.lastError() != QCborError::NoError)
        fail(QStringLiteral("açılış iletisi çözülemedi"));
    expectFrameEnd(r, payload.size());
    // The error is thrown only after the frame has been fully checked. It wins even if a hello is
    // also present, and a non-map error is ignored.
    if (error.isMap())
        throw errorFromMap(error);
    if (!hello)
        fail(QStringLiteral("açılış iletisi bekleniyordu"));
    return h;
}

QByteArray encodeRequest(const MethodSpec &method, const Values &inputs)
{
    // inputs counts only the parameters whose out is false. No result slot is ever sent.
    if (int(inputs.size()) != method.inputCount())
        throw RemoteError(QStringLiteral("%1: %2 giriş değeri bekleniyordu").arg(QLatin1String(method.name)).arg(method.inputCount()));
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(2);
    w.append(QLatin1String("cmd"));
    w.append(method.commandText());
    w.append(QLatin1String("slots"));
    w.startArray(inputs.size());
    std::size_t next = 0;
    // next++ pairs inputs with input parameters in declaration order. With params (a in, b out, c
    // in), inputs are {a, c}.
    for (std::size_t i = 0; i < method.params.size(); ++i)
        if (!method.params[i].out)
            writeValue(w, method.params[i].kind, inputs[next++], Where(method, int(i)));
    w.endArray();
    w.endMap();
    return out;
}

// payload is taken by value so that a stream result can be cut out of it afterwards.
Values decodeReply(const MethodSpec &method, QByteArray payload)
{
    Values out;
    // A streamStart of -1 means no stream was located in the frame.
    qsizetype streamStart = -1, streamLength = 0;
    {
        QCborStreamReader r(payload);
        const bool mapIndefinite = enterMap(r);
        const qsizetype size = payload.size();
        if (!r.hasNext())
            fail(QStringLiteral("boş yanıt"));
        const QString key = readKey(r, size);
        // An error map must be the only entry, with the frame ending right after it.
        if (key == QLatin1String("error")) {
            if (!r.isMap())
                fail(QStringLiteral("hata iletisi bozuk"));
            const QCborValue error = QCborValue::fromCbor(r);
            expectEnd(r);
            expectFrameEnd(r, size);
            throw errorFromMap(error);
        }
        if (key != QLatin1String("slots") || !r.isArray())
            fail(QStringLiteral("yanıtta yuvalar yok"));
        const bool slotsIndefinite = !r.isLengthKnown();
        // An indefinite slots array is counted instead by the loop and by expectEnd.
        if (!slotsIndefinite && r.length() != quint64(method.outputCount()))
            fail(QStringLiteral("%1: yanıt yuva sayısı yanlış (%2, beklenen %3)")
                     .arg(QLatin1String(method.name))
                     .arg(r.length())
                     .arg(method.outputCount()));
        r.enterContainer();
        // The slots run through every parameter plus one result slot when the method has a result.
        // Input parameters are skipped.
        const int total = int(method.params.size()) + (method.result == Kind::None ? 0 : 1);
        for (int slot = 0; slot < total; ++slot) {
            if (slot < int(method.params.size()) && !method.params[slot].out)
                continue;
            if (!r.hasNext())
                fail(QStringLiteral("%1: yanıtta eksik yuva").arg(slotLabel(method, slot)));
            const Kind kind = slotKind(method, slot);
            if (kind == Kind::Table) {
                // Tables are results, so the last item: decode them straight from the frame's bytes
                // and check that only the closing of the two containers follows.
                auto table = std::make_unique<MemTable>();
                // decodeTable advances pos past the table.
                qsizetype pos = r.currentOffset();
                QString error;
                if (!decodeTable(QByteArrayView(payload), pos, *table, &error))
                    fail(QStringLiteral("%1: tablo okunamadı (%2)").arg(slotLabel(method, slot), error));
                // Only break bytes for the indefinite containers may follow. Both indefinite
                // leaves 2 bytes, both 0xff; both definite leaves none. r still sits before the
                // table, so expectEnd is not used.
                const qsizetype closing = (slotsIndefinite ? 1 : 0) + (mapIndefinite ? 1 : 0);
                if (size - pos != closing || QByteArrayView(payload).sliced(pos).count('\xff') != closing)
                    fail(QStringLiteral("fazladan değer"));
                out.emplace_back(std::move(table));
                return out;
            }
            // An indefinite, chunked stream goes through readValue instead, and is copied chunk by
            // chunk.
            if (kind == Kind::Stream && r.isByteArray() && r.isLengthKnown()) {
                // A whole stream in one piece: remember where it lies and take it out of the
                // frame afterwards instead of copying (streams are results, so they come last).
                streamLength = qsizetype(r.length());
                // The length is checked against the remaining bytes before next() skips over them.
                if (streamLength > size - r.currentOffset() || !r.next())
                    fail(QStringLiteral("%1: akış eksik").arg(slotLabel(method, slot)));
                // After next(), the offset is the string's end, so subtracting the length gives
                // its first byte.
                streamStart = r.currentOffset() - streamLength;
                out.emplace_back(QByteArray());
                continue;
            }
            out.push_back(readValue(r, kind, payload, Where(method, slot)));
        }
        // Closes the slots array first, then the top map.
        expectEnd(r);
        expectEnd(r);
        expectFrameEnd(r, size);
    }
    // Runs after the reader's scope has ended, so the reader is gone before payload is changed.
    if (streamStart >= 0) {
        payload.remove(0, streamStart);   // moves the start in place: no copy of the stream
        // For example, with start 8 and length 30 in a 40-byte payload, remove leaves 32 bytes and
        // truncate drops the trailing 2.
        payload.truncate(streamLength);
        out.back() = std::move(payload);
    }
    return out;
}

Request decodeRequest(const QByteArray &payload, qint64 itemBudget)
{
    QCborStreamReader r(payload);
    enterMap(r);
    const qsizetype size = payload.size();
    Request req;
    // Keys are positional: "cmd" first, then "slots", and the two expectEnd calls allow no third
    // key.
    if (!r.hasNext() || readKey(r, size) != QLatin1String("cmd"))
        fail(QStringLiteral("komut adı yok"));
    const QString cmd = readText(r, size, QStringLiteral("komut"));
    // The prefix is checked before the lookup. A long unknown name is cut to 120 characters, and
    // the class UnknownMethod separates this case from malformed frames.
    if (!cmd.startsWith(QLatin1String(kCommandPrefix)) || !(req.method = findMethod(cmd)))
        throw RemoteError(QStringLiteral("Bilinmeyen yöntem: %1").arg(cmd.left(120)), QStringLiteral("UnknownMethod"));
    if (!r.hasNext() || readKey(r, size) != QLatin1String("slots") || !r.isArray())
        fail(QStringLiteral("yuvalar yok"));
    const MethodSpec &m = *req.method;
    // An indefinite-length array is counted by the loop and by expectEnd instead.
    if (r.isLengthKnown() && r.length() != quint64(m.inputCount()))
        fail(QStringLiteral("%1: giriş sayısı yanlış (%2, beklenen %3)").arg(QLatin1String(m.name)).arg(r.length()).arg(m.inputCount()));
    r.enterContainer();
    for (int slot = 0; slot < int(m.params.size()); ++slot) {
        if (m.params[slot].out) {
            // Out parameters get empty placeholders, so values stays indexed by slot for the
            // server.
            req.values.emplace_back();
            continue;
        }
        if (!r.hasNext())
            fail(QStringLiteral("%1: eksik giriş").arg(slotLabel(m, slot)));
        // itemBudget is passed by pointer, so units spent by one input are gone for the next ones.
        req.values.push_back(readValue(r, m.params[slot].kind, payload, Where(m, slot), &itemBudget));
    }
    if (m.result != Kind::None)
        req.values.emplace_back();
    expectEnd(r);
    expectEnd(r);
    expectFrameEnd(r, size);
    return req;
}

EncodedReply encodeReply(const MethodSpec &method, const Values &values)
{
    // {"slots": [outputs...]} with the heads written by hand, so that a stream result can end the
    // head with its own byte-string head and travel as the untouched tail.
    EncodedReply reply;
    // The array head announces outputCount items. The items written below must add up to that
    // count, with the stream head taking the place of the last one.
    reply.head = cborHead(5, 1) + cborHead(3, 5) + QByteArray("slots") + cborHead(4, method.outputCount());
    QByteArray items;
    QCborStreamWriter w(&items);
    // values is indexed by slot, as in Request, so input slots are skipped.
    for (int slot = 0; slot < int(values.size()); ++slot) {
        if (slot < int(method.params.size()) && !method.params[slot].out)
            continue;
        const Kind kind = slotKind(method, slot);
        const QByteArray *stream = std::get_if<QByteArray>(&values[slot]);
        // The shortcut applies only to the final slot. A 1000-byte stream ends the head with 0x59
        // 0x03 0xe8 and travels as the tail.
        if (kind == Kind::Stream && stream && slot == int(values.size()) - 1) {
            reply.head += items + cborHead(2, stream->size());
            reply.tail = *stream;
            return reply;
        }
        writeValue(w, kind, values[slot], Where(method, slot));
    }
    reply.head += items;
    return reply;
}

EncodedReply encodeStreamedReply(const MethodSpec &method, const Values &values, qint64 streamLength)
{
    // The result slot must hold an empty QByteArray, so encodeReply ends the head with 0x40, an
    // empty byte-string head, and leaves the tail empty.
    EncodedReply reply = encodeReply(method, values);
    const QByteArray emptyStream = cborHead(2, 0);
    if (!reply.tail.isEmpty() || !reply.head.endsWith(emptyStream) || method.result != Kind::Stream)
        throw RemoteError(QStringLiteral("Akış sonucu bu yönteme uymuyor."), QStringLiteral("ServerError"));
    reply.head.chop(emptyStream.size());
    // The empty head is swapped for the real length, so 70000 bytes gives 0x5a 0x00 0x01 0x11
    // 0x70.
    reply.head += cborHead(2, streamLength);
    return reply;
}

QByteArray encodeError(const QString &errorClass, const QString &message)
{
    // Produces the {"error": {class, message}} shape that errorFromMap reads in decodeReply and
    // decodeHello.
    QCborMap error;
    error.insert(QLatin1String("class"), errorClass);
    error.insert(QLatin1String("message"), message);
    QCborMap top;
    top.insert(QLatin1String("error"), error);
    return top.toCborValue().toCbor();
}

} // namespace wire
