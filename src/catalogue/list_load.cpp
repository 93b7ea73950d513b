/*
 * Runs one remote list call and copies the table it returns into `into`, timing the connect, call
 * and fill phases. It returns true when the connection, the call or the copy failed, and false on
 * success.
 */
#include "catalogue/list_load.h"

#include "server/baglanti_kur.h"
#include "server/server_methods.h"
#include "server/table_transfer.h"

bool loadList(RemoteConnection &connection, const ListCall &call, MemTable &into, LoadPhases *phases)
{
    LoadPhases local;
    // Without a caller's phases, the timings go to a local and are dropped.
    LoadPhases &p = phases ? *phases : local;
    QElapsedTimer timer;
    timer.start();
    if (!BaglantiKur(connection, false))
        return true;
    p.connectNs = timer.nsecsElapsed();
    bool hata = false;
    try {
        TServerMethods1Client proxy(connection);
        timer.restart();
        MemTable *result = call(proxy);
        p.callNs = timer.nsecsElapsed();
        if (!result)
            throw RemoteError(QStringLiteral("Boş sonuç"));
        timer.restart();
        TabloyaAktar(*result, into);
        FormatAyarla(into);
        p.fillNs = timer.nsecsElapsed();
    } catch (const std::exception &) {
        hata = true;
    }
    connection.close();
    return hata;
}


