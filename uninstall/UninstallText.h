#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Text helpers of the uninstaller: its files are GB18030 (a superset of GBK) and its names are
// compared ignoring ASCII letter case only, as the installer's lists were written for Windows.
namespace UninstallText
{

QString Decode(const QByteArray& bytes);
QByteArray Encode(const QString& text);
bool EqualsIgnoringAsciiCase(const QString& a, const QString& b);
QString AsciiLower(const QString& text);
// The lines of a text ended by CR, LF or CR LF, without their ends; a last empty line is dropped.
QList<QByteArray> SplitLines(const QByteArray& text);

} // namespace UninstallText
