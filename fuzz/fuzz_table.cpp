// The client's table decoder; a decoded table must also survive being encoded again.
#include "table/table_codec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemTable table;
    QString error;
    if (!decodeTable(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), table, &error))
        return 0;
    QByteArray again;
    QCborStreamWriter w(&again);
    encodeTable(w, table);
    MemTable copy;
    if (!decodeTable(again, copy, &error) || copy.rowCount() != table.rowCount()
        || copy.columnCount() != table.columnCount())
        std::abort();
    return 0;
}
