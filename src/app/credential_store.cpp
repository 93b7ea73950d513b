/*
 * Stores remembered passwords in the system keychain under one service name, keyed by user name.
 * Reads and writes run as asynchronous keychain jobs. Results come back through callbacks that are
 * connected to a context object, so they run on that object's thread. Tests can swap in another
 * store through a pointer, which credentialStore() consults on every call.
 */
#include "credential_store.h"

#include <QCoreApplication>
#include <QObject>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("morvatek");

class SystemCredentialStore final : public CredentialStore {
public:
    void readPassword(const QString &user, QObject *context, ReadDone done) override
    {
        // With an empty user name, done is never called.
        if (user.isEmpty())
            return;
        auto *job = new QKeychain::ReadPasswordJob(kService);   // deletes itself when finished
        job->setKey(user);
        // Connecting to context drops the callback if context is destroyed first. Any keychain
        // error is reported as empty text.
        QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job *j) {
            const auto *read = static_cast<QKeychain::ReadPasswordJob *>(j);
            done(read->error() == QKeychain::NoError ? read->textData() : QString());
        });
        job->start();
    }

    void writePassword(const QString &user, const QString &password, WriteFailed failed) override
    {
        if (user.isEmpty())
            return;
        auto *job = new QKeychain::WritePasswordJob(kService);
        job->setKey(user);
        job->setTextData(password);
        // With no failed callback set, nothing is connected and failures go unseen. Connecting to
        // qApp runs failed on the user-interface thread.
        if (failed) {
            QObject::connect(job, &QKeychain::Job::finished, qApp, [failed = std::move(failed)](QKeychain::Job *j) {
                if (j->error() != QKeychain::NoError)
                    failed();
            });
        }
        job->start();
    }
};

CredentialStore *&installed()
{
    // Returned by reference, so setCredentialStoreForTest writes through to the same pointer that
    // credentialStore() reads.
    static CredentialStore *store = nullptr;
    return store;
}

} // namespace

CredentialStore &credentialStore()
{
    static SystemCredentialStore system;
    CredentialStore *store = installed();
    return store ? *store : system;
}

void setCredentialStoreForTest(CredentialStore *store)
{
    installed() = store;
}
