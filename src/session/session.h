#pragma once
#include "login/login_record.h"
#include "server/connection.h"

#include <QtGlobal>

// What every screen shares for the whole run: the connection, the live login record and the
// exchange rates. The main window owns the one instance and hands it to each screen by reference;
// screens never see the main window itself.
class Session {
public:
    Session() = default;
    Q_DISABLE_COPY_MOVE(Session)

    // Used on the user-interface thread only; background work takes a clone() of it.
    RemoteConnection bagc;
    // The live login record; remote calls take copyOfRecord(sbilgi).
    TSonucBilgisi sbilgi;
    // Written only on the user-interface thread (the start-up steps hand their results over).
    double _USDKUR = 1.0;
    double _EURKUR = 1.0;
};
