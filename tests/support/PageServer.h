#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real HTTP server on 127.0.0.1 at a free port (support/serve.py), serving what the caller
// writes into its temporary folder, and telling which paths were asked for, in which languages.
// Besides plain files it answers a query with the file stored under the quoted path and query,
// and sends slow answers under /slow/, answers without Content-Length under /nolength/ and
// answers cut short of their length under /short/. Under /busy/STATUS/N/ it is a busy store: the
// first N requests there are answered STATUS (429 or 503) with "Retry-After: 1", later ones PUT,
// GET, DELETE and MKCOL on files it keeps in memory.
class CPageServer
{
public:
    struct Options {
        // The served file that answers every path naming no file (instead of 404 "not found").
        QString fallback;
        // The charset that text files are sent with.
        QString charset;
        // Keep each request head byte for byte (RawRequests).
        bool raw = false;
        // Keep each request's path and languages; a long run keeps only the counts per path,
        // so that its own memory stays as it was.
        bool keepLines = true;
    };

    CPageServer();
    explicit CPageServer(const Options& options);
    ~CPageServer();
    CPageServer(const CPageServer&) = delete;
    CPageServer& operator=(const CPageServer&) = delete;

    // Starts the server; false when it did not come up.
    bool Start();
    // Writes a file under the served folder: a page as UTF-8, or bytes as they are.
    bool Put(const QString& name, const QString& html);
    bool PutBytes(const QString& name, const QByteArray& bytes);
    // The answer to a request with a query: pathAndQuery without the leading "/".
    bool PutAnswer(const QString& pathAndQuery, const QByteArray& bytes);
    // Where a served file lives, for one too large to hand over in memory.
    QString FilePath(const QString& name) const;

    // The address of a served path such as "/a.html"; Base() has no path.
    QString Url(const QString& path) const;
    QString Base() const { return Url(QString()); }
    // The server's process, so that a benchmark can leave its memory out of the program's.
    qint64 ProcessId() const { return m_process.processId(); }

    // The lines below come in as the server handles each request, before it answers: a request
    // that has been answered is there without waiting. waitMs waits for lines still on their
    // way from a request made elsewhere, such as by a web engine's process.
    // Paths requested so far, in order.
    QStringList Requests(int waitMs = 0);
    // The Accept-Language header of each request so far, in the same order.
    QStringList AcceptLanguages(int waitMs = 0);
    // Each request head as it was sent (Options::raw).
    QList<QByteArray> RawRequests(int waitMs = 0);
    // Requests for this path so far, whatever their query strings.
    int RequestCount(const QString& path, int waitMs = 0);
    // Each request under /busy/ so far, with the status it was answered and when it came.
    struct BusyRequest {
        int status = 0;
        // Milliseconds on a steady clock: only the differences mean something.
        qint64 atMs = 0;
        QString method;
        QString path;
    };
    QList<BusyRequest> BusyRequests(int waitMs = 0);

    // A port on 127.0.0.1 where nothing listens (one that was free a moment ago).
    static int UnusedPort();

private:
    void ReadLines(int waitMs);
    void TakeLines();

    Options m_options;
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    QStringList m_requests;
    QStringList m_acceptLanguages;
    QList<QByteArray> m_rawRequests;
    QList<BusyRequest> m_busyRequests;
    QHash<QString, int> m_counts;
};
