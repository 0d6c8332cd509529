#include "BenchWebServer.h"

namespace
{

constexpr int kStartTimeoutMs = 10000;

} // namespace

CBenchWebServer::CBenchWebServer(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder)
{
    // The script ends when its standard input closes, so a benchmark that crashes leaves no
    // server behind.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

CBenchWebServer::~CBenchWebServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kStartTimeoutMs);
    }
}

bool CBenchWebServer::Start()
{
    m_process.start(QStringLiteral(SCRIBORA_PYTHON),
                    {QStringLiteral(SCRIBORA_PAGE_SERVER), m_folder});
    if (!m_process.waitForStarted(kStartTimeoutMs))
        return false;
    // The first line is the port; one line per request follows.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(kStartTimeoutMs))
            return false;
    }
    m_port = m_process.readLine().trimmed().toInt();
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CBenchWebServer::ReadRequests);
    ReadRequests();
    return m_port > 0;
}

QString CBenchWebServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

pid_t CBenchWebServer::ProcessId() const
{
    return pid_t(m_process.processId());
}

void CBenchWebServer::ReadRequests()
{
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("GET ")))
            ++m_requests[line.mid(4).section(u'?', 0, 0)];
    }
}
