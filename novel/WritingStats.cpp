#include "novel/WritingStats.h"

#include <algorithm>
#include <cmath>

namespace WritingStats
{

QMap<QDate, qint64> DayWords(const CWritingLog::Contents& log, const QMap<QDate, qint64>& goalDays)
{
    QMap<QDate, qint64> fromLog;
    for (const WritingSession& session : log.sessions)
        fromLog[session.start.date()] += session.words;
    for (const WritingDayTotal& total : log.totals)
        fromLog[total.day] += total.words;
    QMap<QDate, qint64> days = goalDays;
    for (auto day = fromLog.cbegin(); day != fromLog.cend(); ++day) {
        if (!days.contains(day.key()))
            days.insert(day.key(), day.value());
    }
    return days;
}

QList<qint64> LastDays(const QMap<QDate, qint64>& days, const QDate& today, int count)
{
    QList<qint64> values;
    for (int back = count - 1; back >= 0; --back)
        values.append(days.value(today.addDays(-back), 0));
    return values;
}

QList<HeatCell> HeatMap(const QMap<QDate, qint64>& days, const QDate& today)
{
    const QDate first = today.addDays(-(today.dayOfWeek() - 1) - 7 * (kHeatWeeks - 1));
    QList<HeatCell> cells;
    qint64 best = 0;
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        HeatCell cell;
        cell.day = day;
        cell.column = int(first.daysTo(day) / 7);
        cell.row = day.dayOfWeek() - 1;
        cell.words = days.value(day, 0);
        best = qMax(best, cell.words);
        cells.append(cell);
    }
    for (HeatCell& cell : cells) {
        if (cell.words > 0)
            cell.level = int(qBound(qint64(1), (cell.words * 4 + best - 1) / best, qint64(4)));
    }
    return cells;
}

QList<qint64> HourWords(const QList<WritingSession>& sessions)
{
    QList<qint64> hours(24, 0);
    for (const WritingSession& session : sessions) {
        const qint64 length = session.Seconds();
        const qint64 start = WritingSession::WallSeconds(session.start);
        if (length <= 0) {
            hours[int(start % 86400 / 3600)] += session.words;
            continue;
        }
        // Shared by cumulative rounding, so the hours add up to the session's figure exactly.
        qint64 given = 0;
        for (qint64 at = start; at < start + length;) {
            const qint64 next = qMin((at / 3600 + 1) * 3600, start + length);
            const qint64 share =
                qint64(std::llround(double(session.words) * double(next - start) / double(length)));
            hours[int(at % 86400 / 3600)] += share - given;
            given = share;
            at = next;
        }
    }
    return hours;
}

QList<SessionSpeed> Speeds(const QList<WritingSession>& sessions, qint64 minSeconds)
{
    QList<SessionSpeed> speeds;
    for (const WritingSession& session : sessions) {
        const qint64 length = session.Seconds();
        if (length >= qMax<qint64>(1, minSeconds))
            speeds.append({session.start, double(session.words) * 3600.0 / double(length)});
    }
    return speeds;
}

int GoalStreak(const QMap<QDate, qint64>& days, int goal, const QDate& today)
{
    if (goal <= 0)
        return 0;
    QDate day = days.value(today, 0) >= goal ? today : today.addDays(-1);
    int streak = 0;
    while (days.value(day, 0) >= goal) {
        ++streak;
        day = day.addDays(-1);
    }
    return streak;
}

QMap<QString, qint64> NovelWords(const CWritingLog::Contents& log)
{
    QMap<QString, qint64> novels;
    for (const WritingSession& session : log.sessions)
        novels[session.novelId] += session.words;
    for (const WritingDayTotal& total : log.totals)
        novels[total.novelId] += total.words;
    return novels;
}

QList<LengthBin> LengthBins(const QList<qint64>& lengths, int maxBins)
{
    QList<LengthBin> bins;
    if (lengths.isEmpty() || maxBins < 1)
        return bins;
    const qint64 longest = qMax<qint64>(1, *std::max_element(lengths.cbegin(), lengths.cend()));
    // The longest chapter falls in the last bin, never one past it.
    const qint64 width =
        qMax<qint64>(1, ((longest + 1) + maxBins * 100 - 1) / (maxBins * 100)) * 100;
    const int count = int((longest + width) / width);
    for (int i = 0; i < count; ++i)
        bins.append({i * width, (i + 1) * width, 0});
    for (const qint64 length : lengths)
        ++bins[int(qMax<qint64>(0, length) / width)].chapters;
    return bins;
}

namespace
{

QString CsvField(const QString& field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r'))
        return field;
    return u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString CsvLine(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted.append(CsvField(field));
    return quoted.join(u',') + QStringLiteral("\r\n");
}

} // namespace

QByteArray CsvBytes(const QStringList& header, const QList<QStringList>& rows)
{
    QString text = CsvLine(header);
    for (const QStringList& row : rows)
        text += CsvLine(row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace WritingStats
