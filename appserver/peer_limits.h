#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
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

// A token bucket per address: `perMinute` calls at once, refilled evenly over a minute. Shared by the
// workers, so it locks.
class RateLimiter {
public:
    explicit RateLimiter(int perMinute);
    bool allow(const QString &address);

private:
    struct Bucket {
        double tokens = 0;
        qint64 at = 0;   // ms on m_clock when tokens was last brought up to date
    };
    double m_perMinute;
    QMutex m_mutex;
    QElapsedTimer m_clock;
    QHash<QString, Bucket> m_buckets;
};
