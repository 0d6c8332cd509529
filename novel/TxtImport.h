#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

class CNovelIndex;
class CNovelStore;
class CWorkProgress;

// A TXT novel made into a novel of the library: its encoding detected, its text split into
// chapters at heading lines, and the novel written through the store and the library index,
// so its files have exactly the formats every other novel has.
namespace TxtImport
{

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Gb18030 };

struct Chapter {
    QString name;
    QString text;
};

// The bytes that are not valid in the encoding: how many, and the lines (from 1) of the first
// few. The text keeps each as U+FFFD.
struct DecodeErrors {
    qsizetype bytes = 0;
    QList<qsizetype> lines;
    bool moreLines = false;
};

// Byte-order marks first; then UTF-16 without one (many NUL bytes on one side), UTF-8 (valid,
// or with a handful of bad bytes among many characters of several bytes), and GB18030 for
// everything else.
Encoding DetectEncoding(QByteArrayView bytes);
QString EncodingName(Encoding encoding);
// "utf-8", "utf-8-bom", "utf-16le", "utf-16be", "utf-16" (by its mark, else little-endian),
// "gb18030" or "gbk"; false for anything else.
bool ParseEncoding(QStringView name, QByteArrayView bytes, Encoding& encoding);
// The text without its byte-order mark. UTF-8 with a few bad bytes decodes with them kept as
// U+FFFD and counted in errors; false where the bytes are not text of the encoding (UTF-8 with
// more bad bytes than that, UTF-16 with an unpaired surrogate); GB18030 decodes every byte.
bool Decode(QByteArrayView bytes, Encoding encoding, QString& text, DecodeErrors* errors = nullptr);
// What the writer is told of errors: "" when there are none.
QString DescribeErrors(const DecodeErrors& errors, Encoding encoding);

// Splits at heading lines; text before the first heading becomes a first chapter ("前言"), a
// text without headings one chapter ("正文"). Blank lines around a chapter's text are dropped;
// line ends become "\n".
QList<Chapter> SplitChapters(QStringView text);

// A storable novel name from a file name: its base name, or the name of a new novel.
QString NovelNameFor(const QString& filePath);
// The book's title when one of the first few non-blank lines of text holds it ("《书名》" alone
// on the line, or "书名：…" / "书名:…"), trimmed; empty when none does or the title could not be
// stored as a novel name.
QString TitleIn(QStringView text);
// The title in text, else the name from the file's name.
QString NovelNameFor(const QString& filePath, QStringView text);

struct Result {
    FileResult file;
    QString id;
    QString name;
    int chapters = 0;
};
// Writes a new novel with these chapters (at least one) and appends its row to the index,
// which must have been loaded. Any failure removes the novel's folder and leaves no row.
// progress counts chapters and is asked between them; a cancelled import leaves no folder and
// no row.
Result AddNovel(CNovelStore& store, CNovelIndex& index, const QString& name,
                const QList<Chapter>& chapters, const QDateTime& now = QDateTime::currentDateTime(),
                CWorkProgress* progress = nullptr);
// AddNovel in two steps, for a worker thread: the files, with an id that neither the store nor
// taken (the ids of the index's rows, as they were when the import began) holds; then, on the
// index's thread, the row. The folder stays marked as an import's until the row is in.
Result WriteNovel(CNovelStore& store, const std::function<bool(const QString&)>& taken,
                  const QString& name, const QList<Chapter>& chapters, const QDateTime& now,
                  CWorkProgress* progress = nullptr);
// Adds the row of a novel WriteNovel wrote; on failure removes its folder. written.file tells
// how the writing went.
Result AddNovelRow(CNovelStore& store, CNovelIndex& index, const Result& written,
                   const QDateTime& now);
// Removes the folders that imports cut short left behind (a kill, a power cut), never a folder
// an import did not make. Call it while holding the library. Gives the ids removed.
QStringList RemoveUnfinishedImports(CNovelStore& store, const CNovelIndex& index);
// The same at a program start: the index at indexPath is read only when a folder carries the
// mark, which few starts find. An index that cannot be read leaves every folder as it is.
QStringList RemoveUnfinishedImports(CNovelStore& store, const QString& indexPath);

} // namespace TxtImport
