/*
 * Keeps a tab-separated log of writing sessions, in which older sessions shrink to one total per
 * day and novel. Append is the only way in that writes: it reads the whole file, adds the new
 * sessions, sorts, folds the old ones and writes everything back. Parse and Format are the two
 * directions between text and Contents, and must agree on the order of fields. Lines that Parse
 * cannot use travel along in Contents and are written out again.
 */
#include "novel/WritingLog.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"

#include <QMap>
#include <algorithm>
#include <climits>
#include <utility>

namespace
{

const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
const QString kLineEnd = QStringLiteral("\r\n");

bool ToNumber(QStringView field, qint64& number)
{
    bool ok = false;
    number = field.toLongLong(&ok);
    return ok;
}

// Digits at a place of a field; -1 where one is not a digit.
int Digits(QStringView field, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = field[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// yyyy-MM-ddTHH:mm:ss by hand: the general parser of QDateTime costs most of a large log's
// reading.
QDateTime ParseTime(QStringView field)
{
    // The length is checked first, since the fixed positions read here and in Digits need all 19
    // characters.
    if (field.size() != 19 || field[4] != u'-' || field[7] != u'-' || field[10] != u'T' ||
        field[13] != u':' || field[16] != u':')
        return {};
    const QDate day(Digits(field, 0, 4), Digits(field, 5, 2), Digits(field, 8, 2));
    const QTime time(Digits(field, 11, 2), Digits(field, 14, 2), Digits(field, 17, 2));
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time);
}

// A field may not hold what separates fields and lines.
QString Clean(QString field)
{
    return field.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
}

bool ParseSession(const QList<QStringView>& fields, WritingSession& session)
{
    // Six fields with the leading "S": start, end, words, novel id, where.
    if (fields.size() != 6)
        return false;
    session.start = ParseTime(fields[1]);
    session.end = ParseTime(fields[2]);
    session.novelId = fields[4].toString();
    session.where = fields[5].toString();
    // The end may equal the start but not come before it. The word count has no such limit: a
    // negative one is accepted.
    return session.start.isValid() && session.end.isValid() && session.Seconds() >= 0 &&
           ToNumber(fields[3], session.words);
}

bool ParseTotal(const QList<QStringView>& fields, WritingDayTotal& total)
{
    // Six fields with the leading "D": day, novel id, words, seconds, sessions.
    if (fields.size() != 6)
        return false;
    total.day = QDate::fromString(fields[1].toString(), kDayFormat);
    total.novelId = fields[2].toString();
    qint64 sessions = 0;
    if (!total.day.isValid() || !ToNumber(fields[3], total.words) ||
        !ToNumber(fields[4], total.seconds) || !ToNumber(fields[5], sessions))
        return false;
    // Clamped before the cast, so a count beyond int becomes INT_MAX instead of wrapping. A
    // negative one becomes 0 here, but the line is still refused below, where the unclamped number
    // is tested.
    total.sessions = int(qBound(qint64(0), sessions, qint64(INT_MAX)));
    return total.seconds >= 0 && sessions >= 0;
}

} // namespace

CWritingLog::CWritingLog(const QString& programFolder, Clock clock)
    : m_path(programFolder + QStringLiteral("data/writinglog.txt")), m_clock(std::move(clock))
{
}

void CWritingLog::Parse(QStringView text, Contents& contents)
{
    contents = {};
    CTextLines lines;
    lines.SetText(text.toString());
    QStringView line;
    while (lines.NextLine(line)) {
        if (line.isEmpty())
            continue;
        const QList<QStringView> fields = line.split(u'\t');
        if (fields[0] == u"S") {
            WritingSession session;
            if (ParseSession(fields, session)) {
                contents.sessions.append(session);
                // Only a line that parsed skips the end of the loop; an unknown tag or a bad field
                // falls through to the damaged lines.
                continue;
            }
        } else if (fields[0] == u"D") {
            WritingDayTotal total;
            if (ParseTotal(fields, total)) {
                contents.totals.append(total);
                continue;
            }
        }
        contents.damaged.append(line.toString());
    }
}

FileResult CWritingLog::Read(Contents& contents) const
{
    contents = {};
    QByteArray bytes;
    const FileResult read = ReadWholeFile(m_path, bytes);
    // A missing file leaves the contents empty and its result is handed on as it is, so the caller
    // can tell it from an empty log.
    if (!read || read.missing)
        return read;
    Parse(TextCodec::Decode(bytes), contents);
    return read;
}

// Totals come first, then sessions, then the damaged lines, whatever their order in the file that
// was read. Damaged lines go out without Clean, so their tabs survive.
QString CWritingLog::Format(const Contents& contents)
{
    QString text;
    for (const WritingDayTotal& total : contents.totals)
        text += QStringLiteral("D\t%1\t%2\t%3\t%4\t%5")
                    .arg(total.day.toString(kDayFormat), Clean(total.novelId))
                    .arg(total.words)
                    .arg(total.seconds)
                    .arg(total.sessions) +
                kLineEnd;
    for (const WritingSession& session : contents.sessions)
        text += QStringLiteral("S\t%1\t%2\t%3\t%4\t%5")
                    .arg(session.start.toString(kTimeFormat), session.end.toString(kTimeFormat))
                    .arg(session.words)
                    .arg(Clean(session.novelId), Clean(session.where)) +
                kLineEnd;
    for (const QString& line : contents.damaged)
        text += line + kLineEnd;
    return text;
}

// Moves sessions that are too old into the totals of their day and novel. Existing totals go into
// the map first, so an old session adds to the total already there: 500 words stored for a day and
// a session of 200 give 700.
void CWritingLog::Fold(Contents& contents, const QDate& today)
{
    const QDate oldest = today.addDays(-kKeptDays);
    QMap<std::pair<QDate, QString>, WritingDayTotal> totals;
    for (const WritingDayTotal& total : std::as_const(contents.totals)) {
        // Several totals for the same day and novel are merged into one here.
        WritingDayTotal& sum = totals[{total.day, total.novelId}];
        sum.day = total.day;
        sum.novelId = total.novelId;
        sum.words += total.words;
        sum.seconds += total.seconds;
        sum.sessions += total.sessions;
    }
    QList<WritingSession> kept;
    for (const WritingSession& session : std::as_const(contents.sessions)) {
        // A session that runs past midnight counts wholly for the day it started.
        const QDate day = session.start.date();
        // The boundary day itself is folded. If kKeptDays were 30 and today 31 March, oldest would
        // be 1 March: a session of that day becomes part of a total, one of 2 March stays.
        if (day > oldest) {
            kept.append(session);
            continue;
        }
        WritingDayTotal& sum = totals[{day, session.novelId}];
        sum.day = day;
        sum.novelId = session.novelId;
        sum.words += session.words;
        sum.seconds += session.Seconds();
        sum.sessions += 1;
    }
    contents.sessions = kept;
    // The map hands the totals back ordered by day, then by novel id.
    contents.totals = totals.values();
}

FileResult CWritingLog::Append(const QList<WritingSession>& sessions)
{
    Contents contents;
    // A log that exists and cannot be read is not written over: its sessions would be lost.
    if (const FileResult read = Read(contents); !read)
        return read;
    contents.sessions += sessions;
    // Stable, so sessions with the same start keep their order, those already in the log before
    // the new ones.
    std::stable_sort(
        contents.sessions.begin(), contents.sessions.end(),
        [](const WritingSession& a, const WritingSession& b) { return a.start < b.start; });
    // Without a clock given to the constructor, the system's local date decides what is old.
    Fold(contents, (m_clock ? m_clock() : QDateTime::currentDateTime()).date());
    return WriteTextFile(m_path, Format(contents));
}
