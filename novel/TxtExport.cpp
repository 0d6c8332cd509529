/*
 * Turns a novel's chapters into the bytes of one text file, and reads the range, encoding and
 * line-end options from text. ExportNovel drives the path: ReadChapterRange reads the chapters
 * through ReadNovelChapters, FormatChapters lays them out with "\n" line ends, and Encode makes
 * the bytes. The count numbered ties the steps together: ChapterHeadings::ExportedName updates it,
 * so names must be passed to it in chapter order, beginning with the novel's first.
 */
#include "novel/TxtExport.h"

#include "base/TextCodec.h"
#include "base/WorkProgress.h"
#include "novel/ChapterHeadings.h"
#include "novel/ChapterItem.h"
#include "novel/NovelStore.h"

namespace
{

bool ParseNumber(QStringView text, int& number)
{
    // toInt fails on empty text and on overflow. Zero is refused too, so a typed 0 cannot be taken
    // for the Range.last that means the end.
    bool ok = false;
    number = text.trimmed().toInt(&ok);
    return ok && number >= 1;
}

} // namespace

namespace TxtExport
{

bool ParseRange(QStringView text, Range& range)
{
    const qsizetype dash = text.indexOf(u'-');
    // Filled apart from range, which stays as it was on failure. "3" gives 3 and 3, "3-" leaves
    // last at 0, "7-3" fails, and "-3" fails because nothing stands before the dash.
    Range parsed;
    if (dash < 0) {
        if (!ParseNumber(text, parsed.first))
            return false;
        parsed.last = parsed.first;
    } else {
        if (!ParseNumber(text.left(dash), parsed.first))
            return false;
        const QStringView last = text.mid(dash + 1).trimmed();
        if (!last.isEmpty() && (!ParseNumber(last, parsed.last) || parsed.last < parsed.first))
            return false;
    }
    range = parsed;
    return true;
}

bool ParseEncoding(QStringView text, Encoding& encoding)
{
    const QString name = text.trimmed().toString().toLower();
    if (name == u"utf-8" || name == u"utf8") {
        encoding = Encoding::Utf8;
        return true;
    }
    // GB18030 contains GBK, so both names lead to one encoder.
    if (name == u"gb18030" || name == u"gbk") {
        encoding = Encoding::Gb18030;
        return true;
    }
    return false;
}

bool ParseLineEnd(QStringView text, LineEnd& lineEnd)
{
    const QString name = text.trimmed().toString().toLower();
    if (name == u"crlf") {
        lineEnd = LineEnd::CrLf;
        return true;
    }
    if (name == u"lf") {
        lineEnd = LineEnd::Lf;
        return true;
    }
    return false;
}

QList<QStringView> Paragraphs(QStringView text)
{
    QList<QStringView> paragraphs;
    qsizetype start = 0;
    // With <= a text ending in a line break gets one last pass at start == size, which finds an
    // empty line and drops it.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView paragraph = ChapterHeadings::TrimBlanks(text.sliced(start, end - start));
        if (!paragraph.isEmpty())
            paragraphs.append(paragraph);
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
            text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return paragraphs;
}

QString FormatChapter(const QString& heading, QStringView text)
{
    QString out = heading + u'\n';
    // Only an estimate: each paragraph adds 4 characters, a break before, two of indent and a
    // break after, and the string grows if there are many short ones.
    out.reserve(text.size() + text.size() / 8 + heading.size() + 4);
    for (const QStringView paragraph : Paragraphs(text)) {
        out += u'\n';
        out += QStringLiteral("\u3000\u3000");
        out += paragraph;
        out += QStringLiteral("\n");
    }
    return out;
}

QString FormatChapters(const QList<Chapter>& chapters, int numbered)
{
    QString out;
    for (const Chapter& chapter : chapters) {
        // FormatChapter's text already ends in "\n", so one more makes the blank line.
        if (!out.isEmpty())
            out += u'\n';
        out += FormatChapter(ChapterHeadings::ExportedName(chapter.name, numbered), chapter.text);
    }
    return out;
}

QString PublishedChapter(const QStringList& names, int row, QStringView text)
{
    int numbered = 0;
    // The names are run through only for the count, so the chapter gets the number it has in a
    // full export. A row outside the list gives an empty name.
    for (int i = 0; i < row && i < names.size(); ++i)
        ChapterHeadings::ExportedName(names[i], numbered);
    const QString name = row >= 0 && row < names.size() ? names[row] : QString();
    return FormatChapter(ChapterHeadings::ExportedName(name, numbered), text);
}

QByteArray Encode(const QString& text, const Options& options)
{
    const QString lines =
        options.lineEnd == LineEnd::CrLf ? TextCodec::ToCrLf(text) : QString(text);
    if (options.encoding == Encoding::Gb18030)
        return TextCodec::Encode(lines);
    return lines.toUtf8();
}

FileResult ReadNovelChapters(const CNovelStore& store, const QString& id, QList<Chapter>& chapters,
                             const QHash<QString, QString>& overrides, CWorkProgress* progress)
{
    chapters.clear();
    if (FileResult usable = store.CheckNovel(id); !usable)
        return usable;
    QStringList items;
    if (FileResult read = store.ReadChapterList(id, items); !read)
        return read;
    chapters.reserve(items.size());
    CWorkProgress::SetTotal(progress, items.size());
    for (const QString& item : items) {
        if (CWorkProgress::Cancelled(progress)) {
            chapters.clear();
            return FileResult::Failure(QString(), QStringLiteral("导出已取消。"));
        }
        const QString chapterId = ChapterItem::Id(item);
        Chapter chapter{ChapterItem::Name(item), {}};
        // The presence of the id decides, not the text: a chapter emptied in overrides is exported
        // empty and not read from the store.
        if (const auto text = overrides.constFind(chapterId); text != overrides.constEnd()) {
            chapter.text = *text;
        } else if (FileResult read = store.ReadChapterText(id, chapterId, chapter.text); !read) {
            chapters.clear();
            return read;
        }
        chapters.append(chapter);
        CWorkProgress::Advance(progress);
    }
    return FileResult::Success();
}

FileResult ReadChapterRange(const CNovelStore& store, const QString& id, const Range& range,
                            QList<Chapter>& chapters, int& numbered,
                            const QHash<QString, QString>& overrides, CWorkProgress* progress)
{
    numbered = 0;
    if (FileResult read = ReadNovelChapters(store, id, chapters, overrides, progress); !read)
        return read;
    const int count = static_cast<int>(chapters.size());
    // The whole novel is read first because its count settles an open end. With 10 chapters "11-"
    // becomes 11 to 10 and fails, as does any range of a novel without chapters.
    const int last = range.last == 0 ? count : range.last;
    if (range.first < 1 || range.first > last || last > count) {
        chapters.clear();
        return FileResult::Failure(store.NovelFolder(id),
                                   QStringLiteral("章节范围 %1-%2 超出了小说的章节数 %3。")
                                       .arg(range.first)
                                       .arg(last)
                                       .arg(count));
    }
    // Chapters before the range keep their numbers: chapter 12 is "第12章" in any range.
    for (int i = 0; i < range.first - 1; ++i)
        ChapterHeadings::ExportedName(chapters[i].name, numbered);
    // Must follow the loop, which needs the names this cut drops. Range 3 to 5 is mid(2, 3).
    chapters = chapters.mid(range.first - 1, last - range.first + 1);
    return FileResult::Success();
}

FileResult ExportNovel(const CNovelStore& store, const QString& id, const Range& range,
                       const Options& options, QByteArray& bytes,
                       const QHash<QString, QString>& overrides, CWorkProgress* progress)
{
    bytes.clear();
    QList<Chapter> chapters;
    int numbered = 0;
    if (FileResult read =
            ReadChapterRange(store, id, range, chapters, numbered, overrides, progress);
        !read)
        return read;
    bytes = Encode(FormatChapters(chapters, numbered), options);
    return FileResult::Success();
}

} // namespace TxtExport
