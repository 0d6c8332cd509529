/*
 * Takes a text file from raw bytes to a novel in the library. DetectEncoding chooses the encoding
 * Decode needs, SplitChapters cuts the decoded text into chapters, and WriteNovel stores them
 * before AddNovelRow adds the index row; AddNovel does those last two in one call. Detection and
 * decoding judge unmarked UTF-8 by the same scan, so they agree on it. The import mark spans the
 * writing: it is set before the novel's files are created and taken off once the row is in, and
 * RemoveUnfinishedImports relies on it to find what an interrupted run left.
 */
#include "novel/TxtImport.h"

#include "base/TextCodec.h"
#include "base/Utf8.h"
#include "base/WorkProgress.h"
#include "novel/ChapterHeadings.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "novel/NovelNames.h"
#include "novel/NovelStore.h"

#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace
{

bool DecodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes, QString& text)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object and the work happens in this assignment, so hasError() means
    // something only after it. On failure text still holds what was decoded.
    text = decoder.decode(bytes);
    // The UTF-16 decoder passes unpaired surrogates through; no file can store them.
    return !decoder.hasError() && QStringView(text).isValidUtf16();
}

// What a UTF-8 reading of the bytes finds: characters of more than one byte, and bytes that
// belong to no valid sequence (with the lines, from 1, of the first few).
using TxtImport::DecodeErrors;

// ASCII counts in neither field, because it reads the same in UTF-8 and GB18030 and says nothing
// about which one it is. wide counts characters, errors.bytes single bytes.
struct Utf8Evidence {
    qsizetype wide = 0;
    DecodeErrors errors;
};

constexpr int kListedLines = 5;

Utf8Evidence ScanUtf8(QByteArrayView bytes)
{
    Utf8Evidence found;
    qsizetype line = 1;
    // Lines arrive in rising order, so comparing with the last listed one is enough to list a line
    // once. A sixth line with bad bytes only sets moreLines.
    const auto bad = [&found, &line] {
        DecodeErrors& errors = found.errors;
        ++errors.bytes;
        if (!errors.lines.isEmpty() && errors.lines.last() == line)
            return;
        if (errors.lines.size() < kListedLines)
            errors.lines.append(line);
        else
            errors.moreLines = true;
    };
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            line += c == '\n';
            ++i;
            continue;
        }
        const int length = Utf8SequenceAt(bytes, i);
        const bool valid = length > 1;
        if (valid) {
            ++found.wide;
            i += length;
        } else {
            bad();
            // One byte is skipped, not more, so a valid sequence right behind a bad byte is still
            // found.
            ++i;
        }
    }
    return found;
}

// A handful of bad bytes among many characters of several bytes is UTF-8 with errors; text in
// another encoding read as UTF-8 has more bad bytes than good characters.
bool LooksLikeUtf8(const Utf8Evidence& found)
{
    // 3 bad bytes need at least 60 wide characters. Pure ASCII has no bad bytes and passes.
    return found.errors.bytes == 0 || found.errors.bytes * 20 <= found.wide;
}

// The share of NUL bytes on even and odd positions of the first bytes tells UTF-16 text from
// any byte encoding, which has no NUL in text.
TxtImport::Encoding Utf16ByNuls(QByteArrayView bytes, bool& found)
{
    const qsizetype sample = qMin<qsizetype>(bytes.size() & ~qsizetype(1), 4096);
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < sample; i += 2) {
        even += bytes[i] == '\0';
        odd += bytes[i + 1] == '\0';
    }
    // Of 2048 byte pairs one side needs at least 512 NULs and the other at most 255. UTF-16 text
    // with few characters below U+0100 has few NULs and is not found here.
    found = sample >= 2 && qMax(even, odd) * 4 >= sample / 2 && qMin(even, odd) * 8 < sample / 2;
    // An ASCII character has its zero byte second in little-endian order, at an odd position. The
    // answer counts only when found is true.
    return odd > even ? TxtImport::Encoding::Utf16Le : TxtImport::Encoding::Utf16Be;
}

QString JoinLines(const QList<QStringView>& lines)
{
    qsizetype first = 0;
    qsizetype last = lines.size();
    while (first < last && lines[first].trimmed().isEmpty())
        ++first;
    while (last > first && lines[last - 1].trimmed().isEmpty())
        --last;
    qsizetype size = 0;
    for (qsizetype i = first; i < last; ++i)
        size += lines[i].size() + 1;
    QString text;
    text.reserve(size);
    for (qsizetype i = first; i < last; ++i) {
        if (i > first)
            text += u'\n';
        text += lines[i];
    }
    return text;
}

bool HasText(const QList<QStringView>& lines)
{
    for (const QStringView line : lines) {
        for (const QChar c : line) {
            if (!c.isSpace())
                return true;
        }
    }
    return false;
}

} // namespace

namespace TxtImport
{

Encoding DetectEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16Be;
    bool utf16 = false;
    // Must come before the UTF-8 test: NUL is a one-byte character there, so ASCII text stored as
    // UTF-16 would pass as valid UTF-8. Empty input falls through to Utf8.
    const Encoding wide = Utf16ByNuls(bytes, utf16);
    if (utf16)
        return wide;
    return LooksLikeUtf8(ScanUtf8(bytes)) ? Encoding::Utf8 : Encoding::Gb18030;
}

QString EncodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("utf-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("utf-8-bom");
    case Encoding::Utf16Le:
        return QStringLiteral("utf-16le");
    case Encoding::Utf16Be:
        return QStringLiteral("utf-16be");
    case Encoding::Gb18030:
        break;
    }
    return QStringLiteral("gb18030");
}

bool ParseEncoding(QStringView name, QByteArrayView bytes, Encoding& encoding)
{
    // The bytes are looked at only for a plain "utf-8" or "utf-16", where the mark settles the
    // variant. An unknown name leaves encoding as it was.
    const QString key = name.trimmed().toString().toLower();
    if (key == u"utf-8" || key == u"utf8")
        encoding = bytes.startsWith("\xEF\xBB\xBF") ? Encoding::Utf8Bom : Encoding::Utf8;
    else if (key == u"utf-8-bom")
        encoding = Encoding::Utf8Bom;
    else if (key == u"utf-16le")
        encoding = Encoding::Utf16Le;
    else if (key == u"utf-16be")
        encoding = Encoding::Utf16Be;
    else if (key == u"utf-16" || key == u"utf16")
        encoding = bytes.startsWith("\xFE\xFF") ? Encoding::Utf16Be : Encoding::Utf16Le;
    else if (key == u"gb18030" || key == u"gbk" || key == u"gb2312")
        encoding = Encoding::Gb18030;
    else
        return false;
    return true;
}

bool Decode(QByteArrayView bytes, Encoding encoding, QString& text, DecodeErrors* errors)
{
    if (errors)
        *errors = DecodeErrors();
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom: {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        // A file known as UTF-8 by its mark alone has not been through this scan in DetectEncoding
        // and can still fail here.
        const Utf8Evidence found = ScanUtf8(bytes);
        if (!LooksLikeUtf8(found)) {
            text.clear();
            return false;
        }
        // Each bad byte stays in the text as U+FFFD rather than being guessed at.
        text = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless).decode(bytes);
        if (errors)
            *errors = found.errors;
        return true;
    }
    case Encoding::Utf16Le:
        if (bytes.startsWith("\xFF\xFE"))
            bytes = bytes.sliced(2);
        return DecodeWith(QStringDecoder::Utf16LE, bytes, text);
    case Encoding::Utf16Be:
        if (bytes.startsWith("\xFE\xFF"))
            bytes = bytes.sliced(2);
        return DecodeWith(QStringDecoder::Utf16BE, bytes, text);
    case Encoding::Gb18030:
        break;
    }
    text = TextCodec::Decode(bytes);
    return true;
}

QString DescribeErrors(const DecodeErrors& errors, Encoding encoding)
{
    if (errors.bytes == 0)
        return QString();
    QStringList lines;
    for (const qsizetype line : errors.lines)
        lines << QString::number(line);
    return QStringLiteral("有 %1 个字节不是有效的 %2 文本（第 %3 行%4），已用“\uFFFD”代替。")
        .arg(errors.bytes)
        .arg(EncodingName(encoding).toUpper(), lines.join(QStringLiteral("、")),
             errors.moreLines ? QStringLiteral("等") : QString());
}

QList<Chapter> SplitChapters(QStringView text)
{
    QList<Chapter> chapters;
    QString name;
    QList<QStringView> lines;
    bool headed = false;
    // Ends the chapter gathered so far. headed is false only before the first heading, where blank
    // text makes no chapter; a heading followed directly by another one keeps its empty chapter.
    const auto close = [&] {
        if (headed)
            chapters.append({name, JoinLines(lines)});
        else if (HasText(lines))
            chapters.append({QStringLiteral("前言"), JoinLines(lines)});
        lines.clear();
    };
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.sliced(start, end - start);
        if (ChapterHeadings::IsHeading(line)) {
            // close() has to run before name and headed change, as it stores the previous chapter
            // under them.
            close();
            name = ChapterHeadings::ChapterName(line);
            headed = true;
        } else {
            lines.append(line);
        }
        // Taken as two breaks, "a\r\nb" would gain an empty line and come out as "a\n\nb".
        if (end + 1 < size && text[end] == u'\r' && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    close();
    if (chapters.size() == 1 && !headed)
        chapters.first().name = QStringLiteral("正文");
    // WriteNovel refuses an empty list, so an empty text still yields one chapter here.
    if (chapters.isEmpty())
        chapters.append({QStringLiteral("正文"), QString()});
    return chapters;
}

QString NovelNameFor(const QString& filePath)
{
    QString name = ChapterHeadings::ChapterName(QFileInfo(filePath).completeBaseName());
    name = NovelNames::Normalized(name);
    return NovelNames::IsStorable(name) ? name : NewNovelTexts::Name();
}

QString TitleIn(QStringView text)
{
    // A title further down is part of the story (a book its characters read).
    constexpr int kLinesLooked = 10;
    int looked = 0;
    qsizetype start = 0;
    while (start < text.size() && looked < kLinesLooked) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = ChapterHeadings::TrimBlanks(text.sliced(start, end - start));
        start = end + 1;
        if (line.isEmpty())
            continue;
        ++looked;
        QStringView title;
        // The count keeps out a line such as "《A》和《B》", which starts and ends with the marks but
        // names two books. Both "书名" prefixes are 3 code units long, colon included.
        if (line.startsWith(u'《') && line.endsWith(u'》') && line.count(u'》') == 1)
            title = line.sliced(1, line.size() - 2);
        else if (line.startsWith(QStringView(u"书名：")) || line.startsWith(QStringView(u"书名:")))
            title = line.sliced(3);
        else
            continue;
        const QString name = NovelNames::Normalized(ChapterHeadings::TrimBlanks(title));
        // The name goes into the index line as typed names do: one that could not is no title.
        const bool storable =
            NovelNames::IsStorable(name) && name.size() <= NovelNames::kMaxLength &&
            std::none_of(name.cbegin(), name.cend(),
                         [](QChar c) { return c.category() == QChar::Other_Control; });
        // The first line that looks like a title decides: if it cannot be stored, the search ends
        // and NovelNameFor falls back to the file name.
        return storable ? name : QString();
    }
    return QString();
}

QString NovelNameFor(const QString& filePath, QStringView text)
{
    const QString title = TitleIn(text);
    return title.isEmpty() ? NovelNameFor(filePath) : title;
}

Result WriteNovel(CNovelStore& store, const std::function<bool(const QString&)>& taken,
                  const QString& name, const QList<Chapter>& chapters, const QDateTime& now,
                  CWorkProgress* progress)
{
    Result result;
    result.name = NovelNames::Normalized(name);
    // The name and the list are checked before an id is chosen, so these failures have no folder
    // to remove.
    if (!NovelNames::IsStorable(result.name)) {
        result.file = FileResult::Failure(
            QString(), QStringLiteral("小说名称不能为空，也不能含有制表符或换行。"));
        return result;
    }
    if (chapters.isEmpty()) {
        result.file = FileResult::Failure(QString(), QStringLiteral("没有可导入的章节。"));
        return result;
    }
    // An index row may exist without a folder and a folder without a row, hence both tests. taken
    // may be an empty function.
    const QString id = NovelIds::MakeNovelId(now, [&](const QString& candidate) {
        return store.NovelExists(candidate) || (taken && taken(candidate));
    });
    if (id.isEmpty()) {
        result.file =
            FileResult::Failure(store.LibraryFolder(), QStringLiteral("找不到可用的小说编号。"));
        return result;
    }
    // Failures from here on go through fail. result.id is still empty then, as it is set only at
    // the end.
    const auto fail = [&](const FileResult& failure) {
        // A novel that is not complete is not left behind.
        store.DeleteNovelFolder(id);
        result.file = failure;
        return result;
    };
    // The mark goes first, so a run cut short at a later file leaves a folder that
    // RemoveUnfinishedImports can recognise.
    if (FileResult marked = store.MarkImporting(id); !marked)
        return fail(marked);
    std::array<QString, kNotebookCount> notebooks;
    for (int i = 0; i < kNotebookCount; ++i)
        notebooks[static_cast<size_t>(i)] = NewNovelTexts::Notebook(static_cast<Notebook>(i));
    if (FileResult made =
            store.CreateNovelFiles(id, {NewNovelTexts::Type(), result.name}, notebooks);
        !made)
        return fail(made);
    CWorkProgress::SetTotal(progress, chapters.size());
    QStringList items;
    items.reserve(chapters.size());
    QSet<QString> used;
    for (const Chapter& chapter : chapters) {
        // Asked before each chapter; once the last one is being written, a cancel goes unnoticed
        // and the novel is completed.
        if (CWorkProgress::Cancelled(progress))
            return fail(
                FileResult::Failure(QString(), QStringLiteral("导入已取消，小说库未改动。")));
        const int count = static_cast<int>(items.size());
        const QString chapterId =
            count == 0 ? NovelIds::MakeFirstChapterId(now, 0)
                       : NovelIds::MakeChapterId(now, count, [&](const QString& candidate) {
                             return used.contains(candidate) || store.ChapterExists(id, candidate);
                         });
        // A chapter whose name cannot be stored gets one from its position: the second chapter,
        // with count 1, gets ChapterName(2).
        QString chapterName = NovelNames::Normalized(chapter.name);
        if (!NovelNames::IsStorable(chapterName))
            chapterName = NewNovelTexts::ChapterName(count + 1);
        if (chapterId.isEmpty())
            return fail(FileResult::Failure(store.NovelFolder(id),
                                            QStringLiteral("找不到可用的章节编号。")));
        if (FileResult written = store.WriteChapterFile(id, chapterId, chapterName, chapter.text);
            !written)
            return fail(written);
        used.insert(chapterId);
        items.append(ChapterItem::Make(chapterName, chapterId));
        CWorkProgress::Advance(progress);
    }
    // Written after the chapter files, so the list names no chapter that has yet to be written.
    if (FileResult written = store.WriteChapterList(id, items); !written)
        return fail(written);
    result.id = id;
    result.chapters = static_cast<int>(items.size());
    return result;
}

Result AddNovelRow(CNovelStore& store, CNovelIndex& index, const Result& written,
                   const QDateTime& now)
{
    // A failed writing passes through unchanged, so AddNovel needs no check between the two steps.
    // After a failure below, id is still set, so callers must look at file.
    Result result = written;
    if (!result.file)
        return result;
    // The index may have gained the id while the files were written.
    if (index.RowOf(result.id) >= 0) {
        store.DeleteNovelFolder(result.id);
        result.file = FileResult::Failure(index.IndexPath(),
                                          QStringLiteral("小说编号已被占用，请重新导入。"));
        return result;
    }
    const QString stamp = CNovelIndex::FormatTimestamp(now);
    if (FileResult added =
            index.AppendNovelRecord(NovelRecord(result.name, result.id, stamp, stamp));
        !added) {
        store.DeleteNovelFolder(result.id);
        result.file = added;
        return result;
    }
    // Comes last, because a mark removed before the row was in would leave a folder with neither
    // mark nor row if the run ended there.
    store.UnmarkImporting(result.id);
    return result;
}

Result AddNovel(CNovelStore& store, CNovelIndex& index, const QString& name,
                const QList<Chapter>& chapters, const QDateTime& now, CWorkProgress* progress)
{
    const Result written = WriteNovel(
        store, [&](const QString& id) { return index.RowOf(id) >= 0; }, name, chapters, now,
        progress);
    return AddNovelRow(store, index, written, now);
}

QStringList RemoveUnfinishedImports(CNovelStore& store, const CNovelIndex& index)
{
    // A folder can have its row and still carry the mark, if the run ended just before
    // UnmarkImporting; the test tells the store which ids have a row.
    return store.RemoveUnfinishedImports(
        [&index](const QString& id) { return index.RowOf(id) >= 0; });
}

QStringList RemoveUnfinishedImports(CNovelStore& store, const QString& indexPath)
{
    if (store.UnfinishedImports().isEmpty())
        return {};
    CNovelIndex index(indexPath);
    // An index that failed to load would show no rows, and a finished import whose mark is still
    // there would look like a leftover.
    if (!index.LoadNovelIndex())
        return {};
    return RemoveUnfinishedImports(store, index);
}

} // namespace TxtImport
