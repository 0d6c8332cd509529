#include "novel/EpubSettings.h"

#include "base/AtomicFile.h"
#include "base/TextLines.h"
#include "novel/ChapterHeadings.h"

namespace
{

QString SettingsPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/epub.ini");
}

} // namespace

EpubSettings EpubSettings::Read(const QString& programFolder)
{
    EpubSettings settings;
    CTextLines lines;
    if (!lines.Load(SettingsPath(programFolder)))
        return settings;
    QString value;
    if (lines.FindLine(QStringLiteral("[AUTHOR]"), value) && lines.NextLine(value))
        settings.author = CleanAuthor(value);
    return settings;
}

FileResult EpubSettings::Write(const QString& programFolder) const
{
    return WriteTextFile(SettingsPath(programFolder),
                         QStringLiteral("[AUTHOR]\r\n%1\r\n").arg(CleanAuthor(author)));
}

QString EpubSettings::CleanAuthor(QStringView author)
{
    // A line break would end the value in the file; a heading's rule keeps a name on one line.
    return ChapterHeadings::ChapterName(author);
}
