#pragma once
#include <QString>

#include <functional>

class QObject;

// Where remembered passwords live: the operating system's credential store, one entry per user
// name. Never a file in the clear. Where no store is available the password is not remembered:
// reads give empty text, and a write runs its `failed` callback so the user can be told.
class CredentialStore {
public:
    using ReadDone = std::function<void(const QString &password)>;
    using WriteFailed = std::function<void()>;

    virtual ~CredentialStore() = default;
    // Asks for the password of `user`; `done` runs later on `context`'s thread with the password,
    // or with empty text when there is none. It does not run once `context` is gone.
    virtual void readPassword(const QString &user, QObject *context, ReadDone done) = 0;
    // Stores (replaces) the password of `user` in the background; `failed` (when set) runs later on
    // the user-interface thread if the store could not take it.
    virtual void writePassword(const QString &user, const QString &password, WriteFailed failed) = 0;
};

// The store of this run: the system's, unless a test installed another.
CredentialStore &credentialStore();
// nullptr restores the system's store. The caller keeps ownership.
void setCredentialStoreForTest(CredentialStore *store);
