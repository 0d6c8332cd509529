#pragma once

#include <QString>
#include <QStringView>

// Novel and chapter names are stored as one field of a TAB-separated line, so they must be
// non-empty and free of TAB, CR and LF; surrounding blanks would be lost on the next read.
namespace NovelNames
{

// The longest name the name boxes take.
constexpr qsizetype kMaxLength = 200;

bool IsStorable(QStringView name);
// The name as it will read back: surrounding ASCII blanks removed.
QString Normalized(QStringView name);

} // namespace NovelNames
