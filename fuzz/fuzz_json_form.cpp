// The reader of the JSON object form: the first byte says whether the rest is CBOR (as on the
// wire) or JSON text.
#include "server/json_form.h"
#include "server/remote_error.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // As on the wire, only what parsed without error reaches the reader: Qt's parser can leave a
    // value that is unsafe to use behind a truncated string.
    QCborParserError error;
    const QCborValue value = data[0] & 1 ? QCborValue::fromJsonValue(QJsonDocument::fromJson(rest).object())
                                         : QCborValue::fromCbor(rest, &error);
    if (error.error != QCborError::NoError)
        return 0;
    try {
        fromJsonForm(value);
    } catch (const RemoteError &) {
    }
    return 0;
}
