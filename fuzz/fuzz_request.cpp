// The server's decoding of a request frame, with its item budget.
#include "server/remote_error.h"
#include "server/wire_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        wire::decodeRequest(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const RemoteError &) {
    }
    return 0;
}
