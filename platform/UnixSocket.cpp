#include "platform/UnixSocket.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

bool AddressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// A new socket, with step (connect or bind) done at path's address; -1 when either fails.
int SocketAt(const QString& path, sockaddr_un& address,
             int (*step)(int, const sockaddr*, socklen_t))
{
    if (!AddressOf(path, address))
        return -1;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return -1;
    if (step(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Waits for events on the socket before the deadline; false on time-out or failure.
bool WaitFor(int socket, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd entry{socket, events, 0};
        const qint64 left = deadline.remainingTime();
        const int result = ::poll(&entry, 1, left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30)));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

namespace UnixSocket
{

int Connect(const QString& path)
{
    // A local connection is made or refused at once; a full queue of waiting ones refuses too,
    // which is taken as nobody answering.
    sockaddr_un address;
    return SocketAt(path, address, ::connect);
}

int Listen(const QString& path)
{
    sockaddr_un address;
    const int socket = SocketAt(path, address, ::bind);
    if (socket < 0)
        return -1;
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket, 8) != 0) {
        ::close(socket);
        ::unlink(address.sun_path);
        return -1;
    }
    return socket;
}

void Remove(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

int Accept(int listener)
{
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

bool Send(int socket, const QByteArray& data, QDeadlineTimer deadline)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n =
            ::send(socket, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(socket, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

bool WaitReadable(int socket, QDeadlineTimer deadline)
{
    return WaitFor(socket, POLLIN, deadline);
}

QByteArray Receive(int socket, qint64 max, bool* closed)
{
    *closed = false;
    if (max <= 0)
        return {};
    QByteArray data(qsizetype(max), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::recv(socket, data.data(), size_t(data.size()), 0);
        if (n > 0) {
            data.truncate(n);
            return data;
        }
        if (n < 0 && errno == EINTR)
            continue;
        *closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        return {};
    }
}

void Close(int socket)
{
    if (socket >= 0)
        ::close(socket);
}

} // namespace UnixSocket
