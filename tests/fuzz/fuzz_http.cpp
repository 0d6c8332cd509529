// Answers of an HTTP server, byte for byte as a fuzzer makes them, to the three transfer
// functions: each ends with one of its result codes, never hangs on an answer that is over, and
// keeps at most what it promises. The first byte picks the function.

#include "FuzzSupport.h"
#include "LoopbackHttp.h"
#include "online/InetTransfer.h"

#include <QFile>
#include <mutex>

namespace
{

std::mutex answerLock;
std::string answer;
int requests = 0;

CLoopbackHttp& Server()
{
    static CLoopbackHttp server([](const std::string&) {
        std::lock_guard<std::mutex> hold(answerLock);
        // Redirects come back here too (the server is every address's proxy); after the first
        // request of an input they end, so that a redirect to itself cannot loop for long.
        return requests++ == 0 ? answer : std::string("HTTP/1.1 404 Not Found\r\n\r\n");
    });
    static const bool proxied = (server.BecomeProxy(), true);
    (void)proxied;
    return server;
}

class Progress : public ITransferProgress
{
public:
    void OnLength(qint64 length) override
    {
        if (length <= 0)
            Fuzz::Fail("a length that is not positive");
    }
    void OnReceived(qint64 total, qint64) override
    {
        if (total < m_total)
            Fuzz::Fail("the received total went down");
        m_total = total;
    }
    qint64 Total() const { return m_total; }

private:
    qint64 m_total = 0;
};

bool KnownResult(int result)
{
    switch (result) {
    case CInetTransfer::Finished:
    case CInetTransfer::FileNotCreated:
    case CInetTransfer::NoRoot:
    case CInetTransfer::UrlFailed:
    case CInetTransfer::ReadException:
    case CInetTransfer::Stopped:
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString url = QString::fromStdString(Server().Address()) + QStringLiteral("/main.htm");
    {
        std::lock_guard<std::mutex> hold(answerLock);
        answer.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        requests = 0;
    }
    CInetTransfer transfer;
    const QString path = Fuzz::Scratch() + QStringLiteral("download.dat");
    QFile::remove(path);
    int result = 0;
    switch (data[0] % 3) {
    case 0: {
        QByteArray text;
        result = transfer.FetchText(url, text);
        if (text.size() > CInetTransfer::kMaxTextBytes || text.size() > qsizetype(size))
            Fuzz::Fail("more text than the answer held");
        break;
    }
    case 1:
        result = transfer.DownloadToFile(url, path);
        if (QFile(path).size() > qint64(size))
            Fuzz::Fail("a longer file than the answer held");
        break;
    default: {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            Fuzz::Fail("cannot open the download file");
        Progress progress;
        result = transfer.DownloadWithProgress(url, file, &progress);
        file.close();
        if (progress.Total() != file.size())
            Fuzz::Fail("the reported total differs from the file");
        break;
    }
    }
    if (!KnownResult(result))
        Fuzz::Fail("an unknown result code");
    return 0;
}
