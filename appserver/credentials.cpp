#include "credentials.h"

#include "database.h"
#include "server/remote_error.h"

#include <QFile>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSet>
#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr char kSealVersion = 1;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

[[noreturn]] void keyFailure(const QString &path, const QString &why)
{
    throw RemoteError(QStringLiteral("server key ") % path % QStringLiteral(": ") % why,
                      QStringLiteral("DatabaseError"));
}

QByteArray loadOrCreateKey(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> keys;
    const QMutexLocker lock(&mutex);
    if (const auto it = keys.constFind(path); it != keys.constEnd())
        return *it;

    QFile file(path);
    // NewOnly: of two processes starting at once, one creates the key and the other reads it.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QByteArray key = randomBytes(kKeyBytes);
        if (file.write(key) != kKeyBytes || !file.flush())
            keyFailure(path, file.errorString());
        file.close();
    }
    if (!file.open(QIODevice::ReadOnly))
        keyFailure(path, file.errorString());
    const QByteArray key = file.readAll();
    if (key.size() != kKeyBytes)
        keyFailure(path, QStringLiteral("wrong size"));
    keys.insert(path, key);
    return key;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *bytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

// Remembers callers already proven during this run: a full PBKDF2 on every connection's hello
// would cap the server at a few dozen connections per second. Entries are MACs under a key that
// exists only in this process, and include the stored hash, so a changed password drops out.
class VerifiedCallers {
public:
    QByteArray entry(qint64 userId, const wire::Identity &caller, const QByteArray &storedHash) const
    {
        QMessageAuthenticationCode mac(QCryptographicHash::Sha256, m_key);
        mac.addData(QByteArray::number(userId) + '\0' + caller.computerId.toUtf8() + '\0'
                    + caller.userName.toUtf8() + '\0' + caller.password.toUtf8() + '\0' + storedHash);
        return mac.result();
    }
    bool contains(const QByteArray &entry)
    {
        const QMutexLocker lock(&m_mutex);
        return m_entries.contains(entry);
    }
    void insert(const QByteArray &entry)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_entries.size() >= 10000)
            m_entries.clear();
        m_entries.insert(entry);
    }

private:
    const QByteArray m_key = randomBytes(kKeyBytes);
    QMutex m_mutex;
    QSet<QByteArray> m_entries;
};

VerifiedCallers &verifiedCallers()
{
    static VerifiedCallers cache;
    return cache;
}

} // namespace

PasswordHash hashPassword(const QString &password, int iterations)
{
    PasswordHash result;
    result.salt = randomBytes(16);
    result.iterations = iterations;
    result.hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                     result.salt, iterations, 32);
    return result;
}

bool passwordMatches(const QString &password, const PasswordHash &stored)
{
    if (stored.iterations <= 0 || stored.hash.isEmpty())
        return false;
    const QByteArray derived = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), stored.salt, stored.iterations, stored.hash.size());
    return derived.size() == stored.hash.size()
        && CRYPTO_memcmp(derived.constData(), stored.hash.constData(), size_t(derived.size())) == 0;
}

SecretBox SecretBox::forDatabase(const QSqlDatabase &db)
{
    return SecretBox(loadOrCreateKey(db.databaseName() + QStringLiteral(".key")));
}

QByteArray SecretBox::seal(const QString &plain, const QByteArray &context) const
{
    const QByteArray text = plain.toUtf8();
    const QByteArray nonce = randomBytes(kNonceBytes);
    QByteArray cipher(text.size() + kTagBytes, Qt::Uninitialized);
    const CipherContext ctx = newContext();
    int len = 0;
    int tail = 0;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(m_key), bytes(nonce))
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(context), int(context.size()))
        && EVP_EncryptUpdate(ctx.get(), bytes(cipher), &len, bytes(text), int(text.size()))
        && EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + len, &tail)
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes(cipher) + text.size());
    if (!ok)
        throw RemoteError(QStringLiteral("sealing failed"), QStringLiteral("DatabaseError"));
    return kSealVersion + nonce + cipher;
}

std::optional<QString> SecretBox::open(const QByteArray &sealed, const QByteArray &context) const
{
    if (sealed.size() < 1 + kNonceBytes + kTagBytes || sealed.at(0) != kSealVersion)
        return std::nullopt;
    const QByteArray nonce = sealed.mid(1, kNonceBytes);
    const QByteArray cipher = sealed.mid(1 + kNonceBytes, sealed.size() - 1 - kNonceBytes - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray text(cipher.size(), Qt::Uninitialized);
    const CipherContext ctx = newContext();
    int len = 0;
    int tail = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(m_key), bytes(nonce))
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(context), int(context.size()))
        && EVP_DecryptUpdate(ctx.get(), bytes(text), &len, bytes(cipher), int(cipher.size()))
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag))
        && EVP_DecryptFinal_ex(ctx.get(), bytes(text) + len, &tail) > 0;
    if (!ok)
        return std::nullopt;
    return QString::fromUtf8(text);
}

void setUserPassword(QSqlDatabase &db, qint64 userId, const QString &password)
{
    const PasswordHash h = hashPassword(password);
    const QByteArray sealed = SecretBox::forDatabase(db).seal(password, QByteArray::number(userId));
    runQuery(db,
             QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ?,"
                            " password_sealed = ? WHERE id = ?"),
             {h.salt, h.hash, h.iterations, sealed, userId});
}

QString loginPassword(QSqlDatabase &db, qint64 userId, const QByteArray &sealed)
{
    return SecretBox::forDatabase(db).open(sealed, QByteArray::number(userId)).value_or(QString());
}

std::optional<Caller> provenCaller(QSqlDatabase &db, const wire::Identity &identity)
{
    if (identity.computerId.isEmpty() || identity.userName.isEmpty())
        return std::nullopt;
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT u.id, u.login_name, u.active, u.password_salt, u.password_hash,"
                                          " u.password_iterations, u.user_type, u.customer_id, u.salesperson_id"
                                          " FROM workstations w JOIN users u ON u.id = w.user_id WHERE w.computer_id = ?"),
                           {identity.computerId});
    if (!q.next() || q.value(1).toString() != identity.userName || q.value(2).toInt() != 1)
        return std::nullopt;
    const qint64 userId = q.value(0).toLongLong();
    const PasswordHash stored{q.value(3).toByteArray(), q.value(4).toByteArray(), q.value(5).toInt()};
    VerifiedCallers &cache = verifiedCallers();
    const QByteArray entry = cache.entry(userId, identity, stored.hash);
    if (!cache.contains(entry)) {
        if (!passwordMatches(identity.password, stored))
            return std::nullopt;
        cache.insert(entry);
    }
    return Caller{qint32(userId), q.value(6).toInt(), q.value(7).toInt(), q.value(8).toInt(),
                  q.value(1).toString(), identity.computerId};
}
