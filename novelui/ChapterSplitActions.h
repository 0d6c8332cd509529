#pragma once

#include "base/FileResult.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>

class CChapterEditor;
class CChapterHistoryActions;
class CChapterListBox;
class CNovelStore;
class QMenu;
class QPlainTextEdit;

// 拆分本章 and 与下一章合并 in the chapter list's menu. Both write through the store in an order
// that leaves every line of text in some file should the program stop between two writes, each
// earlier write taken back where a later one fails; the chapters rewritten keep their previous
// texts in the history, and a chapter merged away is kept among the deleted chapters.
class CChapterSplitActions : public QObject
{
    Q_OBJECT
public:
    struct Page {
        CChapterListBox* list;
        QPlainTextEdit* text;
        CChapterEditor* chapters;
        CChapterHistoryActions* history;
        std::function<QString()> novelId;
    };

    CChapterSplitActions(CNovelStore& store, const Page& page, QObject* parent);

    // Adds the two entries, each enabled when it can be done.
    void AddActions(QMenu* menu);
    // Splits the current chapter, as the editor holds it, at the caret: the new chapter after it
    // is written first, then the list, then the shortened chapter; the new one is shown.
    bool SplitAtCaret(const QDateTime& now = QDateTime::currentDateTime());
    // Appends the next chapter's text to the selected chapter's (the editor's text for either
    // when it shows it), writes the list without the next one and deletes its file.
    bool MergeWithNext();

signals:
    void failed(const QString& what, const FileResult& result);
    void message(const QString& text);

private:
    QStringList ListedIds() const;
    bool Report(const QString& what, const FileResult& result);

    CNovelStore& m_store;
    Page m_page;
};
