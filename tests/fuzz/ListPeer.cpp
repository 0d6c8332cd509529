#include "ListPeer.h"

#include "LoopbackHttp.h"
#include "OnlineFixtures.h"

#include <memory>
#include <mutex>

namespace ListPeer
{

namespace
{

// Made before the server starts: its thread touches no Qt object, so that it owes Qt nothing
// when the process ends.
std::string bodyAnswer;
std::string packageAnswer;
std::mutex lock;
std::string marker;
std::string markedAnswer;

std::string Ok(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body.toStdString();
}

std::string Answer(const std::string& head)
{
    const std::string target = head.substr(0, head.find("\r\n"));
    if (target.rfind("CONNECT ", 0) == 0)
        return "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!marker.empty() && target.find(marker) != std::string::npos)
            return markedAnswer;
    }
    if (target.find(".zip") != std::string::npos || target.find("qx1") != std::string::npos)
        return packageAnswer;
    return bodyAnswer;
}

} // namespace

QByteArray Body()
{
    return QByteArrayLiteral("scribora fuzz body\r\n");
}

QString BodyDigest()
{
    return QString::fromLatin1(OnlineFixtures::Md5Hex(Body()));
}

void Start()
{
    static const std::unique_ptr<CLoopbackHttp> server = [] {
        bodyAnswer = Ok(Body());
        packageAnswer = Ok(OnlineFixtures::MakeZip(QByteArrayLiteral("file.txt"), Body()));
        auto made = std::make_unique<CLoopbackHttp>(&Answer);
        made->BecomeProxy();
        return made;
    }();
}

void SetAnswer(const QByteArray& newMarker, const QByteArray& answer)
{
    std::lock_guard<std::mutex> hold(lock);
    marker = newMarker.toStdString();
    markedAnswer = Ok(answer);
}

} // namespace ListPeer
