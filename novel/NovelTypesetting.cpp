/*
 * Applies the typesetting rules to the chapters in a novel's list, either as a dry run that
 * collects counts and unpaired paragraphs or as a pass that rewrites chapter files. Both passes
 * walk the list in order and ask about cancelling before each chapter. Write takes nothing from an
 * earlier preview: it reads and typesets each file afresh. Preview notes a chapter it cannot read
 * and goes on, while Write stops there.
 */
#include "novel/NovelTypesetting.h"

#include "base/WorkProgress.h"
#include "novel/ChapterItem.h"
#include "novel/NovelStore.h"

namespace NovelTypesetting
{

// After a cancel the preview holds the chapters done so far, and no field says so; a caller that
// must know has to ask progress.
NovelTypesetPreview Preview(const CNovelStore& store, const QString& novelId,
                            const QHash<QString, QString>& open, const TypesetOptions& options,
                            CWorkProgress* progress)
{
    NovelTypesetPreview preview;
    QStringList items;
    if (const FileResult read = store.ReadChapterList(novelId, items); !read) {
        // The empty name marks a failure of the list itself, not of a chapter.
        preview.failures.append({QString(), read});
        return preview;
    }
    CWorkProgress::SetTotal(progress, items.size());
    for (const QString& item : items) {
        if (CWorkProgress::Cancelled(progress))
            break;
        CWorkProgress::Advance(progress);
        const QString id = ChapterItem::Id(item);
        QString text;
        if (const auto shown = open.constFind(id); shown != open.constEnd()) {
            text = *shown;
        } else if (const FileResult read = store.ReadChapterText(novelId, id, text); !read) {
            preview.failures.append({ChapterItem::Name(item), read});
            continue;
        }
        TypesetResult result = Typesetting::Typeset(text, options);
        // An unchanged chapter is still listed when it has unpaired paragraphs, so chapters can be
        // longer than changedChapters: 3 changed and 2 only unpaired give 5 entries and a count of
        // 3.
        if (!result.changed && result.unpaired.isEmpty())
            continue;
        if (result.changed)
            ++preview.changedChapters;
        preview.counts += result.counts;
        preview.chapters.append(
            {id, ChapterItem::Name(item), result.counts, std::move(result.unpaired)});
    }
    return preview;
}

NovelTypesetWrite Write(CNovelStore& store, const QString& novelId, const QSet<QString>& skip,
                        const TypesetOptions& options, CWorkProgress* progress)
{
    NovelTypesetWrite outcome;
    QStringList items;
    // Holds success from here on unless a chapter fails; a failure with failedChapter empty means
    // the list could not be read.
    outcome.failure = store.ReadChapterList(novelId, items);
    if (!outcome.failure)
        return outcome;
    CWorkProgress::SetTotal(progress, items.size());
    for (const QString& item : items) {
        if (CWorkProgress::Cancelled(progress)) {
            outcome.cancelled = true;
            break;
        }
        CWorkProgress::Advance(progress);
        const QString id = ChapterItem::Id(item);
        if (skip.contains(id))
            continue;
        QString text;
        FileResult done = store.ReadChapterText(novelId, id, text);
        // A chapter without a file yet has nothing to typeset.
        if (done && done.missing)
            continue;
        if (done) {
            const TypesetResult result = Typesetting::Typeset(text, options);
            if (!result.changed)
                continue;
            // The text read leaves out the file's first line, so the name is supplied again from
            // the list item.
            done = store.WriteChapterFile(novelId, id, ChapterItem::Name(item), result.text);
        }
        if (!done) {
            outcome.failedChapter = ChapterItem::Name(item);
            outcome.failure = done;
            break;
        }
        ++outcome.written;
    }
    return outcome;
}

} // namespace NovelTypesetting
