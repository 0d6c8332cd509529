#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// A real HTTP server on 127.0.0.1 (transfer_server.py) serving what the test writes: files by
// path, answers to queries under the quoted path and query, slow answers under /slow/ and
// answers without Content-Length under /nolength/.
class COnlineServer
{
public:
    COnlineServer() = default;
    ~COnlineServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    COnlineServer(const COnlineServer&) = delete;
    COnlineServer& operator=(const COnlineServer&) = delete;

    bool Start()
    {
        if (!m_root.isValid())
            return false;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SCRIBORA_PYTHON),
                        {QStringLiteral(SCRIBORA_TRANSFER_SERVER), m_root.path()});
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }
    // A file served at "/" + name.
    bool Put(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_root.filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    // The answer to a request with a query: pathAndQuery without the leading "/".
    bool PutAnswer(const QString& pathAndQuery, const QByteArray& bytes)
    {
        return Put(QString::fromLatin1(QUrl::toPercentEncoding(pathAndQuery)), bytes);
    }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QStringList Requests()
    {
        while (m_process.waitForReadyRead(50) || m_process.canReadLine()) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("GET ")))
                    m_requests << line.mid(4);
            }
        }
        return m_requests;
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    QStringList m_requests;
};
