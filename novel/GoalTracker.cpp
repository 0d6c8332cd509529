#include "novel/GoalTracker.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QPointer>

CGoalTracker* CGoalTracker::ForFolder(const QString& programFolder)
{
    static QHash<QString, QPointer<CGoalTracker>> trackers;
    QPointer<CGoalTracker>& tracker = trackers[programFolder];
    if (!tracker)
        tracker = new CGoalTracker(programFolder, {}, QCoreApplication::instance());
    return tracker;
}

CGoalTracker::CGoalTracker(const QString& programFolder, CGoalLog::Clock clock, QObject* parent)
    : QObject(parent), m_programFolder(programFolder), m_log(programFolder, std::move(clock)),
      m_settings(GoalSettings::Read(programFolder))
{
    m_flush.setSingleShot(true);
    m_flush.setInterval(3000);
    connect(&m_flush, &QTimer::timeout, this, &CGoalTracker::Flush);
    // The figure starts again at midnight even while nobody types.
    m_midnight.setInterval(60000);
    connect(&m_midnight, &QTimer::timeout, this, [this] {
        if (m_log.Today() != m_day)
            emit changed();
    });
    m_midnight.start();
}

CGoalTracker::~CGoalTracker()
{
    Flush();
}

FileResult CGoalTracker::SetSettings(const GoalSettings& settings)
{
    const bool newRule = settings.rule != m_settings.rule;
    m_settings = settings;
    const FileResult written = settings.Write(m_programFolder);
    if (newRule)
        emit ruleChanged();
    emit changed();
    return written;
}

void CGoalTracker::RefreshDay()
{
    const QDate today = m_log.Today();
    if (today == m_day)
        return;
    // What was typed before midnight still belongs to the day it was typed on.
    if (m_pending != 0)
        Flush();
    m_day = today;
    m_stored = m_log.TodayWords();
}

void CGoalTracker::AddWords(qint64 words)
{
    if (words == 0)
        return;
    RefreshDay();
    m_pending += words;
    if (!m_flush.isActive())
        m_flush.start();
    emit changed();
}

qint64 CGoalTracker::TodayWords()
{
    RefreshDay();
    return m_stored + m_pending;
}

FileResult CGoalTracker::Flush()
{
    m_flush.stop();
    if (m_pending == 0)
        return m_lastWrite;
    // The day of the words is the day they were gathered on, not the day of the write.
    const QDate today = m_log.Today();
    if (m_day.isValid() && today != m_day) {
        CGoalLog dayLog(m_programFolder, [day = m_day] { return QDateTime(day, QTime(12, 0)); });
        m_lastWrite = dayLog.Add(m_pending);
    } else {
        m_lastWrite = m_log.Add(m_pending);
    }
    m_pending = 0;
    m_day = QDate();
    RefreshDay();
    return m_lastWrite;
}

QString CGoalTracker::ProgressText()
{
    const QLocale numbers(QLocale::English);
    const qint64 today = qMax<qint64>(0, TodayWords());
    QString text = QStringLiteral("今日 %1 字").arg(numbers.toString(today));
    if (m_settings.wordsPerDay > 0) {
        const int percent =
            static_cast<int>(qMin<qint64>(999, today * 100 / m_settings.wordsPerDay));
        text += QStringLiteral(" / 目标 %1 (%2%)")
                    .arg(numbers.toString(m_settings.wordsPerDay))
                    .arg(percent);
    }
    return text;
}
