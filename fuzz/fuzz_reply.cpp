// The client's decoding of a reply: the first byte picks the method, the rest is the frame.
#include "server/remote_error.h"
#include "server/wire_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto &methods = wire::catalogue();
    const wire::MethodSpec &method = methods[data[0] % methods.size()];
    try {
        wire::decodeReply(method, QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    } catch (const RemoteError &) {
    }
    return 0;
}
