/*
 * Turns the reading settings into a small text file and back, each value on the line after its
 * key. Reading starts from the defaults and replaces only what it recognises, so a missing file
 * still yields usable settings.
 */
#include "novel/ReadingSettings.h"

#include "base/AtomicFile.h"
#include "base/TextLines.h"

namespace
{

QString SettingsPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/reading.ini");
}

const QString kTheme = QStringLiteral("[THEME]");
const QString kTypewriter = QStringLiteral("[TYPEWRITER]");

} // namespace

QString ReadingSettings::ThemeName(Theme theme)
{
    switch (theme) {
    case Theme::Dark:
        return QStringLiteral("深色");
    case Theme::Green:
        return QStringLiteral("护眼");
    case Theme::Light:
        break;
    }
    return QStringLiteral("浅色");
}

ReadingSettings ReadingSettings::Read(const QString& programFolder)
{
    ReadingSettings settings;
    CTextLines lines;
    if (!lines.Load(SettingsPath(programFolder)))
        return settings;
    QString value;
    if (lines.FindLine(kTheme, value) && lines.NextValueLine(value)) {
        // The names compared are the ones Write stores, so renaming a theme in ThemeName makes
        // files already written fall back to Light.
        for (Theme theme : kThemes) {
            if (value == ThemeName(theme))
                settings.theme = theme;
        }
    }
    // Back to the start, so that the typewriter key is found even where it stands before the theme
    // key.
    lines.Rewind();
    settings.typewriter =
        lines.FindLine(kTypewriter, value) && lines.NextValueLine(value) && value == u"1";
    return settings;
}

FileResult ReadingSettings::Write(const QString& programFolder) const
{
    return WriteTextFile(SettingsPath(programFolder),
                         kTheme + QStringLiteral("\r\n") + ThemeName(theme) +
                             QStringLiteral("\r\n") + kTypewriter + QStringLiteral("\r\n") +
                             (typewriter ? u'1' : u'0') + QStringLiteral("\r\n"));
}
