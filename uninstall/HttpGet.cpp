#include "uninstall/HttpGet.h"

#include "uninstall/HttpSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{

constexpr int kTimeoutSeconds = 30;

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first IPv4 address of a host, in dotted form; empty when it does not resolve.
QByteArray ResolveHost(const QByteArray& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
        return {};
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &ipv4->sin_addr, dotted, sizeof dotted) != nullptr;
    freeaddrinfo(found);
    return ok ? QByteArray(dotted) : QByteArray();
}

} // namespace

QByteArray UrlEncode(const QByteArray& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        if (IsAsciiAlnum(c)) {
            out.append(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.append('%');
            out.append(kHex[byte >> 4]);
            out.append(kHex[byte & 0x0F]);
        }
    }
    return out;
}

bool SplitUrl(const QByteArray& url, HttpAddress& address)
{
    address = HttpAddress();
    QByteArray rest = url;
    const int scheme = rest.indexOf("://");
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    const int slash = rest.indexOf('/');
    QByteArray hostPort = slash >= 0 ? rest.left(slash) : rest;
    address.object = slash >= 0 ? rest.mid(slash) : QByteArray("/");
    const int colon = hostPort.indexOf(':');
    if (colon >= 0) {
        bool ok = false;
        address.port = hostPort.mid(colon + 1).toInt(&ok);
        if (!ok || address.port <= 0 || address.port > 65535)
            return false;
        hostPort.truncate(colon);
    }
    address.host = hostPort;
    return !address.host.isEmpty();
}

QByteArray HttpRequest(const QByteArray& object, const QByteArray& host)
{
    return "GET " + object + " HTTP/1.1\r\nHost: " + host +
           "\r\nAccept: */*\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)"
           "\r\nPragma: no-cache\r\nCache-Control: no-cache\r\nRange: bytes=0-\r\nConnection: "
           "close\r\n\r\n";
}

int HttpGet(const QByteArray& url, QByteArray& out)
{
    out.clear();
    HttpAddress address;
    if (!SplitUrl(url, address))
        return 1;
    const QByteArray ip = ResolveHost(address.host);
    if (ip.isEmpty())
        return 1;
    CHttpSocket socket;
    if (socket.Connect(ip.constData(), address.port, kTimeoutSeconds) != 0)
        return 1;
    const QByteArray request = HttpRequest(address.object, address.host);
    // A failed send still reads what the peer answers, if anything.
    socket.SendAll(request.constData(), request.size());
    socket.ReceiveAll(out);
    socket.Close();
    return 0;
}
