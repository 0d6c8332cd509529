#pragma once

#include "base/FileResult.h"
#include "novel/WordCount.h"

#include <QObject>
#include <QStringList>
#include <functional>

class CChapterEditor;
class CChapterListBox;
class CNovelStore;
class QMenu;
class QPlainTextEdit;
class QWidget;
struct DeletedChapter;

// The editor page's side of the chapter history: 删除章节 first keeps the chapter's last text,
// name and place, and 历史版本 (also in the chapter list's menu, so it is there when no chapter
// is left) shows the current chapter's versions and the deleted chapters, one of which it puts
// back into the list.
class CChapterHistoryActions : public QObject
{
    Q_OBJECT
public:
    struct Page {
        CChapterListBox* list;
        QPlainTextEdit* text;
        CChapterEditor* chapters;
        std::function<QString()> novelId;
        std::function<QWidget*()> dialogParent;
        // The 字数 rule of the status row, so that both count alike.
        std::function<WordCount::Rule()> countRule;
    };

    CChapterHistoryActions(CNovelStore& store, const Page& page, QObject* parent);

    // Deletes the selected chapter as the chapter list does, once its history holds it: the text
    // in the editor when it is the current chapter, else its file's. A chapter whose text could
    // not be kept is not deleted.
    void DeleteChapter();
    void ShowDialog();
    // Writes the chapter's kept text as a chapter file (under its own id unless that is taken
    // again), puts it at its old place in the list and shows it; false when it could not be.
    bool RestoreDeleted(const DeletedChapter& chapter);
    // Keeps text as the last text of the chapter at row, with its name and place, so that it is
    // offered among the deleted chapters once its file goes (success when there is no history).
    FileResult KeepAsDeleted(int row, const QString& text);
    // The chapter was not deleted after all: no longer offered as deleted.
    void ForgetDeleted(const QString& chapterId);

signals:
    void failed(const QString& what, const FileResult& result);
    // The chapter list's menu is about to open: other parts of the page add their entries.
    void menuOpening(QMenu* menu);

private:
    QStringList ListedIds() const;

    CNovelStore& m_store;
    Page m_page;
};
