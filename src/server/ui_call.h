#pragma once
#include "login/login_record.h"
#include "login/message_dialog.h"
#include "server/baglanti_kur.h"
#include "server/server_methods.h"

#include <memory>

// A remote call made on the user-interface thread: check the connection (its message
// on failure), call through a fresh proxy, close. A remote error is shown as it stands and counts
// as a failed call; whatever the call had not done yet stays undone.
template <typename Call>
bool callServer(RemoteConnection &connection, Call &&call)
{
    if (!BaglantiKur(connection, true))
        return false;
    try {
        TServerMethods1Client proxy(connection);
        call(proxy);
    } catch (const RemoteError &error) {
        connection.close();
        showNotice(error.message(), MessageKind::Error);
        return false;
    }
    connection.close();
    return true;
}

