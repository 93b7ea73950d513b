#include "peer_limits.h"

#include <QMutexLocker>

namespace {
constexpr qsizetype kMaxRemembered = 10000;   // buckets kept before the full ones are forgotten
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

RateLimiter::RateLimiter(int perMinute) : m_perMinute(qMax(1, perMinute))
{
    m_clock.start();
}

bool RateLimiter::allow(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.elapsed();
    const auto refill = [&](Bucket &b) {
        b.tokens = qMin(m_perMinute, b.tokens + double(now - b.at) * m_perMinute / 60000.0);
        b.at = now;
    };
    if (m_buckets.size() >= kMaxRemembered) {
        // A full bucket says nothing a new one would not.
        for (auto it = m_buckets.begin(); it != m_buckets.end();) {
            refill(*it);
            it = it->tokens >= m_perMinute ? m_buckets.erase(it) : std::next(it);
        }
    }
    auto it = m_buckets.find(address);
    if (it == m_buckets.end())
        it = m_buckets.insert(address, Bucket{m_perMinute, now});
    refill(*it);
    if (it->tokens < 1)
        return false;
    it->tokens -= 1;
    return true;
}
