#include "peer_limits.h"

#include "database.h"
#include "server/remote_error.h"

#include <QDateTime>

namespace {
constexpr quint32 kForgetEvery = 256;   // calls between two clean-ups of full buckets
}

bool ConnectionCounts::admit(const QString &address)
{
    int &mine = m_perAddress[address];
    if (m_total >= m_maxTotal || mine >= m_maxPerAddress) {
        if (mine == 0)
            m_perAddress.remove(address);
        return false;
    }
    ++mine;
    ++m_total;
    return true;
}

void ConnectionCounts::release(const QString &address)
{
    const auto it = m_perAddress.find(address);
    if (it == m_perAddress.end())
        return;
    --m_total;
    if (--*it == 0)
        m_perAddress.erase(it);
}

RateLimiter::RateLimiter(const ServerConfig &config)
    : m_config(config), m_perMinute(qMax(1, config.preLoginCallsPerMinute))
{
}

bool RateLimiter::allow(const QString &address)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    try {
        QSqlDatabase db = openThreadDatabase(m_config);
        if (m_calls.fetchAndAddRelaxed(1) % kForgetEvery == 0) {
            // A bucket untouched for a minute is full again and says nothing a new one would not.
            runQuery(db, QStringLiteral("DELETE FROM rate_buckets WHERE at_ms < ?"), {now - 60000});
        }
        runQuery(db,
                 QStringLiteral("INSERT INTO rate_buckets (address, tokens, at_ms) VALUES (?, ?, ?)"
                                " ON CONFLICT (address) DO NOTHING"),
                 {address, m_perMinute, now});
        // One statement takes the token, so servers and workers calling at once never both take the last.
        // The rate is cast: PostgreSQL would type it from at_ms as an integer.
        QSqlQuery q = runQuery(db,
                               QStringLiteral("UPDATE rate_buckets SET"
                                              " tokens = MIN(?, tokens + (? - at_ms) * CAST(? AS DOUBLE PRECISION)) - 1,"
                                              " at_ms = ? WHERE address = ?"
                                              " AND MIN(?, tokens + (? - at_ms) * CAST(? AS DOUBLE PRECISION)) >= 1"),
                               {m_perMinute, now, m_perMinute / 60000.0, now, address, m_perMinute, now,
                                m_perMinute / 60000.0});
        return q.numRowsAffected() > 0;
    } catch (const RemoteError &e) {
        // The call itself will meet the same database and answer that it cannot be reached.
        qWarning("rate limit of %s not checked: %s", qPrintable(address), qPrintable(e.message()));
        return true;
    }
}
