#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The one place that converts between file bytes and in-memory text. Files are GB18030, which
// reads every GBK file unchanged and can store any character a writer types.
namespace TextCodec
{

QString Decode(QByteArrayView bytes);
QByteArray Encode(QStringView text);

// Multi-line texts live in memory with "\n" and in files with CR LF.
QString ToCrLf(const QString& text);
QString FromCrLf(const QString& text);

} // namespace TextCodec
