/*
 * Stores the writing room's targets and column width as keys with a value on the next line, and
 * reads them back with each value checked by itself. One bad entry therefore costs only its own
 * default and not the others. The values are not independent, though: the unit decides which
 * widths are valid, and words and minutes may not both end up 0.
 */
#include "novel/RoomSettings.h"

#include "base/AtomicFile.h"
#include "base/TextLines.h"

namespace
{

QString SettingsPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/room.ini");
}

const QString kWords = QStringLiteral("[WORDS]");
const QString kMinutes = QStringLiteral("[MINUTES]");
const QString kWidth = QStringLiteral("[WIDTH]");
const QString kUnit = QStringLiteral("[UNIT]");
const QString kChars = QStringLiteral("chars");
const QString kPixels = QStringLiteral("pixels");

// Each search starts from the top, so the keys may be asked for in an order other than the file's.
bool ReadValue(CTextLines& lines, const QString& key, QString& value)
{
    lines.Rewind();
    return lines.FindLine(key, value) && lines.NextValueLine(value);
}

// The number under key when it is a whole number in [low, high]; otherwise fallback.
int ReadNumber(CTextLines& lines, const QString& key, int low, int high, int fallback)
{
    QString value;
    if (!ReadValue(lines, key, value))
        return fallback;
    bool ok = false;
    const int number = value.toInt(&ok);
    // ok is needed because toInt gives 0 for text that is no number, and 0 lies in the range of
    // words and minutes, where it means no target.
    return ok && number >= low && number <= high ? number : fallback;
}

QString Entry(const QString& key, const QString& value)
{
    return key + QStringLiteral("\r\n") + value + QStringLiteral("\r\n");
}

} // namespace

int RoomSettings::ClampWidth(int width, Unit unit)
{
    return unit == Unit::Chars ? qBound(kMinChars, width, kMaxChars)
                               : qBound(kMinPixels, width, kMaxPixels);
}

RoomSettings RoomSettings::Read(const QString& programFolder)
{
    RoomSettings settings;
    CTextLines lines;
    if (!lines.Load(SettingsPath(programFolder)))
        return settings;
    settings.words = ReadNumber(lines, kWords, 0, kMaxWords, settings.words);
    settings.minutes = ReadNumber(lines, kMinutes, 0, kMaxMinutes, settings.minutes);
    // Nothing to reach would open a room that can be left at once: the default target instead.
    if (settings.words == 0 && settings.minutes == 0)
        settings.words = RoomSettings().words;
    // The unit is read before the width although Write puts it after, because it picks the range:
    // 720 is kept under pixels, but under chars it exceeds 200 and becomes 36.
    QString unit;
    if (ReadValue(lines, kUnit, unit) && unit == kPixels)
        settings.unit = Unit::Pixels;
    const RoomSettings defaults;
    const int width = settings.unit == Unit::Chars
                          ? ReadNumber(lines, kWidth, kMinChars, kMaxChars, defaults.width)
                          : ReadNumber(lines, kWidth, kMinPixels, kMaxPixels, kDefaultPixels);
    settings.width = width;
    return settings;
}

FileResult RoomSettings::Write(const QString& programFolder) const
{
    // The width is clamped so that Read accepts it: 5 chars is stored as 10, whereas a stored 5
    // would come back as the default 36.
    return WriteTextFile(SettingsPath(programFolder),
                         Entry(kWords, QString::number(words)) +
                             Entry(kMinutes, QString::number(minutes)) +
                             Entry(kWidth, QString::number(ClampWidth(width, unit))) +
                             Entry(kUnit, unit == Unit::Pixels ? kPixels : kChars));
}
