#include "app/InstanceChannel.h"

#include "platform/ProcessUser.h"
#include "platform/UnixSocket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace
{

const QByteArray kRequest = "come forward\n";
// Longer than the request and its answer: more without a line end is not one of ours.
constexpr qint64 kMaxMessage = 64;

// Whether the other end of a connected socket runs as this user.
bool PeerIsThisUser(int socket)
{
    return ProcessUser::PeerUserId(socket) == ProcessUser::UserId();
}

} // namespace

CInstanceChannel::CInstanceChannel(const QString& programFolder, QObject* parent)
    : QObject(parent), m_name(ServerName(programFolder))
{
}

CInstanceChannel::~CInstanceChannel()
{
    if (m_listener < 0)
        return;
    delete m_listening;
    UnixSocket::Close(m_listener);
    // The name goes with the window, so a later start does not knock at a dead socket.
    UnixSocket::Remove(m_name);
}

QString CInstanceChannel::ServerName(const QString& programFolder)
{
    const QString folder = ProcessUser::PrivateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    // The library's real place: a link or another spelling of the path leads to the same one.
    QString library = QFileInfo(programFolder).canonicalFilePath();
    if (library.isEmpty())
        library = QDir::cleanPath(QDir(programFolder).absolutePath());
    const QByteArray digest =
        QCryptographicHash::hash(library.toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder + QStringLiteral("/scribora-") + QString::fromLatin1(digest.left(24));
}

bool CInstanceChannel::AskToComeForward(const QString& programFolder, int timeoutMs)
{
    const QString name = ServerName(programFolder);
    if (name.isEmpty())
        return false;
    const int socket = UnixSocket::Connect(name);
    if (socket < 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray answer;
    if (PeerIsThisUser(socket) && UnixSocket::Send(socket, kRequest, deadline)) {
        // The window answers once it has come forward.
        bool closed = false;
        while (!closed && !answer.contains('\n') && answer.size() <= kMaxMessage &&
               UnixSocket::WaitReadable(socket, deadline))
            answer += UnixSocket::Receive(socket, kMaxMessage + 1 - answer.size(), &closed);
    }
    UnixSocket::Close(socket);
    return answer == kRequest;
}

bool CInstanceChannel::Listen()
{
    if (m_name.isEmpty() || m_listener >= 0)
        return m_listener >= 0;
    m_listener = UnixSocket::Listen(m_name);
    if (m_listener < 0) {
        // Nobody answered AskToComeForward, so a socket of this name is left from a killed
        // window. Only this user can have made it: the folder is closed to everybody else.
        UnixSocket::Remove(m_name);
        m_listener = UnixSocket::Listen(m_name);
    }
    if (m_listener < 0)
        return false;
    m_listening = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &CInstanceChannel::OnConnection);
    return true;
}

void CInstanceChannel::OnConnection()
{
    for (int socket = UnixSocket::Accept(m_listener); socket >= 0;
         socket = UnixSocket::Accept(m_listener)) {
        if (!PeerIsThisUser(socket)) {
            UnixSocket::Close(socket);
            continue;
        }
        Serve(socket);
    }
}

void CInstanceChannel::Serve(int socket)
{
    // The notifier owns the connection: the socket closes when it goes.
    auto* notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(notifier, &QObject::destroyed, [socket] { UnixSocket::Close(socket); });
    auto end = [notifier] {
        notifier->setEnabled(false);
        notifier->deleteLater();
    };
    // A client that keeps the connection without asking is let go.
    QTimer::singleShot(kIdleMs, notifier, end);
    auto received = std::make_shared<QByteArray>();
    connect(notifier, &QSocketNotifier::activated, this, [this, socket, received, end] {
        bool closed = false;
        *received += UnixSocket::Receive(socket, kMaxMessage + 1 - received->size(), &closed);
        const qsizetype lineEnd = received->indexOf('\n');
        if (lineEnd < 0) {
            if (closed || received->size() > kMaxMessage)
                end();
            return;
        }
        if (received->left(lineEnd + 1) == kRequest) {
            emit comeForwardRequested();
            UnixSocket::Send(socket, kRequest, QDeadlineTimer(kIdleMs));
        }
        end();
    });
}
