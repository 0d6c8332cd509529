#pragma once

#include "base/FileResult.h"
#include "novel/NovelSearch.h"

#include <QHash>
#include <QList>
#include <QString>

// What the search dialog asks of the page whose novel it searches. The page answers from its own
// store and its own boxes, so the dialog neither reads the novel a second way nor touches the
// page's controls.
class ISearchHost
{
public:
    virtual ~ISearchHost() = default;

    // What a search of the novel reads, taken on the window's thread so that the search itself
    // can run on a worker with a store of its own: the program folder, the novel and the texts
    // newer than its files (the chapter in the editor as it stands, unsaved edits included).
    struct NovelSnapshot {
        QString programFolder;
        QString novelId;
        QHash<QString, QString> open;
    };
    virtual NovelSnapshot SearchSnapshot() = 0;
    // Shows a match's chapter or notebook with the match selected; false when its chapter could
    // not be opened.
    virtual bool ShowSearchHit(const SearchHit& hit) = 0;
    // Replaces every match in the editor's chapter as one edit that undo takes back and the usual
    // save writes; chapterName gets that chapter's name. The number of matches replaced, or -1
    // when the editor holds no chapter that can be changed.
    virtual int ReplaceInChapter(const CNovelSearch& search, const QString& replacement,
                                 QString& chapterName) = 0;
};
