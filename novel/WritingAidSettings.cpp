/*
 * Reads and writes three on/off switches as a small text file, each a key line followed by a value
 * line. Reading looks up each key on its own, and writing replaces all three together.
 */
#include "novel/WritingAidSettings.h"

#include "base/AtomicFile.h"
#include "base/TextLines.h"

namespace
{

QString SettingsPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/writingaid.ini");
}

const QString kPairs = QStringLiteral("[PAIRS]");
const QString kWidth = QStringLiteral("[WIDTH]");
const QString kIndent = QStringLiteral("[INDENT]");

// Only "1" turns an aid on: anything else the file may hold leaves typing as it is.
bool ReadSwitch(CTextLines& lines, const QString& key)
{
    // Each search starts from the top, so the keys may stand in any order in the file.
    lines.Rewind();
    QString value;
    return lines.FindLine(key, value) && lines.NextValueLine(value) && value == u"1";
}

QString SwitchText(const QString& key, bool on)
{
    // With pairs on, the first two lines are "[PAIRS]" and "1".
    return key + QStringLiteral("\r\n") + (on ? u'1' : u'0') + QStringLiteral("\r\n");
}

} // namespace

WritingAidSettings WritingAidSettings::Read(const QString& programFolder)
{
    WritingAidSettings settings;
    CTextLines lines;
    // Without a loaded file the defaults stand: all three off.
    if (!lines.Load(SettingsPath(programFolder)))
        return settings;
    settings.pairs = ReadSwitch(lines, kPairs);
    settings.width = ReadSwitch(lines, kWidth);
    settings.indent = ReadSwitch(lines, kIndent);
    return settings;
}

FileResult WritingAidSettings::Write(const QString& programFolder) const
{
    return WriteTextFile(SettingsPath(programFolder), SwitchText(kPairs, pairs) +
                                                          SwitchText(kWidth, width) +
                                                          SwitchText(kIndent, indent));
}
