#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <mutex>
#include <thread>

// A real HTTP server on 127.0.0.1 at a free port that keeps every request byte for byte and
// answers each with a short page. It serves from a thread of its own, as the uninstaller's
// request blocks the thread that sends it.
class CReportServer
{
public:
    CReportServer() = default;
    ~CReportServer();
    CReportServer(const CReportServer&) = delete;
    CReportServer& operator=(const CReportServer&) = delete;

    bool Start();
    int Port() const { return m_port; }
    QByteArray Address() const;
    QList<QByteArray> Requests();

    // A port on 127.0.0.1 where nothing listens (one that was free a moment ago).
    static int UnusedPort();

    static QByteArray Answer();

private:
    void Serve();

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QByteArray> m_requests;
};
