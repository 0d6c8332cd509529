#pragma once

#include "base/FileResult.h"

#include <QString>
#include <QStringList>
#include <array>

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
// "\n"-separated in memory and CR LF in the files. Every write is atomic and reports failure.
class CNovelStore
{
public:
    // programFolder ends with "/".
    explicit CNovelStore(const QString& programFolder);

    QString LibraryFolder() const { return m_library; }
    QString NovelFolder(const QString& id) const { return m_library + id + u'/'; }
    bool NovelExists(const QString& id) const;
    bool ChapterExists(const QString& id, const QString& chapterId) const;

    static QString NotebookFileName(Notebook which);

    FileResult CreateNovelFiles(const QString& id, const NovelInfo& info,
                                const std::array<QString, kNotebookCount>& notebooks);
    FileResult WriteNovelInfo(const QString& id, const NovelInfo& info);
    NovelInfo ReadNovelInfo(const QString& id) const;

    FileResult WriteChapterFile(const QString& id, const QString& chapterId, const QString& name,
                                const QString& text);
    QString ReadChapterText(const QString& id, const QString& chapterId) const;
    FileResult DeleteChapterFile(const QString& id, const QString& chapterId);

    FileResult WriteChapterList(const QString& id, const QStringList& items);
    QStringList ReadChapterList(const QString& id) const;

    FileResult WriteNotebook(const QString& id, Notebook which, const QString& text);
    QString ReadNotebook(const QString& id, Notebook which) const;

    // Both act only on a folder directly under xsdata/ named by a well-formed novel id.
    FileResult DeleteNovelFolder(const QString& id);
    FileResult CopyNovelFolder(const QString& sourceId, const QString& targetId);

private:
    QString ChapterPath(const QString& id, const QString& chapterId) const;
    FileResult EnsureFolder(const QString& id) const;

    QString m_library;
};
