#include "novel/EditorSettings.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace
{

QString AutoSavePath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/autosave.ini");
}

QString FontPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/xsfont.ini");
}

// The leading decimal number of a value, as a C reader of the file would take it.
int LeadingNumber(const QString& value)
{
    const QString text = value.trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
        ++end;
    bool ok = false;
    const int number = text.left(end).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

namespace EditorSettings
{

int ReadAutoSaveMinutes(const QString& programFolder)
{
    CTextLines lines;
    if (!lines.Load(AutoSavePath(programFolder)))
        return 0;
    QString value;
    if (!lines.FindLine(QStringLiteral("[TM]"), value) || !lines.NextValueLine(value))
        return 0;
    return LeadingNumber(value);
}

FileResult WriteAutoSaveMinutes(const QString& programFolder, int minutes)
{
    return WriteWholeFile(AutoSavePath(programFolder), "[TM]\r\n" + QByteArray::number(minutes));
}

LogFont LoadEditorFont(const QString& programFolder, double dpiY)
{
    QByteArray bytes;
    const FileResult read = ReadWholeFile(FontPath(programFolder), bytes);
    if (!read || read.missing)
        return LogFont::Default(dpiY);
    return LogFont::FromBytes(bytes);
}

FileResult SaveEditorFont(const QString& programFolder, const LogFont& font)
{
    return WriteWholeFile(FontPath(programFolder), font.ToBytes());
}

} // namespace EditorSettings

LogFont LogFont::Default(double dpiY)
{
    LogFont font;
    font.height = -static_cast<qint32>(std::lround(18.0 * dpiY / 72.0));
    font.SetFaceName(QStringLiteral("宋体"));
    return font;
}

LogFont LogFont::FromBytes(const QByteArray& bytes)
{
    char raw[kSize] = {};
    std::memcpy(raw, bytes.constData(), static_cast<size_t>(qMin<qsizetype>(bytes.size(), kSize)));
    LogFont font;
    font.height = qFromLittleEndian<qint32>(raw);
    font.width = qFromLittleEndian<qint32>(raw + 4);
    font.escapement = qFromLittleEndian<qint32>(raw + 8);
    font.orientation = qFromLittleEndian<qint32>(raw + 12);
    font.weight = qFromLittleEndian<qint32>(raw + 16);
    quint8* bytesAt[] = {&font.italic,  &font.underline,     &font.strikeOut,
                         &font.charSet, &font.outPrecision,  &font.clipPrecision,
                         &font.quality, &font.pitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *bytesAt[i] = static_cast<quint8>(raw[20 + i]);
    // The face ends at its NUL, or at the end of the field when a file has none.
    const char* face = raw + 28;
    font.faceName = QByteArray(face, static_cast<qsizetype>(strnlen(face, kFaceBytes)));
    return font;
}

QByteArray LogFont::ToBytes() const
{
    QByteArray out(kSize, '\0');
    char* raw = out.data();
    qToLittleEndian<qint32>(height, raw);
    qToLittleEndian<qint32>(width, raw + 4);
    qToLittleEndian<qint32>(escapement, raw + 8);
    qToLittleEndian<qint32>(orientation, raw + 12);
    qToLittleEndian<qint32>(weight, raw + 16);
    raw[20] = static_cast<char>(italic);
    raw[21] = static_cast<char>(underline);
    raw[22] = static_cast<char>(strikeOut);
    raw[23] = static_cast<char>(charSet);
    raw[24] = static_cast<char>(outPrecision);
    raw[25] = static_cast<char>(clipPrecision);
    raw[26] = static_cast<char>(quality);
    raw[27] = static_cast<char>(pitchAndFamily);
    std::memcpy(raw + 28, faceName.constData(),
                static_cast<size_t>(qMin<qsizetype>(faceName.size(), kFaceBytes - 1)));
    return out;
}

QString LogFont::FaceName() const
{
    return TextCodec::Decode(faceName);
}

void LogFont::SetFaceName(const QString& face)
{
    faceName.clear();
    // Whole characters only, so the stored name never ends in half a character.
    for (qsizetype i = 0; i < face.size();) {
        const qsizetype step = face[i].isHighSurrogate() && i + 1 < face.size() ? 2 : 1;
        const QByteArray bytes = TextCodec::Encode(QStringView(face).mid(i, step));
        if (faceName.size() + bytes.size() > kFaceBytes - 1)
            break;
        faceName += bytes;
        i += step;
    }
}

bool LogFont::operator==(const LogFont& o) const
{
    return ToBytes() == o.ToBytes();
}
