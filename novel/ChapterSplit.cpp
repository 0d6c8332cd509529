#include "novel/ChapterSplit.h"

#include "novel/ChapterHeadings.h"
#include "novel/NovelNames.h"

namespace ChapterSplit
{

QString UnnamedChapter()
{
    return QStringLiteral("未命名章节");
}

Parts Split(QStringView text, qsizetype caret)
{
    caret = qBound(qsizetype(0), caret, text.size());
    const qsizetype lineStart = caret == 0 ? 0 : text.lastIndexOf(u'\n', caret - 1) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', caret);
    if (lineEnd < 0)
        lineEnd = text.size();
    const QStringView line = text.sliced(lineStart, lineEnd - lineStart);

    Parts parts;
    qsizetype cut = caret;
    qsizetype rest = caret;
    const QString heading = NovelNames::Normalized(ChapterHeadings::ChapterName(line));
    // A heading that could not be stored in the chapter list stays in the text.
    if (ChapterHeadings::IsHeading(line) && NovelNames::IsStorable(heading)) {
        parts.newName = heading;
        cut = lineStart;
        rest = lineEnd < text.size() ? lineEnd + 1 : lineEnd;
    } else {
        parts.newName = UnnamedChapter();
    }
    const bool atLineStart = cut > 0 && text[cut - 1] == u'\n';
    parts.before = text.first(atLineStart ? cut - 1 : cut).toString();
    parts.after = text.sliced(rest).toString();
    return parts;
}

QString Merged(const QString& first, const QString& next)
{
    return first + u'\n' + next;
}

} // namespace ChapterSplit
