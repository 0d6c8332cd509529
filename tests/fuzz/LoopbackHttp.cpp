#include "LoopbackHttp.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr size_t kMaxHeadBytes = 64 * 1024;
constexpr int kReadTimeoutMs = 2000;

} // namespace

CLoopbackHttp::CLoopbackHttp(Handler handler) : m_handler(std::move(handler))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("loopback server");
        std::abort();
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

CLoopbackHttp::~CLoopbackHttp()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

std::string CLoopbackHttp::Address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void CLoopbackHttp::BecomeProxy() const
{
    const std::string proxy = Address();
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        ::setenv(name, proxy.c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
}

void CLoopbackHttp::Serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Answer(connection);
        ::close(connection);
    }
}

void CLoopbackHttp::Answer(int connection)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHeadBytes) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kReadTimeoutMs) <= 0)
            return;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        head.append(buffer, static_cast<size_t>(got));
    }
    const std::string answer = m_handler(head);
    size_t sent = 0;
    while (sent < answer.size()) {
        const ssize_t put =
            ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (put <= 0)
            break;
        sent += static_cast<size_t>(put);
    }
    ::shutdown(connection, SHUT_WR);
    // Lets the client read everything before the close, so that it never sees a reset instead.
    for (;;) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kReadTimeoutMs) <= 0 ||
            ::recv(connection, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}
