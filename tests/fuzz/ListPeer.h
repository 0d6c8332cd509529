#pragma once

#include <QByteArray>
#include <QString>

// The server end of the update and tool lists for the fuzz targets: every address a list names
// (through the loopback server standing in as proxy) answers with one known file, or with a ZIP
// package of it where the address names a package, so that a list a fuzzer writes can pass the
// digest check and reach the steps after it. https addresses are refused.
namespace ListPeer
{

// The file every plain address serves, and its MD5 in hex as a list gives it.
QByteArray Body();
QString BodyDigest();
// Starts the server once and sends this process's http and https addresses to it.
void Start();
// What an address containing marker answers, instead of the known file; empty for none.
void SetAnswer(const QByteArray& marker, const QByteArray& answer);

} // namespace ListPeer
