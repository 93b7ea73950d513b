// A balancer's PROXY header, as the server reads it before a connection's first frame.
#include "proxy_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const proxyproto::Header h = proxyproto::parse(bytes);
    // A complete header never claims more bytes than it was given, nor more than the bound.
    if (h.status == proxyproto::Header::Status::Complete
        && (h.length <= 0 || h.length > bytes.size() || h.length > proxyproto::kMaxHeaderBytes))
        __builtin_trap();
    return 0;
}
