/*
 * Reopens the remote connection: it closes the connection, then tries openForCall up to
 * kBaglantiKurAttempts times with a pause after each failure, and can tell the user when every
 * attempt failed. Tests can swap the pause function.
 */
#include "baglanti_kur.h"
#include "connection.h"
#include "login/message_dialog.h"

#include <QThread>

namespace {

RetryPause &retryPause()
{
    // A function-local static, built once on first use; by default it sleeps the calling thread.
    static RetryPause pause = [](int ms) { QThread::msleep(ulong(ms)); };
    return pause;
}

} // namespace

void setRetryPauseForTest(RetryPause pause)
{
    // An empty function puts back the default sleep.
    retryPause() = pause ? std::move(pause) : RetryPause([](int ms) { QThread::msleep(ulong(ms)); });
}

void pauseBeforeRetry()
{
    retryPause()(kBaglantiKurPauseMs);
}

bool BaglantiKur(RemoteConnection &connection, bool withMessage)
{
    // Closed first, so even a connection that is already open starts over from a closed state.
    connection.close();
    for (int failures = 0; failures < kBaglantiKurAttempts; ++failures) {
        if (connection.openForCall())
            return true;
        connection.close();
        // The pause also follows the last failed attempt, before giving up.
        pauseBeforeRetry();
    }
    if (withMessage)
        MesajVer(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"), 1, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}
