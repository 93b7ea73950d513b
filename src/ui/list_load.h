#pragma once
#include <QElapsedTimer>
#include <functional>
#include <memory>

class MemTable;
class RemoteConnection;
class TServerMethods1Client;
class TSonucBilgisi;

// Where the time of one list load went, in nanoseconds (the stock search reports it; the
// end-to-end benchmark reads it).
struct LoadPhases {
    qint64 connectNs = 0;   // BaglantiKur
    qint64 callNs = 0;      // the remote call: request, server, reply and its decoding
    qint64 fillNs = 0;      // TabloyaAktar and FormatAyarla
};

// One list load on a worker, by the call frame of every list: check the connection without a
// message, create a proxy, call, take the result over into `into` with its float columns
// formatted, close the connection. Returns true when the check or anything after it failed.
using ListCall = std::function<MemTable *(TServerMethods1Client &proxy)>;
bool loadList(RemoteConnection &connection, const ListCall &call, MemTable &into, LoadPhases *phases = nullptr);


// A load whose call may fail and leave the list as it is: true only when the connection check
// failed, the one failure the tab reports.
using TabCall = std::function<void(TServerMethods1Client &proxy)>;
bool loadKeepingOnError(RemoteConnection &connection, const TabCall &call);
