#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

class CNovelIndex;
class CNovelStore;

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

// Byte-order marks first; then UTF-16 without one (many NUL bytes on one side), valid UTF-8,
// and GB18030 for everything else.
Encoding DetectEncoding(QByteArrayView bytes);
QString EncodingName(Encoding encoding);
// "utf-8", "utf-8-bom", "utf-16le", "utf-16be", "utf-16" (by its mark, else little-endian),
// "gb18030" or "gbk"; false for anything else.
bool ParseEncoding(QStringView name, QByteArrayView bytes, Encoding& encoding);
// The text without its byte-order mark. False where the bytes are not valid in the encoding
// (for UTF-8 and UTF-16); GB18030 decodes every byte.
bool Decode(QByteArrayView bytes, Encoding encoding, QString& text);

// Splits at heading lines; text before the first heading becomes a first chapter ("前言"), a
// text without headings one chapter ("正文"). Blank lines around a chapter's text are dropped;
// line ends become "\n".
QList<Chapter> SplitChapters(QStringView text);

// A storable novel name from a file name: its base name, or the name of a new novel.
QString NovelNameFor(const QString& filePath);

struct Result {
    FileResult file;
    QString id;
    QString name;
    int chapters = 0;
};

// Writes a new novel with these chapters (at least one) and appends its row to the index,
// which must have been loaded. Any failure removes the novel's folder and leaves no row.
Result AddNovel(CNovelStore& store, CNovelIndex& index, const QString& name,
                const QList<Chapter>& chapters,
                const QDateTime& now = QDateTime::currentDateTime());

} // namespace TxtImport
