#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The two settings every editor page reads when it opens: the auto-save period in
// data/autosave.ini and the chapter text font in data/xsfont.ini.
namespace EditorSettings
{

// programFolder ends with "/". Minutes from the "[TM]" key; 0 (off) when the file or value is
// missing or not a number.
int ReadAutoSaveMinutes(const QString& programFolder);
// "[TM]", CR LF, the minutes, no line end after them.
FileResult WriteAutoSaveMinutes(const QString& programFolder, int minutes);

} // namespace EditorSettings

// A font description in its 60-byte file form: five little-endian 32-bit fields, eight bytes,
// and a NUL-terminated GB18030 face name of at most 31 bytes.
struct LogFont {
    static constexpr int kSize = 60;
    static constexpr int kFaceBytes = 32;

    qint32 height = 0; // negative: character height in pixels
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 0;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 0;
    // The stored face bytes up to the first NUL.
    QByteArray faceName;

    // 18 points of 宋体 on a screen with dpiY vertical dots per inch.
    static LogFont Default(double dpiY);
    // Missing bytes of a short input read as 0.
    static LogFont FromBytes(const QByteArray& bytes);
    QByteArray ToBytes() const;

    QString FaceName() const;
    // Keeps whole characters within 31 bytes.
    void SetFaceName(const QString& face);

    bool operator==(const LogFont& other) const;
};

namespace EditorSettings
{

// The stored font, or the default when the file is missing or cannot be read.
LogFont LoadEditorFont(const QString& programFolder, double dpiY);
FileResult SaveEditorFont(const QString& programFolder, const LogFont& font);

} // namespace EditorSettings
