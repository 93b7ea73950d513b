#pragma once
#include "login/login_record.h"
#include "login/message_dialog.h"
#include "server/baglanti_kur.h"
#include "server/server_methods.h"

#include <functional>
#include <memory>
#include <optional>

// One operation of the calling pattern: the connection check (with or without its message), a
// fresh proxy, the call, close. Any failure counts as a failed call and is handed to `onError`
// (nothing when it is empty); whatever the call had not done yet stays undone. Safe on a worker:
// no exception leaves it.
template <typename Call>
bool callRemote(RemoteConnection &connection, bool checkWithMessage, Call &&call,
                const std::function<void(const QString &message)> &onError = {})
{
    if (!BaglantiKur(connection, checkWithMessage))
        return false;
    std::optional<QString> failure;
    try {
        TServerMethods1Client proxy(connection);
        call(proxy);
    } catch (const RemoteError &error) {
        failure = error.message();
    } catch (const std::exception &) {
        failure = QStringLiteral("Beklenmeyen bir hata oluştu.");
    }
    connection.close();
    if (!failure)
        return true;
    if (onError)
        onError(*failure);
    return false;
}

// The same on the user-interface thread: the connection message when the check fails, and a
// refusal from the server shown as it stands.
template <typename Call>
bool callServer(RemoteConnection &connection, Call &&call)
{
    return callRemote(connection, true, std::forward<Call>(call),
                      [](const QString &message) { showNotice(message, MessageKind::Error); });
}
