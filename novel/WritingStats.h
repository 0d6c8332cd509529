#pragma once

#include "novel/WritingLog.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The figures behind the writing statistics, from the writing log and the daily log
// (data/goallog.txt), apart from their drawing so that they can be checked without a display.
namespace WritingStats
{

// 字 per day. The daily log is the figure the goal is measured against, so its days win; days it
// no longer keeps come from the writing log.
QMap<QDate, qint64> DayWords(const CWritingLog::Contents& log, const QMap<QDate, qint64>& goalDays);

// The figures of the count days up to today, oldest first; a day without writing is 0.
QList<qint64> LastDays(const QMap<QDate, qint64>& days, const QDate& today, int count);

// One day of the year's calendar: weeks are columns (oldest first), days of the week rows
// (Monday 0). level is 0 for no writing and 1 to 4 by quarters of the year's best day.
struct HeatCell {
    QDate day;
    int column = 0;
    int row = 0;
    qint64 words = 0;
    int level = 0;
};
constexpr int kHeatWeeks = 53;
// The days from the Monday kHeatWeeks - 1 weeks before today's week to today.
QList<HeatCell> HeatMap(const QMap<QDate, qint64>& days, const QDate& today);

// 字 by hour of the day (24 values). A session's words are shared among the hours it covers by
// the time spent in each, so a long evening does not all land on the hour it began.
QList<qint64> HourWords(const QList<WritingSession>& sessions);

struct SessionSpeed {
    QDateTime start;
    double wordsPerHour = 0;
};
// The speed of each session that lasted at least minSeconds (shorter ones give no useful rate).
QList<SessionSpeed> Speeds(const QList<WritingSession>& sessions, qint64 minSeconds = 60);

// Days in a row that met the goal, up to today; today counts once it is met, and until then the
// streak that ended yesterday still stands. 0 without a goal.
int GoalStreak(const QMap<QDate, qint64>& days, int goal, const QDate& today);

// Net 字 written in each novel, by id, folded days included.
QMap<QString, qint64> NovelWords(const CWritingLog::Contents& log);

// Chapters by length: bins of a round width (a multiple of 100 字) from 0 to the longest.
struct LengthBin {
    qint64 from = 0;
    qint64 to = 0;
    int chapters = 0;
};
QList<LengthBin> LengthBins(const QList<qint64>& lengths, int maxBins = 12);

// A CSV file for spreadsheet programs: UTF-8 with a byte-order mark (without it they guess the
// Chinese wrong), CR LF, fields quoted where they need it.
QByteArray CsvBytes(const QStringList& header, const QList<QStringList>& rows);

} // namespace WritingStats
