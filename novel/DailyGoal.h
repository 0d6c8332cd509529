#pragma once

#include "base/FileResult.h"
#include "novel/WordCount.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <functional>

// The writer's daily goal and counting rule, in data/goal.ini: "[GOAL]" and the 字 per day
// (0: no goal), "[RULE]" and the rule's name, each on its own line.
struct GoalSettings {
    static constexpr int kMaxGoal = 1000000;

    int wordsPerDay = 0;
    WordCount::Rule rule = WordCount::Rule::NonBlank;

    // programFolder ends with "/". Defaults where the file or a value is missing or not valid.
    static GoalSettings Read(const QString& programFolder);
    FileResult Write(const QString& programFolder) const;
    bool operator==(const GoalSettings& other) const
    {
        return wordsPerDay == other.wordsPerDay && rule == other.rule;
    }
};

// The 字 added per day across all novels, in data/goallog.txt: one line per day, the date
// (yyyy-MM-dd), TAB, the figure. Each addition reads the file again, so every page and process
// adds to the same figure; the day is the clock's at the moment of adding, so typing across
// midnight starts the new day at what was added after it.
class CGoalLog
{
public:
    using Clock = std::function<QDateTime()>;
    // Days kept; older lines are dropped when the log is written.
    static constexpr int kKeptDays = 400;

    // programFolder ends with "/"; without a clock the local time is used.
    explicit CGoalLog(const QString& programFolder, Clock clock = {});

    QString Path() const { return m_path; }
    QDate Today() const;
    // Adds words (negative when text was deleted) to today's figure and writes the log.
    FileResult Add(qint64 words);
    // Today's figure as stored; a missing or unreadable log reads as 0.
    qint64 TodayWords() const;
    // Every day of the log; lines that do not parse are skipped.
    FileResult ReadDays(QMap<QDate, qint64>& days) const;

private:
    QString m_path;
    Clock m_clock;
};
