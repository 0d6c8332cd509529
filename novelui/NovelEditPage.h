#pragma once

#include "novel/CrashJournal.h"
#include "novel/EditorSettings.h"
#include "novel/NovelStore.h"
#include "novel/RoomSettings.h"
#include "novel/RoomTarget.h"
#include "novelui/NovelPanels.h"
#include "novelui/SearchHost.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class CChapterEditor;
class CChapterListBox;
class CChapterStatusLine;
class CEditPageTools;
class CJournalKeeper;
class CNotesWindows;
class CPublishCheckDlg;
class CSearchReplaceDlg;
class CSkinButton;
class CWordCountField;
class CWritingRoom;
class IPageHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Where a novel is written: its type and name, the chapter list with the current chapter's
// name and text, the notebook and search buttons, save, font and auto-save. An edit counter
// drives the unsaved mark of the tab, the question when the tab closes and the frame's refusal
// to quit. Its controls carry object names, by which tests find them.
class CNovelEditPage : public QWidget, public IEditPanel, public ISearchHost
{
    Q_OBJECT
public:
    // programFolder ends with "/"; notes may be null (no notebook windows).
    CNovelEditPage(const QString& programFolder, IPageHost* host, CNotesWindows* notes,
                   QWidget* parent);
    ~CNovelEditPage() override;

    static QStringList TypeNames();

    // IEditPanel
    QWidget* Widget() override { return this; }
    void HandleCommand(const QString& command) override;
    QString PageTitle() const override;
    bool CanClosePage(bool ask) override;
    int EditCount() const override { return m_editCount; }
    QString NovelId() const override { return m_novelId; }
    void LayoutControls() override;

    // ISearchHost
    NovelSnapshot SearchSnapshot() override;
    bool ShowSearchHit(const SearchHit& hit) override;
    int ReplaceInChapter(const CNovelSearch& search, const QString& replacement,
                         QString& chapterName) override;

    void NewNovel();
    void OpenNovel(const QString& id);
    // False when something could not be written: the writer is told and the unsaved mark stays.
    bool SaveNovel();

    void ShowAutoSaveDialog();
    void ShowFontDialog();
    void ShowNotebook(Notebook which);
    void OpenSearchPage();
    // The writer's tools beside the page's own controls: search and replace across the novel,
    // and the kept versions of the current chapter.
    CSearchReplaceDlg* ShowSearchDialog();
    void ShowHistoryDialog();
    // 发布前检查 of the chapter in the editor or the whole novel.
    CPublishCheckDlg* ShowPublishCheck();
    // Asks for the target, then shows the chapter text in the writing room.
    void AskWritingRoom();
    // The chapter text in the writing room with this target; null without an open chapter.
    CWritingRoom* OpenWritingRoom(const RoomSettings& settings);
    CWritingRoom* WritingRoom() const;
    // The clock the room's minutes count by; tests set their own.
    void SetRoomClock(CRoomProgress::Clock clock) { m_roomClock = std::move(clock); }

    // The display and timer rule for a period in minutes.
    void ArmAutoSave(int minutes);
    // How long a minute of the auto-save period lasts; tests shorten it.
    void SetMinuteMs(int ms) { m_minuteMs = ms; }
    const QTimer& AutoSaveTimer() const { return m_autoSave; }
    const LogFont& FontDescription() const { return m_font; }
    void SetFontDescription(const LogFont& font);
    QString Type() const { return m_type; }
    QString Name() const { return m_name; }
    CChapterEditor* Chapters() const { return m_chapters; }
    // The chapter in the editor as it stands, under its id (nothing when no chapter is open):
    // newer than its file once the writer typed.
    QHash<QString, QString> OpenChapterText() const;
    // The font of the chapter text, which the notes windows follow.
    QFont TextFont() const;
    // The crash journal entry of this page's unsaved edits.
    CJournalKeeper* Journal() const { return m_journal; }
    // Puts the unsaved edits a journal kept back into the boxes, as edits that still need a save.
    void RestoreUnsaved(const JournalEntry& entry);

signals:
    // A stay in the writing room ended; words is the net 字数 written in it.
    void writingRoomEnded(const QDateTime& start, const QDateTime& end, qint64 words);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MakeButtons();
    CSkinButton* Button(int id) const;
    void Edited();
    void ShowTextMenu(const QPoint& at);
    std::optional<JournalEntry> UnsavedEntry() const;
    void RefreshTitle();
    void OnNameChanged(const QString& text);
    void OnTypeChosen(int index);
    void Tell(const QString& text);
    void TellFailure(const QString& what, const FileResult& result);

    QString m_programFolder;
    IPageHost* m_host;
    CNotesWindows* m_notes;
    CNovelStore m_store;

    LogFont m_font;
    bool m_initialised = false;
    int m_editCount = 0;
    QString m_novelId;
    QString m_type;
    QString m_name;
    QString m_shownTitle;
    QTimer m_autoSave;
    int m_minuteMs = 60000;

    QCheckBox* m_autoSaveBox;
    QLabel* m_typeLabel;
    QComboBox* m_typeList;
    QLabel* m_nameLabel;
    QLineEdit* m_nameBox;
    QList<QPair<int, CSkinButton*>> m_buttons;
    CChapterListBox* m_chapterList;
    QLabel* m_chapterLabel;
    QLineEdit* m_chapterName;
    QPlainTextEdit* m_chapterText;
    CChapterStatusLine* m_status;
    CWordCountField* m_wordCount;
    CChapterEditor* m_chapters;
    CEditPageTools* m_tools;
    CJournalKeeper* m_journal;
    QPointer<CSearchReplaceDlg> m_search;
    QPointer<CPublishCheckDlg> m_publishCheck;
    QPointer<CWritingRoom> m_room;
    CRoomProgress::Clock m_roomClock;
};
