#pragma once

#include <QByteArray>
#include <QString>

// The text of an address as its page wrote it. The engine hands over addresses with "|" and
// every non-ASCII character percent-encoded, in UTF-8 or, for links on pages written in GBK,
// in GBK; command links are split and shown by that text.
QString NavigationText(const QByteArray& encodedUrl);
