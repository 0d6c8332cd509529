#pragma once

#include "base/FileResult.h"
#include "novel/TxtExport.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

class CNovelStore;
class CWorkProgress;

// A novel, or a range of its chapters, as an EPUB 3 book for readers and e-book shops: one
// XHTML file a chapter under the heading and with the paragraphs the TXT export gives it, a
// table of contents, the package document with the book's metadata, and an optional cover.
namespace EpubExport
{

struct Options {
    QString author;
    // A JPEG or PNG file; empty for a book without a cover.
    QString coverPath;
    // The time the book is dated with; now when null.
    QDateTime made;
};

// Everything besides the chapters that goes into a book.
struct Book {
    QString identifier;
    QString title;
    QString author;
    QDateTime made;
    // The picture's bytes, JPEG or PNG; empty for no cover.
    QByteArray cover;
};

// "urn:uuid:…" derived from the novel id and the range, so that exporting the same chapters
// again gives the same book to a reader's library, while a part of the novel is a book of its
// own.
QString Identifier(const QString& novelId, const TxtExport::Range& range);

// text escaped for XML: & < > " as references; characters XML 1.0 does not allow (controls
// other than TAB, LF and CR, unpaired surrogates, U+FFFE and U+FFFF) and the C1 controls left
// out.
QString XmlText(QStringView text);

// The archive's bytes; each chapter's name is the heading it is shown under. progress is only
// asked whether to stop: a cancel fails with nothing made.
FileResult MakeBook(const Book& book, const QList<TxtExport::Chapter>& chapters, QByteArray& bytes,
                    CWorkProgress* progress = nullptr);

// The bytes of the EPUB export of a novel's chapters in range, headed as the TXT export heads
// them; a range outside the novel or a cover that is not a JPEG or PNG file fails. progress
// counts the chapters read; a cancel fails with nothing made.
FileResult ExportNovel(const CNovelStore& store, const QString& id, const TxtExport::Range& range,
                       const Options& options, QByteArray& bytes,
                       const QHash<QString, QString>& overrides = {},
                       CWorkProgress* progress = nullptr);

} // namespace EpubExport
