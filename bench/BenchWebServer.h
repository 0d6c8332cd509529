#pragma once

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QString>
#include <sys/types.h>

// The web server of a benchmark: tests/support/serve.py on a free port of 127.0.0.1, serving one
// folder. Counts the requests for each path, so a benchmark can tell that a page really came
// over the network rather than from a cache, and knows the server's process, so that its
// memory is left out of the program's.
class CBenchWebServer : public QObject
{
    Q_OBJECT
public:
    explicit CBenchWebServer(const QString& folder, QObject* parent = nullptr);
    ~CBenchWebServer() override;

    // False when the server did not come up within a few seconds.
    bool Start();
    // The address of a served path such as "/page.htm".
    QString Url(const QString& path) const;
    pid_t ProcessId() const;
    // Requests for this path so far, whatever their query strings.
    int Requests(const QString& path) const { return m_requests.value(path); }

private:
    void ReadRequests();

    QString m_folder;
    QProcess m_process;
    int m_port = 0;
    QHash<QString, int> m_requests;
};
