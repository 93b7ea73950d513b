/*
 * Runs a list load through callRemote and times its three phases into the caller's LoadPhases, or
 * into a local one when none is given. loadKeepingOnError reports a failure only when the call's
 * own error handler never ran.
 */
#include "ui/list_load.h"

#include "server/remote_call.h"
#include "table/table_transfer.h"

bool loadList(RemoteConnection &connection, const ListCall &call, MemTable &into, LoadPhases *phases)
{
    LoadPhases local;
    // With no phases pointer, the timings go into a local that is thrown away, so the lambda can
    // always write through p.
    LoadPhases &p = phases ? *phases : local;
    QElapsedTimer timer;
    timer.start();
    // The connection check's time is what passes before the call starts.
    const bool done = callRemote(connection, false, [&](TServerMethods1Client &proxy) {
        p.connectNs = timer.nsecsElapsed();
        timer.restart();
        MemTable *result = call(proxy);
        p.callNs = timer.nsecsElapsed();
        // Throwing here skips the copy into `into`, so a null result never touches the target
        // table.
        if (!result)
            throw RemoteError(QStringLiteral("Boş sonuç"));
        timer.restart();
        TabloyaAktar(*result, into);
        FormatAyarla(into);
        p.fillNs = timer.nsecsElapsed();
    });
    // The result is inverted, so true means the load did not finish.
    return !done;
}



bool loadKeepingOnError(RemoteConnection &connection, const TabCall &call)
{
    bool callFailed = false;
    const bool done = callRemote(connection, false, call, [&](const QString &) { callFailed = true; });
    // True only when callRemote returned false without the error handler having run; an error
    // reported through the handler gives false, which leaves the list as it was.
    return !done && !callFailed;
}
