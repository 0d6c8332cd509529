#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class CNovelStore;
class CWorkProgress;

// A novel, or a range of its chapters, as one TXT file ready for a serial platform: each
// chapter's name on a line of its own ("第N章 name" unless it already reads as a heading), its
// paragraphs indented with two ideographic spaces and one blank line between paragraphs.
namespace TxtExport
{

enum class Encoding { Utf8, Gb18030 };
enum class LineEnd { CrLf, Lf };

struct Options {
    Encoding encoding = Encoding::Utf8;
    LineEnd lineEnd = LineEnd::CrLf;
};

struct Chapter {
    QString name;
    QString text;
};

// Chapters first..last, counted from 1; last 0 means to the end.
struct Range {
    int first = 1;
    int last = 0;
};

// "A-B", "A-" or "A"; false for anything else.
bool ParseRange(QStringView text, Range& range);
bool ParseEncoding(QStringView text, Encoding& encoding);
bool ParseLineEnd(QStringView text, LineEnd& lineEnd);

// The paragraphs of a chapter's text: its lines without the blanks around them (ideographic
// spaces included), empty lines left out. Views into text.
QList<QStringView> Paragraphs(QStringView text);
// One chapter with "\n" line ends: its heading line, a blank line, its paragraphs.
QString FormatChapter(const QString& heading, QStringView text);
// The chapters one after another, a blank line between them; numbered is how many chapters
// before the first were given a "第N章" prefix.
QString FormatChapters(const QList<Chapter>& chapters, int numbered = 0);
// The chapter at row of a novel whose chapters have these names, with this text, as
// FormatChapter gives it: "复制本章为发布格式".
QString PublishedChapter(const QStringList& names, int row, QStringView text);
// The file's bytes: "\n" written as the line end chosen, UTF-8 without a byte-order mark or
// GB18030.
QByteArray Encode(const QString& text, const Options& options);

// The chapter list of a novel with each chapter's text; overrides replace the stored text of
// the chapter ids they hold (an editor's unsaved text). progress counts chapters; a cancel
// fails with nothing read.
FileResult ReadNovelChapters(const CNovelStore& store, const QString& id, QList<Chapter>& chapters,
                             const QHash<QString, QString>& overrides = {},
                             CWorkProgress* progress = nullptr);
// The chapters in range, read as ReadNovelChapters reads them; numbered is how many chapters
// before the range were given a "第N章" prefix, for ChapterHeadings::ExportedName. A range
// outside the novel fails.
FileResult ReadChapterRange(const CNovelStore& store, const QString& id, const Range& range,
                            QList<Chapter>& chapters, int& numbered,
                            const QHash<QString, QString>& overrides = {},
                            CWorkProgress* progress = nullptr);
// The bytes of the export of a novel's chapters in range; a range outside the novel fails.
FileResult ExportNovel(const CNovelStore& store, const QString& id, const Range& range,
                       const Options& options, QByteArray& bytes,
                       const QHash<QString, QString>& overrides = {},
                       CWorkProgress* progress = nullptr);

} // namespace TxtExport
