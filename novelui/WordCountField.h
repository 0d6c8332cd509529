#pragma once

#include "base/FileResult.h"
#include "novel/WordCount.h"

#include <QHash>
#include <QLabel>
#include <QTimer>

class CBackgroundWork;
class CChapterEditor;
class CChapterListBox;
class CChapterStatusLine;
class CGoalTracker;
class CNovelStore;
class QMenu;
class QPlainTextEdit;

// The 字数 beside the chapter status line: the current chapter (against the novel's chapter
// target, marked once reached), the whole novel and today's progress. The chapter's figure comes
// from the status line's figures kept by paragraph, brought up to date once typing pauses, as the
// status line's are; the difference to the last count goes to the day's progress. The other
// chapters are read and counted on a worker thread when a novel opens (or the rule changes), so the
// page is usable at once; the novel's figure says it is being counted until then.
class CWordCountField : public QLabel
{
    Q_OBJECT
public:
    // programFolder ends with "/": the worker reads the chapters through a store of its own.
    // status keeps the chapter's figures by paragraph.
    CWordCountField(const QString& programFolder, CNovelStore& store, CChapterListBox* list,
                    QPlainTextEdit* text, CChapterStatusLine* status, CGoalTracker* tracker,
                    QWidget* parent);

    // The chapters the field follows; the novel id names the folder other chapters are read
    // from for the novel's figure.
    void Attach(const CChapterEditor* chapters, const QString& novelId);
    // Counts now.
    void UpdateNow();
    // Counts once the text has been left alone for a moment.
    void ScheduleUpdate() { m_pause.start(); }
    void SetPauseMs(int ms) { m_pause.setInterval(ms); }

    qsizetype ChapterCount() const { return m_count; }
    // -1 while the other chapters are being counted.
    qsizetype NovelCount() const { return m_novelCount; }
    CBackgroundWork* NovelWork() const { return m_work; }
    // True until the novel's figure is known: its count waits to start or runs.
    bool CountingNovel() const;

    // The 字数 every chapter of the attached novel should reach (0: none).
    int ChapterTarget() const { return m_target; }
    bool TargetReached() const { return m_target > 0 && m_count >= m_target; }
    // Stores the attached novel's chapter target (0 removes it) and shows the figures with it.
    FileResult SetChapterTarget(int target);
    // Asks for the chapter target; a target that cannot be stored is reported by failed.
    void AskChapterTarget();
    // Adds 本章目标字数… to the chapter list's menu.
    void AddTargetAction(QMenu* menu);
    // Where the typing counted from now on was written, for the writing log.
    void SetSessionPlace(const QString& where) { m_where = where; }

signals:
    void failed(const QString& what, const FileResult& result);

private:
    void ShowFigures();
    // Counts the chapters without a figure on the worker, soon.
    void ScheduleNovelCount();
    void StartNovelCount();
    void AddUpNovel();
    qsizetype CountOf(const QString& chapterId);
    // Chapters split or merged: their figures are counted again, as a base, not as typing.
    void Recount(const QStringList& chapterIds);

    QString m_programFolder;
    CNovelStore& m_store;
    CChapterListBox* m_list;
    QPlainTextEdit* m_text;
    CChapterStatusLine* m_status;
    CGoalTracker* m_tracker;
    const CChapterEditor* m_chapters = nullptr;
    QString m_novelId;
    QString m_where;
    QTimer m_pause;
    CBackgroundWork* m_work;
    QTimer m_countStart;
    // The chapter last counted and its figure: the base the next count is compared with.
    QString m_chapterId;
    qsizetype m_count = 0;
    qsizetype m_novelCount = 0;
    int m_target = 0;
    // Figures of the other chapters, by id, under the current rule.
    QHash<QString, qsizetype> m_counts;
};
