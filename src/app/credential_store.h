#pragma once
#include <QString>

#include <functional>

class QObject;

// Where remembered passwords live: the operating system's credential store, one entry per user
// name. Never a file in the clear. Where no store is available the password is simply not
// remembered: reads give empty text and writes are dropped, without a message.
class CredentialStore {
public:
    using ReadDone = std::function<void(const QString &password)>;

    virtual ~CredentialStore() = default;
    // Asks for the password of `user`; `done` runs later on `context`'s thread with the password,
    // or with empty text when there is none. It does not run once `context` is gone.
    virtual void readPassword(const QString &user, QObject *context, ReadDone done) = 0;
    // Stores (replaces) the password of `user` in the background.
    virtual void writePassword(const QString &user, const QString &password) = 0;
};

// The store of this run: the system's, unless a test installed another.
CredentialStore &credentialStore();
// nullptr restores the system's store. The caller keeps ownership.
void setCredentialStoreForTest(CredentialStore *store);
