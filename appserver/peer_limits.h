#pragma once
#include <QAtomicInteger>
#include <QHash>
#include <QString>

// How many connections each address holds, and the whole server. Used on the I/O thread only.
class ConnectionCounts {
public:
    ConnectionCounts(int maxTotal, int maxPerAddress) : m_maxTotal(maxTotal), m_maxPerAddress(maxPerAddress) {}

    // Counts a new connection from `address`; false (and nothing counted) when either limit is reached.
    bool admit(const QString &address);
    void release(const QString &address);
    int total() const { return m_total; }

private:
    int m_maxTotal;
    int m_maxPerAddress;
    int m_total = 0;
    QHash<QString, int> m_perAddress;
};

struct ServerConfig;

// A token bucket per address: `perMinute` calls at once, refilled evenly over a minute. The buckets
// live in the database (rate_buckets), so every server sharing it counts the same calls. Used by the
// workers, each through its own connection.
class RateLimiter {
public:
    explicit RateLimiter(const ServerConfig &config);
    bool allow(const QString &address);

private:
    const ServerConfig &m_config;
    double m_perMinute;
    QAtomicInteger<quint32> m_calls = 0;
};
