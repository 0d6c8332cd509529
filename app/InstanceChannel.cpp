#include "app/InstanceChannel.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace
{

const QByteArray kRequest = "come forward\n";

} // namespace

CInstanceChannel::CInstanceChannel(const QString& programFolder, QObject* parent)
    : QObject(parent), m_name(ServerName(programFolder)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CInstanceChannel::OnConnection);
}

QString CInstanceChannel::ServerName(const QString& programFolder)
{
    const QByteArray digest =
        QCryptographicHash::hash(programFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("scribora-%1-%2")
        .arg(::getuid())
        .arg(QString::fromLatin1(digest.left(24)));
}

bool CInstanceChannel::AskToComeForward(const QString& programFolder, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName(programFolder));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The window answers once it has come forward.
    return socket.waitForReadyRead(timeoutMs) && socket.readAll() == kRequest;
}

bool CInstanceChannel::Listen()
{
    if (m_server->listen(m_name))
        return true;
    // Nobody answered AskToComeForward, so a socket of this name is left from a killed window.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void CInstanceChannel::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine(kRequest.size() + 1) == kRequest) {
                emit comeForwardRequested();
                socket->write(kRequest);
            }
            socket->disconnectFromServer();
        });
    }
}
