#pragma once

#include <QByteArrayView>

// The length of the valid UTF-8 sequence that starts at bytes[i] (1 to 4), or 0 where none does:
// no overlong forms, no surrogates, nothing past U+10FFFF, nothing cut off by the end.
int Utf8SequenceAt(QByteArrayView bytes, qsizetype i);

// Whether all the bytes are valid UTF-8 (a byte-order mark included): what tells a UTF-8 file
// from a GB18030 one, whose Chinese is almost never valid UTF-8.
bool IsValidUtf8(QByteArrayView bytes);
