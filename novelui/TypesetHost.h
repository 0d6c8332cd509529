#pragma once

#include <QString>

// What the typesetting dialog asks of the page whose chapters it lays out: the dialog reads the
// other chapters with a store of its own and changes the editor's chapter only through the page.
class ITypesetHost
{
public:
    virtual ~ITypesetHost() = default;

    // Taken on the window's thread, for a worker that reads the novel with its own store.
    struct Snapshot {
        QString programFolder;
        QString novelId;
        // The chapter in the editor, empty when the editor holds none that can be changed; its
        // text as it stands, unsaved edits included.
        QString chapterId;
        QString chapterName;
        QString chapterText;
    };
    virtual Snapshot TypesetSnapshot() const = 0;
    // Replaces the editor's chapter text as one edit that undo takes back and the usual save
    // writes; false when the editor holds no chapter that can be changed.
    virtual bool ReplaceChapterText(const QString& text) = 0;
};
