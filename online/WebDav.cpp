#include "online/WebDav.h"

#include "base/WorkProgress.h"
#include "online/CurlLibrary.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <QXmlStreamReader>
#include <cstdio>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

namespace
{

// The library's functions; only called once a handle exists, which it made.
const CurlLibrary& Curl()
{
    return *CurlLibrary::Load();
}

// Why no handle could be made: the library is missing, or it could not make one.
QString NoHandleText()
{
    QString error;
    return CurlLibrary::Load(&error) ? QStringLiteral("无法初始化网络连接") : error;
}

// Answers larger than this are not kept in memory (manifests and listings are far smaller).
constexpr qint64 kMaxBodyBytes = qint64(256) * 1024 * 1024;
constexpr long kConnectTimeoutMs = 30000;
// A transfer that moves nothing for this long has failed.
constexpr long kStallSeconds = 60;
// The longest pause a server's Retry-After may ask for.
constexpr double kMaxRetrySeconds = 300;

QString EncodePath(const QString& path)
{
    QString out;
    const QStringList segments = path.split(u'/');
    for (int i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += u'/';
        out += QString::fromLatin1(QUrl::toPercentEncoding(segments[i]));
    }
    return out;
}

QString FolderUrl(QString url)
{
    if (!url.endsWith(u'/'))
        url += u'/';
    return url;
}

QByteArray XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// An HTTP date ("Thu, 17 Dec 2026 04:15:48 GMT"): Qt reads the RFC 2822 form only with a
// numeric zone.
QDateTime HttpDate(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1String(" GMT")) || text.endsWith(QLatin1String(" UTC")))
        text = text.left(text.size() - 3) + QStringLiteral("+0000");
    return QDateTime::fromString(text, Qt::RFC2822Date);
}

// Seconds from a Retry-After value: a number of seconds or an HTTP date.
double RetryAfterSeconds(const QByteArray& value)
{
    bool number = false;
    const double seconds = value.trimmed().toDouble(&number);
    if (number)
        return seconds;
    const QDateTime when = HttpDate(QString::fromLatin1(value));
    if (when.isValid())
        return QDateTime::currentDateTimeUtc().msecsTo(when) / 1000.0;
    return -1;
}

} // namespace

struct CWebDav::Request {
    QByteArray method;
    QString path;
    QList<QByteArray> headers;
    // What a PUT, PROPFIND or LOCK sends: bytes, or a local file.
    QByteArray body;
    QString bodyFile;
    bool hasBody = false;
    // Where a GET's body goes when not into memory.
    QString targetFile;

    // Per try.
    qint64 sent = 0;
    std::unique_ptr<QFile> in;
    std::unique_ptr<QFile> out;
    bool outFailed = false;
    bool tooLong = false;
    bool stopSeen = false;
    QByteArray retryAfter;
    QByteArray lockToken;
    DavReply reply;
    const CWebDav* owner = nullptr;
    CURL* curl = nullptr;
};

namespace
{

size_t ReadBody(char* buffer, size_t size, size_t count, void* user)
{
    auto& r = *static_cast<CWebDav::Request*>(user);
    const qint64 room = qint64(size * count);
    if (r.in) {
        const qint64 got = r.in->read(buffer, room);
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }
    const qint64 left = r.body.size() - r.sent;
    const qint64 n = qMin(room, left);
    memcpy(buffer, r.body.constData() + r.sent, size_t(n));
    r.sent += n;
    return size_t(n);
}

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto& r = *static_cast<CWebDav::Request*>(user);
    const size_t bytes = size * count;
    long status = 0;
    Curl().easy_getinfo(r.curl, CURLINFO_RESPONSE_CODE, &status);
    // Only a successful GET goes into the target file; an error page stays in memory.
    if (!r.targetFile.isEmpty() && status >= 200 && status < 300) {
        if (!r.out) {
            r.out = std::make_unique<QFile>(r.targetFile);
            if (!r.out->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                r.outFailed = true;
                return 0;
            }
        }
        if (r.out->write(data, qint64(bytes)) != qint64(bytes)) {
            r.outFailed = true;
            return 0;
        }
        return bytes;
    }
    if (r.reply.body.size() + qint64(bytes) > kMaxBodyBytes) {
        r.tooLong = true;
        return 0;
    }
    r.reply.body.append(data, qsizetype(bytes));
    return bytes;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user)
{
    auto& r = *static_cast<CWebDav::Request*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    const int colon = line.indexOf(':');
    if (colon > 0) {
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "retry-after")
            r.retryAfter = value;
        else if (name == "lock-token")
            r.lockToken = value;
    }
    return size * count;
}

int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& r = *static_cast<CWebDav::Request*>(user);
    if (r.owner->Stopping()) {
        r.stopSeen = true;
        return 1;
    }
    return 0;
}

DavError ErrorOfStatus(long status)
{
    if (status >= 200 && status < 300)
        return DavError::None;
    switch (status) {
    case 401:
        return DavError::Unauthorized;
    case 403:
        return DavError::Forbidden;
    case 404:
    case 409:
    case 410:
        return DavError::NotFound;
    case 412:
        return DavError::PreconditionFailed;
    case 423:
        return DavError::Locked;
    case 507:
        return DavError::Full;
    default:
        return DavError::Other;
    }
}

DavError ErrorOfCurl(CURLcode code)
{
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return DavError::Untrusted;
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return DavError::PinMismatch;
    case CURLE_ABORTED_BY_CALLBACK:
        return DavError::Stopped;
    default:
        return DavError::Unreachable;
    }
}

QString Hex(const unsigned char* bytes, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u':');
}

} // namespace

CWebDav::CWebDav(DavAccount account, StopFlag stop)
    : m_account(std::move(account)),
      m_stop(stop ? std::move(stop) : std::make_shared<std::atomic<bool>>(false))
{
    m_account.url = FolderUrl(m_account.url);
    if (const CurlLibrary* curl = CurlLibrary::Load())
        m_curl = curl->easy_init();
}

CWebDav::~CWebDav()
{
    if (m_curl)
        Curl().easy_cleanup(static_cast<CURL*>(m_curl));
}

bool CWebDav::Stopping() const
{
    return m_stop->load() || CWorkProgress::Cancelled(m_cancel);
}

QString CWebDav::UrlOf(const QString& path) const
{
    return m_account.url + EncodePath(path);
}

QString CWebDav::ErrorText(DavError error)
{
    switch (error) {
    case DavError::None:
        return {};
    case DavError::Unreachable:
        return QStringLiteral("无法连接服务器");
    case DavError::Unauthorized:
        return QStringLiteral("用户名或密码错误");
    case DavError::Forbidden:
        return QStringLiteral("服务器拒绝了这个操作（没有权限）");
    case DavError::NotFound:
        return QStringLiteral("服务器上没有这个文件夹或文件");
    case DavError::Locked:
        return QStringLiteral("服务器上的文件被锁定");
    case DavError::PreconditionFailed:
        return QStringLiteral("服务器上的文件已被改动");
    case DavError::Full:
        return QStringLiteral("服务器空间已满");
    case DavError::Untrusted:
        return QStringLiteral("服务器的证书不受系统信任");
    case DavError::PinMismatch:
        return QStringLiteral("服务器的证书与确认过的指纹不符");
    case DavError::Stopped:
        return QStringLiteral("已停止");
    case DavError::LocalFile:
        return QStringLiteral("无法读写本地文件");
    case DavError::Other:
        return QStringLiteral("服务器返回了错误");
    }
    return {};
}

DavReply CWebDav::PerformOnce(Request& r)
{
    CURL* c = static_cast<CURL*>(m_curl);
    r.reply = DavReply{};
    r.sent = 0;
    r.in.reset();
    r.out.reset();
    r.outFailed = r.tooLong = r.stopSeen = false;
    r.retryAfter.clear();
    r.lockToken.clear();
    r.owner = this;
    r.curl = c;
    if (!c) {
        r.reply.error = DavError::Other;
        r.reply.message = NoHandleText();
        return r.reply;
    }
    if (!r.bodyFile.isEmpty()) {
        r.in = std::make_unique<QFile>(r.bodyFile);
        if (!r.in->open(QIODevice::ReadOnly)) {
            r.reply.error = DavError::LocalFile;
            r.reply.message = ErrorText(DavError::LocalFile) + QStringLiteral(": ") + r.bodyFile;
            return r.reply;
        }
    }

    const CurlLibrary& curl = Curl();
    // Reset keeps the connection cache, so every request of one object shares its connection.
    curl.easy_reset(c);
    const QByteArray url = UrlOf(r.path).toUtf8();
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    const QByteArray pin = m_account.pinnedKey.toLatin1();
    curl.easy_setopt(c, CURLOPT_URL, url.constData());
    curl.easy_setopt(c, CURLOPT_USERAGENT, "Scribora");
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Credentials never follow a redirect to another address.
    curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl.easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl.easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    if (pin.isEmpty()) {
        curl.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    } else {
        // The writer confirmed this key: it stands in for the system's trust, and the connection
        // ends before anything is sent when the server shows another.
        curl.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
        curl.easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, pin.constData());
    }
    curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl.easy_setopt(c, CURLOPT_WRITEDATA, &r);
    curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl.easy_setopt(c, CURLOPT_HEADERDATA, &r);
    curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckStop);
    curl.easy_setopt(c, CURLOPT_XFERINFODATA, &r);

    struct curl_slist* headers = nullptr;
    for (const QByteArray& header : r.headers)
        headers = curl.slist_append(headers, header.constData());
    if (r.method == "PUT") {
        curl.easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl.easy_setopt(c, CURLOPT_READFUNCTION, &ReadBody);
        curl.easy_setopt(c, CURLOPT_READDATA, &r);
        const qint64 size = r.in ? r.in->size() : r.body.size();
        curl.easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        // A small body goes at once; waiting for "100 Continue" costs a round trip per file.
        headers = curl.slist_append(headers, "Expect:");
    } else if (r.method == "GET") {
        curl.easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl.easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.method.constData());
        if (r.hasBody) {
            curl.easy_setopt(c, CURLOPT_POSTFIELDS, r.body.constData());
            curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        }
    }
    if (headers)
        curl.easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    ++m_requests;
    const CURLcode code = curl.easy_perform(c);
    curl.slist_free_all(headers);
    curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.reply.status);
    if (r.out) {
        if (!r.out->flush())
            r.outFailed = true;
        r.out->close();
    }

    if (r.stopSeen || (Stopping() && code != CURLE_OK)) {
        r.reply.error = DavError::Stopped;
    } else if (r.outFailed) {
        r.reply.error = DavError::LocalFile;
        r.reply.message = ErrorText(DavError::LocalFile) + QStringLiteral(": ") + r.targetFile;
        return r.reply;
    } else if (code != CURLE_OK) {
        r.reply.error = r.tooLong ? DavError::Other : ErrorOfCurl(code);
        r.reply.message = ErrorText(r.reply.error) +
                          QStringLiteral(" (%1)").arg(QString::fromUtf8(curl.easy_strerror(code)));
        return r.reply;
    } else {
        r.reply.error = ErrorOfStatus(r.reply.status);
    }
    if (r.reply.error != DavError::None && r.reply.message.isEmpty()) {
        r.reply.message = ErrorText(r.reply.error);
        if (r.reply.status > 0)
            r.reply.message += QStringLiteral("（HTTP %1）").arg(r.reply.status);
    }
    return r.reply;
}

DavReply CWebDav::Perform(Request& r)
{
    for (int attempt = 1;; ++attempt) {
        PerformOnce(r);
        const bool busy = r.reply.status == 429 || r.reply.status == 503;
        if (!busy || attempt >= m_maxTries)
            break;
        double seconds = RetryAfterSeconds(r.retryAfter);
        if (seconds < 0)
            seconds = double(1 << qMin(attempt - 1, 8));
        seconds = qBound(0.0, seconds, kMaxRetrySeconds) * m_retryScale;
        // The pause ends early for a stop; a steady clock, so that a change of the system's
        // time neither stretches nor skips it.
        const QDeadlineTimer until(qint64(seconds * 1000), Qt::PreciseTimer);
        for (;;) {
            if (Stopping()) {
                r.reply.error = DavError::Stopped;
                r.reply.message = ErrorText(DavError::Stopped);
                return r.reply;
            }
            if (until.hasExpired())
                break;
            QThread::msleep(ulong(qBound<qint64>(qint64(1), until.remainingTime(), qint64(20))));
        }
    }
    return r.reply;
}

DavReply CWebDav::Get(const QString& path)
{
    Request r;
    r.method = "GET";
    r.path = path;
    return Perform(r);
}

DavReply CWebDav::GetToFile(const QString& path, const QString& localPath)
{
    Request r;
    r.method = "GET";
    r.path = path;
    // The body lands beside the target under a name nothing else carries and replaces it only
    // once whole: a transfer cut short or a stop never leaves half a file or truncates the old.
    const QFileInfo target(localPath);
    r.targetFile = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                   QStringLiteral(".scribora-get");
    DavReply reply = Perform(r);
    if (reply) {
        // A 2xx answer with an empty body never made the file.
        bool written = r.out != nullptr;
        if (!written) {
            QFile empty(r.targetFile);
            written = empty.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
        if (!written || std::rename(QFile::encodeName(r.targetFile).constData(),
                                    QFile::encodeName(localPath).constData()) != 0) {
            reply.error = DavError::LocalFile;
        }
    }
    QFile::remove(r.targetFile);
    if (reply.error == DavError::LocalFile)
        reply.message = ErrorText(DavError::LocalFile) + QStringLiteral(": ") + localPath;
    return reply;
}

DavReply CWebDav::Put(const QString& path, const QByteArray& data)
{
    Request r;
    r.method = "PUT";
    r.path = path;
    r.body = data;
    return Perform(r);
}

DavReply CWebDav::PutFile(const QString& path, const QString& localPath)
{
    Request r;
    r.method = "PUT";
    r.path = path;
    r.bodyFile = localPath;
    return Perform(r);
}

DavReply CWebDav::MakeFolder(const QString& path)
{
    Request r;
    r.method = "MKCOL";
    r.path = path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
    DavReply reply = Perform(r);
    // 405: something already has the name, which for our own folders means the folder.
    if (reply.status == 405)
        reply = DavReply{DavError::None, 405, {}, {}};
    return reply;
}

DavReply CWebDav::MakeFolders(const QString& path)
{
    QString folder = path;
    while (folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.isEmpty())
        return {};
    DavReply reply = MakeFolder(folder);
    // 409: a folder along the way is missing; make it first, then this one.
    if (reply.status == 409 && folder.contains(u'/')) {
        const DavReply parent = MakeFolders(folder.left(folder.lastIndexOf(u'/')));
        if (!parent)
            return parent;
        reply = MakeFolder(folder);
    }
    return reply;
}

DavReply CWebDav::Delete(const QString& path)
{
    Request r;
    r.method = "DELETE";
    r.path = path;
    DavReply reply = Perform(r);
    if (reply.status == 404)
        reply = DavReply{DavError::None, 404, {}, {}};
    return reply;
}

DavReply CWebDav::Move(const QString& from, const QString& to, bool overwrite)
{
    Request r;
    r.method = "MOVE";
    r.path = from;
    r.headers << "Destination: " + UrlOf(to).toUtf8()
              << (overwrite ? QByteArray("Overwrite: T") : QByteArray("Overwrite: F"));
    return Perform(r);
}

DavReply CWebDav::List(const QString& folderPath, QList<DavEntry>& entries)
{
    entries.clear();
    Request r;
    r.method = "PROPFIND";
    r.path = folderPath.isEmpty() || folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    r.headers << "Depth: 1"
              << "Content-Type: application/xml; charset=utf-8";
    r.hasBody = true;
    r.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
             "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getcontentlength/>"
             "<D:getlastmodified/></D:prop></D:propfind>";
    DavReply reply = Perform(r);
    if (!reply)
        return reply;

    // Hrefs may be absolute addresses or paths; compare decoded paths.
    const QString own = QUrl(UrlOf(r.path)).path(QUrl::FullyDecoded);
    auto trimmed = [](QString p) {
        while (p.endsWith(u'/'))
            p.chop(1);
        return p;
    };
    const QString ownPath = trimmed(own);
    QXmlStreamReader xml(reply.body);
    DavEntry entry;
    QString href;
    bool inResponse = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const bool dav = xml.namespaceUri() == QLatin1String("DAV:");
        if (xml.isStartElement() && dav) {
            const auto name = xml.name();
            if (name == QLatin1String("response")) {
                inResponse = true;
                entry = DavEntry{};
                href.clear();
            } else if (inResponse && name == QLatin1String("href")) {
                href = xml.readElementText();
            } else if (inResponse && name == QLatin1String("collection")) {
                entry.folder = true;
            } else if (inResponse && name == QLatin1String("getcontentlength")) {
                entry.size = xml.readElementText().trimmed().toLongLong();
            } else if (inResponse && name == QLatin1String("getlastmodified")) {
                entry.modified = HttpDate(xml.readElementText());
            }
        } else if (xml.isEndElement() && dav && xml.name() == QLatin1String("response")) {
            inResponse = false;
            const QString path = trimmed(QUrl(href).path(QUrl::FullyDecoded));
            if (path == ownPath || !path.startsWith(ownPath + u'/'))
                continue;
            entry.name = path.mid(ownPath.size() + 1);
            if (!entry.name.isEmpty() && !entry.name.contains(u'/'))
                entries << entry;
        }
    }
    if (xml.hasError()) {
        reply.error = DavError::Other;
        reply.message = QStringLiteral("服务器的文件夹列表无法读取");
    }
    return reply;
}

DavReply CWebDav::Lock(const QString& path, const QString& owner, int timeoutSeconds,
                       QString& token, QString* holder)
{
    token.clear();
    Request r;
    r.method = "LOCK";
    r.path = path;
    r.headers << "Depth: 0"
              << "Timeout: Second-" + QByteArray::number(timeoutSeconds)
              << "Content-Type: application/xml; charset=utf-8";
    r.hasBody = true;
    r.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
             "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
             "<D:locktype><D:write/></D:locktype><D:owner>" +
             XmlEscaped(owner) + "</D:owner></D:lockinfo>";
    DavReply reply = Perform(r);
    if (reply) {
        QByteArray value = r.lockToken;
        if (value.startsWith('<') && value.endsWith('>'))
            value = value.mid(1, value.size() - 2);
        token = QString::fromLatin1(value);
        if (token.isEmpty()) {
            reply.error = DavError::Other;
            reply.message = QStringLiteral("服务器没有给出锁");
        }
        return reply;
    }
    if (reply.error == DavError::Locked && holder) {
        // Who holds it: the lock's owner text.
        Request who;
        who.method = "PROPFIND";
        who.path = path;
        who.headers << "Depth: 0"
                    << "Content-Type: application/xml; charset=utf-8";
        who.hasBody = true;
        who.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\">"
                   "<D:prop><D:lockdiscovery/></D:prop></D:propfind>";
        const DavReply found = Perform(who);
        QXmlStreamReader xml(found.body);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.namespaceUri() == QLatin1String("DAV:") &&
                xml.name() == QLatin1String("owner")) {
                *holder = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                break;
            }
        }
    }
    return reply;
}

DavReply CWebDav::RefreshLock(const QString& path, const QString& token, int timeoutSeconds)
{
    Request r;
    r.method = "LOCK";
    r.path = path;
    r.headers << "If: (<" + token.toLatin1() + ">)"
              << "Timeout: Second-" + QByteArray::number(timeoutSeconds);
    return Perform(r);
}

DavReply CWebDav::Unlock(const QString& path, const QString& token)
{
    Request r;
    r.method = "UNLOCK";
    r.path = path;
    r.headers << "Lock-Token: <" + token.toLatin1() + ">";
    return Perform(r);
}

bool CWebDav::FetchServerKey(QString& pinnedKey, QString& fingerprint, QString& error)
{
    pinnedKey.clear();
    fingerprint.clear();
    const CurlLibrary* curl = CurlLibrary::Load();
    CURL* c = curl ? curl->easy_init() : nullptr;
    if (!c) {
        error = NoHandleText();
        return false;
    }
    const QByteArray url = m_account.url.toUtf8();
    curl->easy_setopt(c, CURLOPT_URL, url.constData());
    curl->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Only the certificate is wanted: no credentials go to a server not yet trusted.
    curl->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    curl->easy_setopt(c, CURLOPT_CERTINFO, 1L);
    curl->easy_setopt(c, CURLOPT_CUSTOMREQUEST, "OPTIONS");
    curl->easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl->easy_setopt(c, CURLOPT_TIMEOUT_MS, kConnectTimeoutMs);
    const CURLcode code = curl->easy_perform(c);
    QByteArray pem;
    if (code == CURLE_OK) {
        struct curl_certinfo* info = nullptr;
        if (curl->easy_getinfo(c, CURLINFO_CERTINFO, &info) == CURLE_OK && info &&
            info->num_of_certs > 0) {
            for (struct curl_slist* field = info->certinfo[0]; field; field = field->next) {
                const QByteArray line(field->data);
                if (line.startsWith("Cert:"))
                    pem = line.mid(5);
            }
        }
    }
    curl->easy_cleanup(c);
    if (code != CURLE_OK) {
        error = ErrorText(DavError::Unreachable) +
                QStringLiteral(" (%1)").arg(QString::fromUtf8(curl->easy_strerror(code)));
        return false;
    }
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    if (bio)
        BIO_free(bio);
    if (!cert) {
        error = QStringLiteral("服务器没有给出可读的证书");
        return false;
    }
    unsigned char digest[SHA256_DIGEST_LENGTH];
    unsigned char* der = nullptr;
    const int derSize = i2d_X509(cert, &der);
    if (derSize > 0) {
        SHA256(der, size_t(derSize), digest);
        fingerprint = Hex(digest, SHA256_DIGEST_LENGTH);
        OPENSSL_free(der);
    }
    der = nullptr;
    const int keySize = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
    if (keySize > 0) {
        SHA256(der, size_t(keySize), digest);
        pinnedKey =
            QStringLiteral("sha256//") +
            QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(digest), SHA256_DIGEST_LENGTH).toBase64());
        OPENSSL_free(der);
    }
    X509_free(cert);
    if (pinnedKey.isEmpty() || fingerprint.isEmpty()) {
        error = QStringLiteral("服务器没有给出可读的证书");
        return false;
    }
    return true;
}
