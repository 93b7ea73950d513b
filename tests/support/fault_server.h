#pragma once
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// A scriptable misbehaving peer: each accepted connection runs `script` on its own thread with a
// blocking socket, so a test can stall, truncate or garble exactly where it wants.
class FaultServer {
public:
    using Script = std::function<void(QTcpSocket &)>;

    explicit FaultServer(Script script) : m_script(std::move(script))
    {
        std::promise<quint16> bound;
        auto port = bound.get_future();
        m_acceptor = std::thread([this, &bound] { acceptLoop(bound); });
        m_port = port.get();
    }
    ~FaultServer()
    {
        m_stop = true;
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (auto &t : m_workers)
            t.join();
    }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    // Hands accepted descriptors out without creating sockets on the accepting thread.
    class Listener : public QTcpServer {
    public:
        std::vector<qintptr> accepted;

    protected:
        void incomingConnection(qintptr fd) override { accepted.push_back(fd); }
    };

    void acceptLoop(std::promise<quint16> &bound)
    {
        Listener listener;
        listener.listen(QHostAddress::LocalHost, 0);
        bound.set_value(listener.serverPort());
        while (!m_stop) {
            listener.waitForNewConnection(20);
            for (qintptr fd : listener.accepted) {
                ++m_connections;
                std::lock_guard lock(m_mutex);
                m_workers.emplace_back([this, fd] { serve(fd); });
            }
            listener.accepted.clear();
        }
    }

    void serve(qintptr fd)
    {
        QTcpSocket s;
        s.setSocketDescriptor(fd);
        m_script(s);
        if (s.state() == QAbstractSocket::ConnectedState)
            s.waitForBytesWritten(1000);
        s.abort();
    }

    Script m_script;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};
