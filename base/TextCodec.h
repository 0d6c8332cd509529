#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The one place that converts between file bytes and in-memory text. Files are GB18030, which
// reads every GBK file unchanged and can store any character a writer types.
//
// Decoding loses nothing: a byte that is not part of a valid character (also an incomplete
// character at the end) becomes the lone surrogate U+DC80 + byte, which Encode turns back into
// that byte; NUL and lone CR are kept as characters. The single byte 0x80 reads as "€" (the euro
// sign of GBK as Windows writes it), which GB18030 writes as A2 E3: that is the one case where
// encoding the decoded text does not give the bytes back, and Decode says so through exact.
namespace TextCodec
{

QString Decode(QByteArrayView bytes, bool* exact = nullptr);
QByteArray Encode(QStringView text);

// The bytes text takes in a file: encoded, with each "\n" written as CR LF.
qsizetype FileByteCount(QStringView text);

// Multi-line texts live in memory with "\n" and in files with CR LF: FromCrLf turns each CR LF
// into "\n" and ToCrLf each "\n" into CR LF, so a CR before a CR LF survives both ways.
QString ToCrLf(QStringView text);
QString FromCrLf(QStringView text);

} // namespace TextCodec
