#include "novel/DailyGoal.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"

#include <limits>

namespace
{

QString SettingsPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/goal.ini");
}

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

GoalSettings GoalSettings::Read(const QString& programFolder)
{
    GoalSettings settings;
    CTextLines lines;
    if (!lines.Load(SettingsPath(programFolder)))
        return settings;
    QString value;
    if (lines.FindLine(QStringLiteral("[GOAL]"), value) && lines.NextValueLine(value)) {
        bool ok = false;
        const int goal = value.toInt(&ok);
        if (ok && goal >= 0 && goal <= kMaxGoal)
            settings.wordsPerDay = goal;
    }
    lines.Rewind();
    if (lines.FindLine(QStringLiteral("[RULE]"), value) && lines.NextValueLine(value))
        settings.rule = WordCount::RuleFromName(value);
    return settings;
}

FileResult GoalSettings::Write(const QString& programFolder) const
{
    const QString text = QStringLiteral("[GOAL]\r\n%1\r\n[RULE]\r\n%2\r\n")
                             .arg(qBound(0, wordsPerDay, kMaxGoal))
                             .arg(WordCount::RuleName(rule));
    return WriteTextFile(SettingsPath(programFolder), text);
}

CGoalLog::CGoalLog(const QString& programFolder, Clock clock)
    : m_path(programFolder + QStringLiteral("data/goallog.txt")), m_clock(std::move(clock))
{
}

QDate CGoalLog::Today() const
{
    return (m_clock ? m_clock() : QDateTime::currentDateTime()).date();
}

FileResult CGoalLog::ReadDays(QMap<QDate, qint64>& days) const
{
    days.clear();
    CTextLines lines;
    const FileResult read = lines.Load(m_path);
    if (!read)
        return read;
    QStringView line;
    while (lines.NextLine(line)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            continue;
        const QDate day = QDate::fromString(line.left(tab).toString(), kDateFormat);
        bool ok = false;
        const qint64 words = line.mid(tab + 1).trimmed().toLongLong(&ok);
        if (day.isValid() && ok)
            days[day] = words;
    }
    return read;
}

qint64 CGoalLog::TodayWords() const
{
    QMap<QDate, qint64> days;
    ReadDays(days);
    return days.value(Today(), 0);
}

FileResult CGoalLog::Add(qint64 words)
{
    QMap<QDate, qint64> days;
    // A log that exists and cannot be read is not written over: its days would be lost.
    if (const FileResult read = ReadDays(days); !read)
        return read;
    const QDate today = Today();
    // A hand-edited figure near the limit of its type stays there instead of wrapping round.
    qint64& figure = days[today];
    if (qAddOverflow(figure, words, &figure))
        figure =
            words > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    const QDate oldest = today.addDays(-kKeptDays);
    QString text;
    for (auto day = days.cbegin(); day != days.cend(); ++day) {
        if (day.key() > oldest)
            text += day.key().toString(kDateFormat) + u'\t' + QString::number(day.value()) +
                    QStringLiteral("\r\n");
    }
    return WriteTextFile(m_path, text);
}
