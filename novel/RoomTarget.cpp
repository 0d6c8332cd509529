/*
 * Measures a stay by differences: words against a starting count, time against the moment of
 * construction. What remains is worked out afresh from these on each call, and both the test for
 * leaving and the texts shown are built on it.
 */
#include "novel/RoomTarget.h"

#include <QLocale>

namespace
{

QString Figure(qint64 value)
{
    return QLocale(QLocale::English).toString(value);
}

} // namespace

// m_start is set through Now(), which uses m_clock, so m_clock must stay declared before m_start.
CRoomProgress::CRoomProgress(int targetWords, int targetMinutes, qsizetype startWords, Clock clock)
    : m_targetWords(qMax(0, targetWords)), m_targetMinutes(qMax(0, targetMinutes)),
      m_startWords(startWords), m_words(startWords), m_clock(std::move(clock)), m_start(Now())
{
}

QDateTime CRoomProgress::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void CRoomProgress::ChapterReplaced(qsizetype words)
{
    // Must come before m_words changes, as Written() uses the old count. Going from 1,000 to 1,300
    // and then to a chapter of 5,000 makes the start 4,700, so 300 stay written.
    m_startWords = words - Written();
    m_words = words;
}

qsizetype CRoomProgress::RemainingWords() const
{
    return qMax<qsizetype>(0, m_targetWords - Written());
}

qint64 CRoomProgress::RemainingSeconds() const
{
    // A clock set back while in the room does not add time to stay.
    const qint64 passed = qMax<qint64>(0, m_start.secsTo(Now()));
    return qMax<qint64>(0, qint64(m_targetMinutes) * 60 - passed);
}

int CRoomProgress::RemainingMinutes() const
{
    // Rounds up: 60 seconds give 1, 61 give 2, and only 0 gives 0, so this reaches 0 exactly when
    // Met() sees no time left.
    return static_cast<int>((RemainingSeconds() + 59) / 60);
}

bool CRoomProgress::Met() const
{
    return RemainingWords() == 0 && RemainingSeconds() == 0;
}

QString CRoomProgress::ProgressText() const
{
    QString text = QStringLiteral("已写 %1").arg(Figure(Written()));
    if (m_targetWords > 0)
        text += QStringLiteral(" / %1").arg(Figure(m_targetWords));
    text += QStringLiteral(" 字");
    if (m_targetMinutes > 0)
        text += QStringLiteral(" · 剩 %1 分钟").arg(RemainingMinutes());
    return text;
}

QString CRoomProgress::RefusalText() const
{
    QStringList parts;
    if (const qsizetype words = RemainingWords(); words > 0)
        parts.append(QStringLiteral("%1 字").arg(Figure(words)));
    if (const int minutes = RemainingMinutes(); minutes > 0)
        parts.append(QStringLiteral("%1 分钟").arg(minutes));
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("还差 %1，写完再出来吧。").arg(parts.join(QStringLiteral("、")));
}
