#pragma once

#include "base/FileResult.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class CChapterListBox;
class CChapterStatusLine;
class CNovelStore;
class QLineEdit;
class QPlainTextEdit;

// The chapters of one open novel: the list on the left, the current chapter's name and text,
// and the operations that change them. Adding, deleting, moving and switching write their
// files at once; a rename waits for the next write of the list. A write that fails is
// reported, and the text the writer sees is never replaced by another chapter's while its own
// could not be stored.
class CChapterEditor : public QObject
{
    Q_OBJECT
public:
    struct Boxes {
        CChapterListBox* list;
        QLineEdit* name;
        QPlainTextEdit* text;
        CChapterStatusLine* status;
    };

    CChapterEditor(CNovelStore& store, const Boxes& boxes, QObject* parent = nullptr);

    void SetNovelId(const QString& id) { m_novelId = id; }

    // Fills the list from the novel's chapter list and shows its first chapter.
    FileResult LoadChapters();
    // The one chapter of a new novel.
    FileResult AddFirstChapter(const QDateTime& now = QDateTime::currentDateTime());

    void AddChapter(const QDateTime& now = QDateTime::currentDateTime());
    void DeleteChapter();
    void MoveChapterUp();
    void MoveChapterDown();
    // Shows the selected chapter after storing the text box; false when the text could not be
    // stored (the previous chapter stays selected).
    bool ChangeChapter();
    // Selects the chapter of this id and shows it as a chapter change does; false when there is
    // no such chapter or the text shown before could not be stored.
    bool ShowChapter(const QString& chapterId);

    // The text box becomes the current chapter text and is written (for a save).
    FileResult SaveCurrentChapter();
    // Writes the text box when the writer changed it since it was shown or stored; false (and
    // reported) when it could not be written.
    bool StoreTextBox();
    // The text the writer sees of a chapter: the text box's for the current chapter, typed but
    // unsaved lines included, else its file's.
    FileResult ChapterText(const QString& chapterId, QString& text) const;
    // Shows the chapter at row from its file after the chapters in rewritten were written
    // another way (split or merged): the text box's changes to one of them are in those files
    // already and are dropped, any other chapter's are stored first.
    bool ShowRewritten(int row, const QStringList& rewritten);
    FileResult WriteChapterList();

    // The text of a chapter text box as it is stored: paragraphs joined by "\n".
    static QString BoxText(const QPlainTextEdit* box);

    QString CurrentId() const { return m_currentId; }
    QString CurrentName() const { return m_currentName; }

signals:
    // A chapter's name really changed: one more unsaved edit.
    void edited();
    // The writer changed the chapter text (not a chapter being shown).
    void textEdited();
    void failed(const QString& what, const FileResult& result);
    void message(const QString& text);
    // The files of these chapters changed other than by typing in the editor.
    void chaptersRewritten(const QStringList& chapterIds);

private:
    void ShowCurrent(const QString& text);
    void OnNameEdited();
    void OnUserSelection(int row);
    // With no current chapter nothing typed could be stored, so the boxes take no input.
    void EnableBoxes();
    bool Report(const QString& what, const FileResult& result);

    CNovelStore& m_store;
    Boxes m_boxes;
    QString m_novelId;
    QString m_currentId;
    QString m_currentName;
    bool m_showing = false;
    // The text box changed since its chapter was shown or stored.
    bool m_textChanged = false;
};
