#pragma once

#include "base/FileResult.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One stretch of writing in one novel: from the first 字 added to the last one before a pause.
struct WritingSession {
    QDateTime start;
    QDateTime end;
    // Net 字: what was typed less what was deleted.
    qint64 words = 0;
    QString novelId;
    // Where it was written: "编辑器" (the chapter editor) or "小黑屋".
    QString where;

    // Its length by the wall clock (a session across a change of summer time keeps the length
    // the writer saw); cheap, unlike the time-zone arithmetic of QDateTime.
    qint64 Seconds() const { return WallSeconds(end) - WallSeconds(start); }
    static qint64 WallSeconds(const QDateTime& time)
    {
        return time.date().toJulianDay() * 86400 + time.time().msecsSinceStartOfDay() / 1000;
    }

    bool operator==(const WritingSession& other) const
    {
        return start == other.start && end == other.end && words == other.words &&
               novelId == other.novelId && where == other.where;
    }
};

// Sessions of one novel on one day, summed once they are too old to be kept one by one.
struct WritingDayTotal {
    QDate day;
    QString novelId;
    qint64 words = 0;
    qint64 seconds = 0;
    int sessions = 0;
};

// The writing sessions of every novel, in data/writinglog.txt, one line each, fields separated by
// TAB:
//   S  start  end  words  novel id  where     (times as yyyy-MM-ddTHH:mm:ss, local time)
//   D  day  novel id  words  seconds  sessions (sessions folded into a daily total)
// A session belongs to the day it started on, also when it runs past midnight, so that one sitting
// is one figure. Sessions older than kKeptDays are folded into daily totals when the log is
// written, so the file stays small while the year's figures survive. A line that does not parse
// is skipped by the reader and written back unchanged: nothing the file held is lost.
class CWritingLog
{
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kKeptDays = 400;

    struct Contents {
        QList<WritingSession> sessions;
        QList<WritingDayTotal> totals;
        // Lines that did not parse, as they were.
        QStringList damaged;
    };

    // programFolder ends with "/"; without a clock the local time is used.
    explicit CWritingLog(const QString& programFolder, Clock clock = {});

    QString Path() const { return m_path; }
    // A missing log reads as empty; damaged lines are counted in contents.damaged.
    FileResult Read(Contents& contents) const;
    // Adds the sessions, folds the old ones and writes the whole log again.
    FileResult Append(const QList<WritingSession>& sessions);

    static void Parse(QStringView text, Contents& contents);
    static QString Format(const Contents& contents);
    // Folds the sessions that started before the kept days into daily totals.
    static void Fold(Contents& contents, const QDate& today);

private:
    QString m_path;
    Clock m_clock;
};
