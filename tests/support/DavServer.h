#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real WebDAV server for the tests and the benchmarks: Apache httpd with mod_dav on a free port
// of 127.0.0.1, in its own temporary folder, serving the folder Folder() at Url() to one user
// with basic authentication. It runs in its own process group and ends with this object (and with
// the process that made it, should that crash).
//
// Apache keeps dead properties and lock-null resources in ".DAV" folders inside the served tree;
// a test comparing trees leaves those out.
class CDavServer
{
public:
    explicit CDavServer(const QString& user = QStringLiteral("writer"),
                        const QString& password = QStringLiteral("s3cret-Pass"));
    ~CDavServer();
    CDavServer(const CDavServer&) = delete;
    CDavServer& operator=(const CDavServer&) = delete;

    // Before Start: serve over TLS with a self-signed certificate for 127.0.0.1.
    void SetHttps(bool https) { m_https = https; }
    // At any time: every PUT and MKCOL (with valid credentials) is answered 507, as a server
    // without room does.
    bool SetFull(bool full);

    // Starts the server and waits until it listens; on failure error tells why.
    bool Start(QString* error = nullptr);
    // Stops the server at once, cutting requests in flight short.
    void Stop();
    // Starts it again (stopping it first if it runs) on the same port with the same folder.
    bool Restart(QString* error = nullptr);
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }

    // "http://127.0.0.1:PORT/dav/" (https with SetHttps).
    QString Url() const;
    int Port() const { return m_port; }
    QString User() const { return m_user; }
    QString Password() const { return m_password; }
    // The served folder on disk, to compare files with and to plant files in.
    QString Folder() const;
    // Writes a file under Folder() (a relative "/"-separated path, parents made as needed) so that
    // the server may change and delete it like its own.
    bool Plant(const QString& path, const QByteArray& bytes);

    // The certificate (PEM) a client trusts the server with, its SHA-256 fingerprint as
    // colon-separated upper-case hex, and its public key pin as "sha256//BASE64".
    QString CertificatePath() const;
    QString CertificateSha256() const { return m_certificateSha256; }
    QString PublicKeyPin() const { return m_publicKeyPin; }

    // The requests answered so far, "METHOD /decoded/path STATUS" each, such as
    // "PUT /dav/章/a.txt 201". A line appears just after its answer went out, so a test that
    // has its answer compares with QTRY_*.
    QStringList Requests() const;
    int CountRequests(const QString& method = QString()) const;
    void ClearRequests();
    // Apache's own log, for a failure's message.
    QString ErrorLog() const;

    // The server's main process, also the id of its process group; 0 when it is not running.
    qint64 ProcessId() const { return m_process.processId(); }

private:
    bool StartOnce(QString& error);
    bool Prepare(QString& error);
    bool MakeCertificate(QString& error);
    bool WriteConfig(QString& error) const;
    bool Launch(QString& error);
    bool WaitUntilListening(QString& error);
    bool GiveToServer(const QString& path) const;
    QString PathOf(const QString& name) const;

    QString m_user;
    QString m_password;
    bool m_https = false;
    bool m_prepared = false;
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    qint64 m_logOffset = 0;
    QString m_certificateSha256;
    QString m_publicKeyPin;
};
