#pragma once
// Raw peers of the load tool (POSIX sockets: hundreds of them on one thread).
#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

// Holds `silent` connections that never send and `dripping` ones that send one byte of a hello
// every `dripMs`, all from source address `from`, reopening each one the server closes.
class SlowPeers {
public:
    SlowPeers(quint16 port, int silent, int dripping, int dripMs, const char *from);
    ~SlowPeers();
    int open() const { return m_open.load(); }
    int reopened() const { return m_reopened.load(); }
    int refused() const { return m_refused.load(); }   // connections answered at once (busy)

private:
    void run(quint16 port, int silent, int dripping, int dripMs, QByteArray from);
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_open{0};
    std::atomic<int> m_reopened{0};
    std::atomic<int> m_refused{0};
    std::thread m_thread;
};

// Sends one whole frame (hello first) and waits for the answer or the close; false when the
// connection could not be made. Blocking.
bool sendHelloAndFrame(quint16 port, const QByteArray &hello, const QByteArray &frame, int timeoutMs);

// Peak resident memory (kB) of a process since the last reset, and the reset.
qint64 peakKb(qint64 pid);
qint64 residentKb(qint64 pid);
void resetPeak(qint64 pid);
