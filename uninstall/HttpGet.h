#pragma once

#include <QByteArray>

// Every byte but an ASCII letter or digit becomes "%" and two uppercase hexadecimal digits; a
// GBK character is encoded byte by byte.
QByteArray UrlEncode(const QByteArray& text);

// Parts of an address "http://host[:port]/object"; port 80 when not given. False when the
// address has no host or an unusable port.
struct HttpAddress {
    QByteArray host;
    QByteArray object;
    int port = 80;
};
bool SplitUrl(const QByteArray& url, HttpAddress& address);

// One GET over a plain socket; out receives the whole raw answer (status line, headers, body).
// 0 when the request went out, 1 when the host did not resolve or no connection could be made.
int HttpGet(const QByteArray& url, QByteArray& out);

// The exact request sent for an object on a host.
QByteArray HttpRequest(const QByteArray& object, const QByteArray& host);
