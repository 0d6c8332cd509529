#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

// Stream sockets in the file system (AF_UNIX) as plain descriptors, with the few steps a short
// local request and its answer need. QtNetwork's local sockets would do the same, but loading
// QtNetwork and the Kerberos libraries it links costs every start about 3 ms.
namespace UnixSocket
{

// A socket connected to the one listening at path; -1 when none listens there.
int Connect(const QString& path);
// A socket listening at path, which only this user may connect to; -1 when something is there
// already or it cannot be made.
int Listen(const QString& path);
// Removes what is at path: a socket left by a process that ended without closing it.
void Remove(const QString& path);
// The next connection waiting at a listening socket, or -1 when none waits.
int Accept(int listener);
// Sends all of data before the deadline.
bool Send(int socket, const QByteArray& data, QDeadlineTimer deadline);
// Waits until something can be read, or the other end has gone, before the deadline.
bool WaitReadable(int socket, QDeadlineTimer deadline);
// What can be read without waiting, at most max bytes; closed says whether the other end has
// gone (or the socket failed), after which nothing more comes.
QByteArray Receive(int socket, qint64 max, bool* closed);
void Close(int socket);

} // namespace UnixSocket
