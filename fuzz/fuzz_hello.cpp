// The hello, as either side reads it.
#include "server/remote_error.h"
#include "server/wire_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        wire::decodeHello(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const RemoteError &) {
    }
    return 0;
}
