#pragma once
#include "app/credential_store.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QObject>

// A credential store in memory. Reads answer later on the event loop, as the system store does.
class MemoryCredentialStore final : public CredentialStore {
public:
    QHash<QString, QString> passwords;
    bool unavailable = false;   // as a machine without a credential store

    void readPassword(const QString &user, QObject *context, ReadDone done) override
    {
        QMetaObject::invokeMethod(
            context, [done = std::move(done), password = passwords.value(user)] { done(password); },
            Qt::QueuedConnection);
    }
    void writePassword(const QString &user, const QString &password, WriteFailed failed) override
    {
        if (!unavailable)
            passwords.insert(user, password);
        else if (failed)
            QMetaObject::invokeMethod(qApp, std::move(failed), Qt::QueuedConnection);
    }
};

// Installs a store for one test and restores the system's afterwards.
class StoreScope {
public:
    explicit StoreScope(CredentialStore &store) { setCredentialStoreForTest(&store); }
    ~StoreScope() { setCredentialStoreForTest(nullptr); }
    StoreScope(const StoreScope &) = delete;
    StoreScope &operator=(const StoreScope &) = delete;
};
