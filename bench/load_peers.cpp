/*
 * Raw POSIX-socket helpers for the load tool. SlowPeers runs one background thread that holds
 * loopback connections bound to a chosen source address, some silent and some sending a framed
 * hello one byte per tick. It reopens whatever the server closes and counts opens, reopens and
 * refusals in atomics the owner reads. sendHelloAndFrame pushes a hello and one frame through a
 * single connection and drains the reply. The memory helpers read and reset a process's resident
 * figures under /proc.
 */
#include "load_peers.h"

#include <QFile>
#include <QtEndian>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Binding `from` before connecting makes the server see that source address, with the local port
// left 0 for the kernel to pick. A failed socket, bind or connect yields -1, closing any socket
// made.
int connectFrom(quint16 port, const char *from)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Prefixes the payload with its length as a 4-byte big-endian count; e.g. a 60-byte hello becomes
// 64 bytes beginning 00 00 00 3C.
QByteArray framed(const QByteArray &payload)
{
    QByteArray f(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), f.data());
    return f + payload;
}

// Returns the first number after `key` on its line of /proc/<pid>/status, where the kernel gives
// sizes in kB. Returns -1 when the file cannot be opened or no line starts with the key.
qint64 statusKb(qint64 pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

// The thread starts running inside this initializer, so it relies on m_stop and the counters being
// declared, and so constructed, before m_thread.
SlowPeers::SlowPeers(quint16 port, int silent, int dripping, int dripMs, const char *from)
    : m_thread([=, this] { run(port, silent, dripping, dripMs, QByteArray(from)); })
{
}

SlowPeers::~SlowPeers()
{
    // The loop checks m_stop once per pass and each poll waits at most 100 ms, so the join returns
    // shortly after.
    m_stop = true;
    m_thread.join();
}

void SlowPeers::run(quint16 port, int silent, int dripping, int dripMs, QByteArray from)
{
    // A hello that would be valid if it ever arrived whole.
    const QByteArray hello = framed(QByteArray(60, '\xa1'));
    struct Peer {
        int fd = -1;
        bool drips = false;
        qsizetype sent = 0;
        std::chrono::steady_clock::time_point retryAt;   // a turned-away peer tries again a second later
    };
    // The first `silent` peers never send and the rest drip; e.g. silent 200 and dripping 64 make
    // indices 200 to 263 drip.
    std::vector<Peer> peers(size_t(silent + dripping));
    for (size_t i = 0; i < peers.size(); ++i)
        peers[i].drips = int(i) >= silent;
    // `counted` separates a reopen after the server closed a peer from a first open. m_open is
    // kept equal to the number of live descriptors.
    const auto reopen = [&](Peer &p, bool counted) {
        if (p.fd >= 0) {
            close(p.fd);
            --m_open;
            if (counted)
                ++m_reopened;
        }
        p.fd = connectFrom(port, from.constData());
        p.sent = 0;
        if (p.fd >= 0)
            ++m_open;
    };
    for (Peer &p : peers)
        reopen(p, false);
    auto nextDrip = std::chrono::steady_clock::now();
    while (!m_stop) {
        std::vector<pollfd> polls;
        for (const Peer &p : peers)
            polls.push_back({p.fd, POLLIN, 0});
        // poll skips negative descriptors, so peers waiting to retry stay in the array and
        // polls[i] keeps matching peers[i].
        poll(polls.data(), polls.size(), 100);
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer &p = peers[i];
            if (p.fd < 0) {
                if (now >= p.retryAt)
                    reopen(p, false);
                continue;
            }
            // Readable with no data means the peer was closed (recv returns 0) or errored; such a
            // peer is reopened at once and counted in m_reopened.
            if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[4096];
                if (recv(p.fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
                    ++m_refused;   // the server answered before any hello: it is full
                    close(p.fd);
                    p.fd = -1;
                    --m_open;
                    p.retryAt = now + std::chrono::seconds(1);
                    continue;
                }
                reopen(p, true);
            }
        }
        // nextDrip advances by a fixed step rather than from now, so after a stall several passes
        // in a row each send a byte until the schedule catches up.
        if (std::chrono::steady_clock::now() >= nextDrip) {
            nextDrip += std::chrono::milliseconds(dripMs);
            for (Peer &p : peers) {
                // Each dripping peer sends at most one byte per tick and stops once the whole
                // framed hello is out; `sent` restarts at 0 on every reopen.
                if (p.drips && p.fd >= 0 && p.sent < hello.size()
                    && send(p.fd, hello.constData() + p.sent, 1, MSG_NOSIGNAL) == 1)
                    ++p.sent;
            }
        }
    }
    for (Peer &p : peers) {
        if (p.fd >= 0)
            close(p.fd);
    }
}

bool sendHelloAndFrame(quint16 port, const QByteArray &hello, const QByteArray &frame, int timeoutMs)
{
    const int fd = connectFrom(port, "127.0.0.1");
    if (fd < 0)
        return false;
    // Both frames go out back to back, without waiting for the hello's answer.
    const QByteArray out = framed(hello) + framed(frame);
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = send(fd, out.constData() + done, size_t(out.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += n;
    }
    // Read until the server closes (or the time is up): its error answer, then the end.
    pollfd p {fd, POLLIN, 0};
    char buf[65536];
    // Each poll allows timeoutMs afresh, so a server that keeps trickling bytes can hold this loop
    // longer than timeoutMs in total.
    while (poll(&p, 1, timeoutMs) > 0 && recv(fd, buf, sizeof buf, 0) > 0) {
    }
    close(fd);
    // true means only that the connection was made, whatever the send or the read came to.
    return true;
}

qint64 peakKb(qint64 pid)
{
    return statusKb(pid, "VmHWM:");
}

qint64 residentKb(qint64 pid)
{
    return statusKb(pid, "VmRSS:");
}

void resetPeak(qint64 pid)
{
    // Writing "5" to clear_refs makes Linux reset the process's VmHWM to its current resident
    // size. This needs permission over that process, and a failed open is ignored.
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
