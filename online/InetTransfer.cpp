#include "online/InetTransfer.h"

#include "online/CurlLibrary.h"

#include <QFile>

namespace
{

struct CurlFree {
    const CurlLibrary* api = nullptr;
    void operator()(CURL* curl) const { api->easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlFree>;

enum class Target { Text, Path, OpenFile };

// What a running transfer writes into and how far it got.
struct Sink {
    Target target = Target::Text;
    const CurlLibrary* api = nullptr;
    CURL* curl = nullptr;
    const std::atomic<int>* stop = nullptr;
    const std::atomic<bool>* abandoned = nullptr;
    QByteArray* text = nullptr;
    QString path;
    QFile* file = nullptr;
    std::unique_ptr<QFile> ownFile;
    ITransferProgress* progress = nullptr;
    qint64 total = 0;
    qint64 length = 0;
    bool lengthReported = false;
    bool stopSeen = false;
    bool createFailed = false;
    bool writeFailed = false;
    bool tooLong = false;
};

bool Stopping(const Sink& sink)
{
    return sink.stop->load() == 1 || sink.abandoned->load();
}

// The file of DownloadToFile is made only once the address answered, so an address that cannot
// be reached neither leaves an empty file nor empties the one already there.
bool EnsureFile(Sink& sink)
{
    if (sink.target != Target::Path || sink.ownFile)
        return true;
    sink.ownFile = std::make_unique<QFile>(sink.path);
    if (!sink.ownFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        sink.createFailed = true;
        return false;
    }
    sink.file = sink.ownFile.get();
    return true;
}

void ReportLength(Sink& sink)
{
    if (sink.lengthReported || !sink.progress || Stopping(sink))
        return;
    sink.lengthReported = true;
    curl_off_t announced = -1;
    sink.api->easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    sink.length = announced > 0 ? static_cast<qint64>(announced) : 1;
    sink.progress->OnLength(sink.length);
}

size_t WritePiece(char* data, size_t size, size_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (Stopping(sink)) {
        sink.stopSeen = true;
        return 0;
    }
    switch (sink.target) {
    case Target::Text:
        if (sink.text->size() + qint64(bytes) > CInetTransfer::kMaxTextBytes) {
            sink.tooLong = true;
            return 0;
        }
        sink.text->append(data, static_cast<qsizetype>(bytes));
        break;
    case Target::Path:
    case Target::OpenFile:
        if (!EnsureFile(sink))
            return 0;
        ReportLength(sink);
        if (sink.file->write(data, static_cast<qint64>(bytes)) != qint64(bytes)) {
            sink.writeFailed = true;
            return 0;
        }
        break;
    }
    sink.total += static_cast<qint64>(bytes);
    if (sink.progress && !Stopping(sink))
        sink.progress->OnReceived(sink.total, sink.length);
    return bytes;
}

int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    Sink& sink = *static_cast<Sink*>(user);
    if (Stopping(sink)) {
        sink.stopSeen = true;
        return 1;
    }
    return 0;
}

CurlHandle OpenRequest(const QString& url, Sink& sink, long chunkBytes)
{
    const CurlLibrary* api = CurlLibrary::Load();
    if (!api)
        return CurlHandle();
    CurlHandle curl(api->easy_init(), CurlFree{api});
    if (!curl)
        return curl;
    CURL* c = curl.get();
    sink.api = api;
    sink.curl = c;
    const QByteArray address = url.toUtf8();
    api->easy_setopt(c, CURLOPT_URL, address.constData());
    api->easy_setopt(c, CURLOPT_USERAGENT, "vode");
    api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api->easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    api->easy_setopt(c, CURLOPT_BUFFERSIZE, chunkBytes);
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, CInetTransfer::kTimeoutMs);
    // The receive time-out: a connection that brings nothing for that long has failed.
    api->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, CInetTransfer::kTimeoutMs / 1000);
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, &WritePiece);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    api->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckStop);
    api->easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
    return curl;
}

// Whether the server answered at all: a status line arrived.
bool Answered(const Sink& sink)
{
    long code = 0;
    sink.api->easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &code);
    return code > 0;
}

} // namespace

QString TransferStartText(qint64 length)
{
    return QStringLiteral("0 / %1 字节").arg(length);
}

QString TransferCounterText(qint64 total, qint64 length)
{
    const qint64 percent = length > 0 ? total * 100 / length : 0;
    return QStringLiteral("%1 / %2 字节(%3%)").arg(total).arg(length).arg(percent);
}

CInetTransfer::CInetTransfer() : m_stop(std::make_shared<std::atomic<int>>(0)) {}

CInetTransfer::CInetTransfer(StopFlag stop)
    : m_stop(stop ? std::move(stop) : std::make_shared<std::atomic<int>>(0))
{
}

CInetTransfer::~CInetTransfer() = default;

void CInetTransfer::RequestStop()
{
    m_stop->store(1);
}

bool CInetTransfer::StopRequested() const
{
    return m_stop->load() == 1 || m_abandoned.load();
}

void CInetTransfer::Abandon()
{
    m_abandoned = true;
}

int CInetTransfer::FetchText(const QString& url, QByteArray& out, bool* complete)
{
    m_stop->store(0);
    out.clear();
    if (complete)
        *complete = false;
    Sink sink;
    sink.target = Target::Text;
    sink.stop = m_stop.get();
    sink.abandoned = &m_abandoned;
    sink.text = &out;
    const CurlHandle curl = OpenRequest(url, sink, kChunkBytes);
    if (!curl)
        return NoRoot;
    const CURLcode code = sink.api->easy_perform(curl.get());
    if (code != CURLE_OK && !sink.stopSeen && !sink.tooLong && !Answered(sink))
        return UrlFailed;
    if (complete) {
        long status = 0;
        sink.api->easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        *complete = code == CURLE_OK && !sink.stopSeen && status >= 200 && status < 300;
    }
    return Finished;
}

int CInetTransfer::DownloadToFile(const QString& url, const QString& path)
{
    m_stop->store(0);
    Sink sink;
    sink.target = Target::Path;
    sink.stop = m_stop.get();
    sink.abandoned = &m_abandoned;
    sink.path = path;
    const CurlHandle curl = OpenRequest(url, sink, kFileChunkBytes);
    if (!curl)
        return NoRoot;
    const CURLcode code = sink.api->easy_perform(curl.get());
    if (sink.createFailed)
        return FileNotCreated;
    if (sink.stopSeen)
        return Stopped;
    if (code != CURLE_OK && !Answered(sink))
        return UrlFailed;
    // An empty answer still makes its file.
    if (!EnsureFile(sink))
        return FileNotCreated;
    return Finished;
}

int CInetTransfer::DownloadWithProgress(const QString& url, QFile& file,
                                        ITransferProgress* progress)
{
    Sink sink;
    sink.target = Target::OpenFile;
    sink.stop = m_stop.get();
    sink.abandoned = &m_abandoned;
    sink.file = &file;
    sink.progress = progress;
    const CurlHandle curl = OpenRequest(url, sink, kProgressChunkBytes);
    if (!curl)
        return NoRoot;
    const CURLcode code = sink.api->easy_perform(curl.get());
    if (code != CURLE_OK && !sink.stopSeen && !Answered(sink))
        return NoRoot;
    if (!sink.stopSeen)
        ReportLength(sink);
    return Finished;
}
