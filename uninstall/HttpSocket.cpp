#include "uninstall/HttpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace
{

void PauseOneSecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}

} // namespace

CHttpSocket::~CHttpSocket()
{
    Close();
}

int CHttpSocket::Connect(const char* ip, int port, int timeoutSeconds)
{
    Close();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, ip, &address.sin_addr) != 1)
        return 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!OpenSocket(timeoutSeconds))
            return 1;
        if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return 0;
        // A socket whose connect failed or timed out is in no state to try again: start afresh.
        Close();
        PauseOneSecond();
    }
    return 1;
}

bool CHttpSocket::OpenSocket(int timeoutSeconds)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    if (timeoutSeconds > 0) {
        // On Linux the send time-out also bounds connect().
        timeval limit{};
        limit.tv_sec = timeoutSeconds;
        if (setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||
            setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
            Close();
            return false;
        }
    }
    return true;
}

int CHttpSocket::SendAll(const char* data, int length)
{
    if (m_socket < 0)
        return 1;
    int sent = 0;
    while (sent < length) {
        // A peer that has gone must not end the program with SIGPIPE.
        const ssize_t n = ::send(m_socket, data + sent, size_t(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        sent += int(n);
    }
    return 0;
}

int CHttpSocket::ReceiveAll(QByteArray& out)
{
    if (m_socket < 0)
        return 0;
    char chunk[3072];
    for (;;) {
        const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(chunk, int(n));
    }
    return 0;
}

void CHttpSocket::Close()
{
    if (m_socket < 0)
        return;
    ::shutdown(m_socket, SHUT_RDWR);
    ::close(m_socket);
    m_socket = -1;
}
