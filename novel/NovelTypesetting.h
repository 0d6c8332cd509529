#pragma once

#include "base/FileResult.h"
#include "novel/Typesetting.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class CNovelStore;
class CWorkProgress;

// What typesetting a chapter of a novel would change, for the preview.
struct ChapterTypesetting {
    QString chapterId;
    QString name;
    TypesetCounts counts;
    QList<UnpairedParagraph> unpaired;
};

struct NovelTypesetPreview {
    TypesetCounts counts;
    // The chapters that would change or hold quotes that cannot be paired, in list order.
    QList<ChapterTypesetting> chapters;
    int changedChapters = 0;
    // What could not be read: the chapter list, or a chapter (named).
    QList<QPair<QString, FileResult>> failures;
};

struct NovelTypesetWrite {
    int written = 0;
    bool cancelled = false;
    // The chapter whose reading or writing failed, and why; the chapters before it stay written.
    QString failedChapter;
    FileResult failure;
};

// Typesetting every chapter of a novel, run on a worker with a store of its own. The chapters the
// editor holds are previewed from its text and never written here: the editor changes them in its
// box, and its save writes them.
namespace NovelTypesetting
{

// open: chapter texts by id newer than their files. progress counts chapters and is asked
// between them.
NovelTypesetPreview Preview(const CNovelStore& store, const QString& novelId,
                            const QHash<QString, QString>& open, const TypesetOptions& options,
                            CWorkProgress* progress = nullptr);
// Writes each chapter that typesetting changes, except those in skip; unchanged chapters are not
// written. Stops at the first chapter that cannot be read or written, and between chapters once
// cancelled. With a history set on the store, each chapter written keeps its previous version.
NovelTypesetWrite Write(CNovelStore& store, const QString& novelId, const QSet<QString>& skip,
                        const TypesetOptions& options, CWorkProgress* progress = nullptr);

} // namespace NovelTypesetting
