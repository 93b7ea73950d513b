#pragma once
#include "login/login_record.h"
#include "login/message_dialog.h"
#include "server/baglanti_kur.h"
#include "server/server_methods.h"

#include <functional>
#include <memory>
#include <optional>

// One operation of the calling pattern: the connection check (with or without its message), a
// fresh proxy, the call, close; a server that was too busy to take the connection is tried again
// like a failed connection check. Any failure counts as a failed call and is handed to `onError`
// (nothing when it is empty); whatever the call had not done yet stays undone. Safe on a worker:
// no exception leaves it.
template <typename Call>
bool callRemote(RemoteConnection &connection, bool checkWithMessage, Call &&call,
                const std::function<void(const QString &message)> &onError = {})
{
    std::optional<QString> failure;
    for (int attempt = 1;; ++attempt) {
        if (!BaglantiKur(connection, checkWithMessage))
            return false;
        failure.reset();
        try {
            TServerMethods1Client proxy(connection);
            call(proxy);
        } catch (const RemoteError &error) {
            failure = error.message();
            // A full server turns the hello away before the request behind it runs: another
            // attempt, as for a connection that could not be opened.
            if (error.errorClass() == QLatin1String("ServerBusy") && attempt < kBaglantiKurAttempts) {
                connection.close();
                pauseBeforeRetry();
                continue;
            }
        } catch (const std::exception &) {
            failure = QStringLiteral("Beklenmeyen bir hata oluştu.");
        }
        break;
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
