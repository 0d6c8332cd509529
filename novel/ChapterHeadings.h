#pragma once

#include <QString>
#include <QStringView>

// Which lines read as chapter headings: "第…章/回/节/卷/集/部/篇" with a number in digits or
// Chinese numerals, and the named parts of a serial (序章, 楔子, 番外, 尾声 …), alone or followed
// by a title. Export uses it to leave such names as they are; import splits a text at them.
namespace ChapterHeadings
{

// Longer lines are prose, not headings.
constexpr qsizetype kMaxHeadingLength = 50;

// The line without the blanks around it, ideographic spaces (a Chinese indent) included.
QStringView TrimBlanks(QStringView line);

// line is taken without its line end; blanks around it are ignored.
bool IsHeading(QStringView line);

// The heading as a chapter name: blanks (ideographic spaces too) around it removed, TABs and
// other control characters turned into spaces, so that it can be stored in the chapter list.
QString ChapterName(QStringView line);

// The name a chapter is exported under: unchanged when it reads as a heading, else
// "第N章 name" with N the next number of numbered (the count of chapters so prefixed).
QString ExportedName(const QString& name, int& numbered);

} // namespace ChapterHeadings
