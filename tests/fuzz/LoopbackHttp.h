#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A raw HTTP peer on 127.0.0.1 for the fuzz targets: it reads each request's head, answers with
// the bytes the handler returns and closes the connection, so that whatever a fuzzer makes of
// the answer reaches the transfer code through a real socket.
class CLoopbackHttp
{
public:
    // Called on the server's thread with the request head; returns the whole answer.
    using Handler = std::function<std::string(const std::string& requestHead)>;

    explicit CLoopbackHttp(Handler handler);
    ~CLoopbackHttp();
    CLoopbackHttp(const CLoopbackHttp&) = delete;
    CLoopbackHttp& operator=(const CLoopbackHttp&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string Address() const;
    // Sends every http and https address of this process here (libcurl reads these variables),
    // so that addresses a fuzzer invents never leave the machine.
    void BecomeProxy() const;

private:
    void Serve();
    void Answer(int connection);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
