#pragma once

#include <QString>
#include <QStringView>

// The texts of a chapter split in two at the caret, and of two chapters merged into one. Texts
// are "\n"-separated, as the editor and the store hold them.
namespace ChapterSplit
{

// The name of a chapter split off at a line that is no heading.
QString UnnamedChapter();

struct Parts {
    // What stays in the chapter.
    QString before;
    // The text of the new chapter after it.
    QString after;
    QString newName;
};

// Splits text at caret (an index into text, clamped to it). When the caret's line is a chapter
// heading, the split is at the start of that line, the heading names the new chapter and leaves
// its text; otherwise the new chapter is unnamed. A split at the start of a line leaves the
// line end before it out of the first part, so that merging the two again gives the text back.
Parts Split(QStringView text, qsizetype caret);

// The next chapter's text following the chapter's own after a line end.
QString Merged(const QString& first, const QString& next);

} // namespace ChapterSplit
