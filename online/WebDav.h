#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class CWorkProgress;

// Where a WebDAV server is and who logs in. The password lives only in memory here: it is handed
// to libcurl and never written to a log, a message or a command line.
struct DavAccount {
    // The folder's address, http or https, percent-encoded as sent, with or without a trailing
    // "/".
    QString url;
    QString user;
    QString password;
    // "sha256//BASE64" of a certificate's public key the writer confirmed although the system
    // does not trust it; empty to rely on the system's certificates alone.
    QString pinnedKey;
};

// How a request ended, in the terms the backup tells the writer.
enum class DavError {
    None,
    Unreachable,        // no connection, a time-out or a broken transfer
    Unauthorized,       // 401: wrong user or password
    Forbidden,          // 403
    NotFound,           // 404, or 409 for a missing parent folder
    Locked,             // 423
    PreconditionFailed, // 412
    Full,               // 507: the server has no room
    Untrusted,          // the certificate is not trusted and not pinned
    PinMismatch,        // a pinned key that the server no longer shows
    Stopped,            // the stop flag was set
    LocalFile,          // a local file could not be read or written
    Other,              // any other answer
};

struct DavReply {
    DavError error = DavError::None;
    // The HTTP status, 0 when none arrived.
    long status = 0;
    QByteArray body;
    // A short text for the writer (never holds the password).
    QString message;
    explicit operator bool() const { return error == DavError::None; }
};

// One entry of a folder listing.
struct DavEntry {
    // The entry's name within the listed folder, decoded; folders without the trailing "/".
    QString name;
    bool folder = false;
    qint64 size = 0;
    QDateTime modified;
};

// One WebDAV folder on a server, reached through libcurl on the calling thread with one kept-
// alive connection. Paths are relative to the account's folder, "/"-separated, never starting
// with "/"; each segment is percent-encoded here. A 429 or 503 answer is tried again after the
// time its Retry-After asks for (else after a growing pause), up to a limit; a stop ends any
// wait at once.
class CWebDav
{
public:
    using StopFlag = std::shared_ptr<std::atomic<bool>>;

    explicit CWebDav(DavAccount account, StopFlag stop = {});
    ~CWebDav();
    CWebDav(const CWebDav&) = delete;
    CWebDav& operator=(const CWebDav&) = delete;

    DavReply Get(const QString& path);
    // The body of a 2xx answer into a local file, which it replaces only once whole; any other
    // answer, a transfer cut short or a stop leaves the local file as it was.
    DavReply GetToFile(const QString& path, const QString& localPath);
    DavReply Put(const QString& path, const QByteArray& data);
    DavReply PutFile(const QString& path, const QString& localPath);
    // 201 made, 405 already there: both success.
    // An empty path makes the account's folder itself.
    DavReply MakeFolder(const QString& path);
    // Each folder along path (a folder path, with or without trailing "/").
    DavReply MakeFolders(const QString& path);
    // A missing resource (404) counts as deleted.
    DavReply Delete(const QString& path);
    DavReply Move(const QString& from, const QString& to, bool overwrite);
    // The entries of a folder (Depth: 1), the folder itself left out.
    DavReply List(const QString& folderPath, QList<DavEntry>& entries);

    // A WebDAV write lock on path (an empty resource is made if none exists), exclusive, with
    // owner as its owner text and a time-out after which the server drops it. On success token
    // holds the lock token; on 423 holder names the owner text of the lock in the way.
    DavReply Lock(const QString& path, const QString& owner, int timeoutSeconds, QString& token,
                  QString* holder = nullptr);
    DavReply RefreshLock(const QString& path, const QString& token, int timeoutSeconds);
    DavReply Unlock(const QString& path, const QString& token);

    // Requests sent (each try counts), for the progress line and the tests.
    int RequestCount() const { return m_requests; }
    // The pause before a retry: the server's Retry-After in seconds, else 1, 2, 4 … seconds;
    // tests make it shorter with a factor.
    void SetRetryScale(double factor) { m_retryScale = factor; }
    void SetMaxTries(int tries) { m_maxTries = tries; }
    // A cancel of this progress stops the running request and every later one, as the stop
    // flag does.
    void SetCancel(const CWorkProgress* progress) { m_cancel = progress; }
    bool Stopping() const;
    // The public key of the certificate the server shows, as "sha256//BASE64", and its SHA-256
    // fingerprint as colon-separated hex, fetched without trusting it (nothing is sent but the
    // TLS handshake and one OPTIONS request without credentials).
    bool FetchServerKey(QString& pinnedKey, QString& fingerprint, QString& error);

    // The address of a path, for messages.
    QString UrlOf(const QString& path) const;

    // How an error reads to the writer.
    static QString ErrorText(DavError error);

    // One request and what came back; the transfer's callbacks fill it.
    struct Request;

private:
    DavReply Perform(Request& request);
    DavReply PerformOnce(Request& request);

    DavAccount m_account;
    StopFlag m_stop;
    const CWorkProgress* m_cancel = nullptr;
    void* m_curl = nullptr;
    int m_requests = 0;
    double m_retryScale = 1.0;
    int m_maxTries = 6;
};
