#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real HTTP server on 127.0.0.1 at a free port, serving pages that the test writes into a
// temporary folder, and telling which paths the browser asked for.
class CPageServer
{
public:
    CPageServer() = default;
    ~CPageServer();
    CPageServer(const CPageServer&) = delete;
    CPageServer& operator=(const CPageServer&) = delete;

    // Starts the server; false when it did not come up.
    bool Start();
    // Writes a page (UTF-8) under the served folder.
    bool Put(const QString& name, const QString& html);
    bool PutBytes(const QString& name, const QByteArray& bytes);
    // The address of a served path such as "/a.html".
    QString Url(const QString& path) const;
    // Paths requested so far, in order.
    QStringList Requests();

private:
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    QStringList m_requests;
};
