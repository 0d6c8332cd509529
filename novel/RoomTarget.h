#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// One stay in the writing room measured against its target: the 字 written since entering (net,
// so deleted text counts against it) and the minutes passed by the clock the caller gives. Where
// both a 字数 and minutes are set, both must be reached.
class CRoomProgress
{
public:
    using Clock = std::function<QDateTime()>;

    // startWords: the chapter's 字数 on entering. Without a clock the local time is used.
    CRoomProgress(int targetWords, int targetMinutes, qsizetype startWords, Clock clock = {});

    // The chapter's 字数 now.
    void SetWords(qsizetype words) { m_words = words; }
    // Another chapter came into the box (a search hit shown there): what was written so far
    // stays, and counting goes on from that chapter's words.
    void ChapterReplaced(qsizetype words);
    qsizetype Written() const { return m_words - m_startWords; }
    qsizetype RemainingWords() const;
    // Whole minutes still to stay, a minute begun counting as one.
    int RemainingMinutes() const;
    bool Met() const;

    QDateTime Start() const { return m_start; }
    QDateTime Now() const;

    // "已写 1,234 / 2,000 字 · 剩 12 分钟", the parts that have a target.
    QString ProgressText() const;
    // "还差 766 字，写完再出来吧。": what stands between the writer and the door.
    QString RefusalText() const;

private:
    qint64 RemainingSeconds() const;

    int m_targetWords;
    int m_targetMinutes;
    qsizetype m_startWords;
    qsizetype m_words;
    Clock m_clock;
    QDateTime m_start;
};
