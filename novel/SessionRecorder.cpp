/*
 * Collects word changes into one open session at a time and hands finished sessions to the log. A
 * change of novel or place, a long pause, the source's closing or destruction all lead to End,
 * which queues the session and then tries to write the whole queue.
 */
#include "novel/SessionRecorder.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <utility>

CSessionRecorder* CSessionRecorder::ForFolder(const QString& programFolder)
{
    // The pointers become null when the application object deletes its recorders, so a later call
    // makes a new one instead of returning a dangling pointer.
    static QHash<QString, QPointer<CSessionRecorder>> recorders;
    QPointer<CSessionRecorder>& recorder = recorders[programFolder];
    if (!recorder)
        recorder = new CSessionRecorder(programFolder, {}, QCoreApplication::instance());
    return recorder;
}

CSessionRecorder::CSessionRecorder(const QString& programFolder, CWritingLog::Clock clock,
                                   QObject* parent)
    : QObject(parent), m_log(programFolder, clock), m_clock(std::move(clock))
{
    // Checked by the clock rather than trusted to the timer, which a suspended machine stops.
    m_idle.setInterval(60 * 1000);
    connect(&m_idle, &QTimer::timeout, this, &CSessionRecorder::EndIfIdle);
}

CSessionRecorder::~CSessionRecorder()
{
    End();
}

QDateTime CSessionRecorder::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void CSessionRecorder::AddWords(const QObject* source, const QString& novelId, qint64 words,
                                const QString& where)
{
    if (words == 0 || novelId.isEmpty())
        return;
    const QDateTime now = Now();
    if (m_open && (novelId != m_session.novelId || where != m_session.where))
        End();
    // The timer looks only once a minute by default, so a pause may be over the limit yet
    // unnoticed. Without this check the end would jump to now and count the pause as writing.
    EndIfIdle();
    if (!m_open) {
        m_open = true;
        m_session = WritingSession{now, now, 0, novelId, where};
        m_idle.start();
    }
    m_source = source;
    // A clock set back leaves the session's end where it was.
    m_session.end = qMax(m_session.end, now);
    m_session.words += words;
}

void CSessionRecorder::EndFor(const QObject* source)
{
    // Only the source that added last can end the session; another one closing leaves it running.
    if (m_open && source == m_source)
        End();
}

void CSessionRecorder::EndIfIdle()
{
    if (m_open && m_session.end.secsTo(Now()) >= kIdleSeconds)
        End();
}

FileResult CSessionRecorder::End()
{
    if (m_open) {
        m_unwritten.append(m_session);
        m_open = false;
        m_source = nullptr;
        m_idle.stop();
    }
    // Sessions kept from a failed write are tried again even when none is open. With nothing
    // waiting, the previous result is returned.
    if (m_unwritten.isEmpty())
        return m_lastWrite;
    m_lastWrite = m_log.Append(m_unwritten);
    if (m_lastWrite)
        m_unwritten.clear();
    return m_lastWrite;
}
