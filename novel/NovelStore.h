#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class CChapterHistory;
class CWorkProgress;

// The six notebooks of a novel, in the order the editor shows them.
enum class Notebook { Story, Role, Address, Gf, Time, Else };
constexpr int kNotebookCount = 6;

struct NovelInfo {
    QString type;
    QString name;
};

// What a new novel starts with.
struct NewNovelTexts {
    static QString Type();
    static QString Name();
    static QString Notebook(::Notebook which);
    static QString ChapterName(int number);
    static QString ChapterText();
};

// The per-novel folders under xsdata/: one folder per novel id holding info.ini, the six
// notebooks, sectionlist.ini and one sec_<chapter id>.ini per chapter. Multi-line texts are
// "\n"-separated in memory and CR LF in the files. Every write is atomic and reports failure;
// every read tells a missing file (success with missing set, the value empty) from one that
// cannot be read (failure). A file that was read and is written back unchanged is written with
// the bytes it was read from.
//
// Ids come from files a user may have edited, so every operation checks them where an id becomes
// a path: a malformed id, a novel folder that is a symbolic link and a file that is one are
// refused with a message the page can show, and nothing outside the novel's folder is read or
// changed.
class CNovelStore
{
public:
    // programFolder ends with "/".
    explicit CNovelStore(const QString& programFolder);

    QString LibraryFolder() const { return m_library; }
    // Where the folder of a novel id lies; the operations below check the id themselves.
    QString NovelFolder(const QString& id) const { return m_library + id + u'/'; }
    // Whether anything, a link included, already has this name.
    bool NovelExists(const QString& id) const;
    bool ChapterExists(const QString& id, const QString& chapterId) const;
    // Success when the novel of this id can be opened, else the reason to show the user.
    FileResult CheckNovel(const QString& id) const;

    static QString NotebookFileName(Notebook which);

    // With a history, each chapter write first keeps the content it replaces.
    void SetHistory(std::shared_ptr<CChapterHistory> history) { m_history = std::move(history); }
    CChapterHistory* History() const { return m_history.get(); }

    // Removes what writes cut short by a crash left in a novel's folder.
    void RemoveUnfinishedWrites(const QString& id) const;

    FileResult CreateNovelFiles(const QString& id, const NovelInfo& info,
                                const std::array<QString, kNotebookCount>& notebooks);
    FileResult WriteNovelInfo(const QString& id, const NovelInfo& info);
    // The first line of info.ini: type, TAB, name.
    FileResult ReadNovelInfo(const QString& id, NovelInfo& info) const;

    FileResult WriteChapterFile(const QString& id, const QString& chapterId, const QString& name,
                                const QString& text);
    // Everything after the first line (which ends at CR LF, LF or CR); empty when the file holds
    // only that line.
    FileResult ReadChapterText(const QString& id, const QString& chapterId, QString& text) const;
    FileResult DeleteChapterFile(const QString& id, const QString& chapterId);

    FileResult WriteChapterList(const QString& id, const QStringList& items);
    FileResult ReadChapterList(const QString& id, QStringList& items) const;

    FileResult WriteNotebook(const QString& id, Notebook which, const QString& text);
    FileResult ReadNotebook(const QString& id, Notebook which, QString& text) const;

    // Removes the folder's files and links (never what a link points to) and then the folder; a
    // novel folder that is itself a link is removed as a link.
    FileResult DeleteNovelFolder(const QString& id);
    // An import marks the folder it is filling (made here if need be) until the novel's row is in
    // the index, so that a folder left by an import cut short can be told from every other.
    FileResult MarkImporting(const QString& id);
    void UnmarkImporting(const QString& id);
    // The ids of the folders that an import left marked.
    QStringList UnfinishedImports() const;
    // Folders that an import left marked: removed when named says no row names their id, else
    // only unmarked. A folder without the mark is never touched. Gives the ids removed.
    QStringList RemoveUnfinishedImports(const std::function<bool(const QString&)>& named);
    // Copies the files of a novel folder into a new one, links as links; a FIFO, device or socket
    // in the folder fails the copy. progress counts the folder's entries and is asked between
    // files.
    FileResult CopyNovelFolder(const QString& sourceId, const QString& targetId,
                               CWorkProgress* progress = nullptr);

private:
    // The one place where ids become paths.
    FileResult FilePath(const QString& id, const QString& fileName, QString& path) const;
    FileResult ChapterPath(const QString& id, const QString& chapterId, QString& path) const;
    FileResult EnsureFolder(const QString& id) const;

    struct ReadText {
        FileResult result;
        QByteArray bytes;
        QString text;
        bool exact = true;
    };
    ReadText Read(const QString& path) const;
    // Keeps the bytes read when writing back what the reader returned (fileText, as the writer
    // would form it) would not reproduce them.
    void Remember(const QString& path, const ReadText& read, const QString& fileText) const;
    FileResult Write(const QString& path, const QString& fileText,
                     const std::function<void(const QByteArray&)>& beforeWrite = {});
    void Forget(const QString& pathPrefix);

    struct Original {
        QByteArray wouldWrite;
        QByteArray read;
    };

    QString m_library;
    mutable QHash<QString, Original> m_originals;
    std::shared_ptr<CChapterHistory> m_history;
};
