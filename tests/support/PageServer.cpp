#include "support/PageServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr int kStartTimeoutMs = 10000;

} // namespace

CPageServer::CPageServer() : CPageServer(Options()) {}

CPageServer::CPageServer(const Options& options) : m_options(options)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

CPageServer::~CPageServer()
{
    // The script also ends by itself when its standard input closes, so a caller that crashes
    // leaves no server behind.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kStartTimeoutMs);
    }
}

bool CPageServer::Start()
{
    if (!m_root.isValid())
        return false;
    QStringList arguments{QStringLiteral(SCRIBORA_PAGE_SERVER), m_root.path()};
    if (!m_options.fallback.isEmpty())
        arguments << QStringLiteral("--fallback") << m_options.fallback;
    if (!m_options.charset.isEmpty())
        arguments << QStringLiteral("--charset") << m_options.charset;
    if (m_options.raw)
        arguments << QStringLiteral("--raw");
    m_process.start(QStringLiteral(SCRIBORA_PYTHON), arguments);
    if (!m_process.waitForStarted(kStartTimeoutMs))
        return false;
    // The first line is the port; the request lines follow.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(kStartTimeoutMs))
            return false;
    }
    m_port = m_process.readLine().trimmed().toInt();
    // Where an event loop runs, the lines are taken as they come, so that the pipe never fills
    // however long the run.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { TakeLines(); });
    TakeLines();
    return m_port > 0;
}

bool CPageServer::Put(const QString& name, const QString& html)
{
    return PutBytes(name, html.toUtf8());
}

bool CPageServer::PutBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(FilePath(name));
    return QDir().mkpath(QFileInfo(file).path()) &&
           file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool CPageServer::PutAnswer(const QString& pathAndQuery, const QByteArray& bytes)
{
    return PutBytes(QString::fromLatin1(QUrl::toPercentEncoding(pathAndQuery)), bytes);
}

QString CPageServer::FilePath(const QString& name) const
{
    return m_root.filePath(name);
}

QString CPageServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QStringList CPageServer::Requests(int waitMs)
{
    ReadLines(waitMs);
    return m_requests;
}

QStringList CPageServer::AcceptLanguages(int waitMs)
{
    ReadLines(waitMs);
    return m_acceptLanguages;
}

QList<QByteArray> CPageServer::RawRequests(int waitMs)
{
    ReadLines(waitMs);
    return m_rawRequests;
}

int CPageServer::RequestCount(const QString& path, int waitMs)
{
    ReadLines(waitMs);
    return m_counts.value(path);
}

QList<CPageServer::BusyRequest> CPageServer::BusyRequests(int waitMs)
{
    ReadLines(waitMs);
    return m_busyRequests;
}

int CPageServer::UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

void CPageServer::ReadLines(int waitMs)
{
    // Without an event loop the lines wait in the pipe: a wait of 0 takes what is there.
    TakeLines();
    while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(waitMs))
        TakeLines();
}

void CPageServer::TakeLines()
{
    static const QByteArray kGet = "GET ";
    static const QByteArray kLanguages = "ACCEPT-LANGUAGE ";
    static const QByteArray kRaw = "RAW ";
    static const QByteArray kBusy = "BUSY ";
    while (m_process.canReadLine()) {
        QByteArray line = m_process.readLine();
        line.chop(1);
        if (line.startsWith(kGet)) {
            const QString path = QString::fromUtf8(line.mid(kGet.size()));
            ++m_counts[path.section(u'?', 0, 0)];
            if (m_options.keepLines)
                m_requests << path;
        } else if (line.startsWith(kLanguages)) {
            if (m_options.keepLines)
                m_acceptLanguages << QString::fromUtf8(line.mid(kLanguages.size()));
        } else if (line.startsWith(kRaw)) {
            m_rawRequests << QByteArray::fromHex(line.mid(kRaw.size()));
        } else if (line.startsWith(kBusy)) {
            const QList<QByteArray> fields = line.mid(kBusy.size()).split(' ');
            if (fields.size() == 4)
                m_busyRequests << BusyRequest{fields[0].toInt(), fields[1].toLongLong(),
                                              QString::fromLatin1(fields[2]),
                                              QString::fromUtf8(fields[3])};
        }
    }
}
