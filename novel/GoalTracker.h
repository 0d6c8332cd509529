#pragma once

#include "novel/DailyGoal.h"

#include <QObject>
#include <QTimer>

// The day's progress that every page of one program folder shares: the editors add the 字 the
// writer typed, the labels show today's figure against the goal. Additions are gathered and
// written to the log a moment later, so typing never waits for the disk.
class CGoalTracker : public QObject
{
    Q_OBJECT
public:
    // The tracker of a program folder (ends with "/"), made on first use and owned by the
    // application object.
    static CGoalTracker* ForFolder(const QString& programFolder);

    CGoalTracker(const QString& programFolder, CGoalLog::Clock clock = {},
                 QObject* parent = nullptr);
    ~CGoalTracker() override;

    const GoalSettings& Settings() const { return m_settings; }
    // Stores new settings; false when data/goal.ini could not be written (they apply anyway).
    FileResult SetSettings(const GoalSettings& settings);

    // words typed (negative: deleted) in some chapter just now.
    void AddWords(qint64 words);
    qint64 TodayWords();
    // Writes what was gathered; the result of the last write.
    FileResult Flush();
    void SetFlushDelayMs(int ms) { m_flush.setInterval(ms); }

    // "今日 1,234 字" and, with a goal, " / 3,000 (41%)".
    QString ProgressText();

signals:
    // Today's figure, the goal or the rule changed (also at midnight).
    void changed();
    void ruleChanged();

private:
    void RefreshDay();

    QString m_programFolder;
    CGoalLog m_log;
    GoalSettings m_settings;
    QTimer m_flush;
    QTimer m_midnight;
    QDate m_day;
    qint64 m_stored = 0;
    qint64 m_pending = 0;
    FileResult m_lastWrite;
};
