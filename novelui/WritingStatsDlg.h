#pragma once

#include "novel/WritingLog.h"

#include <QDate>
#include <QDialog>
#include <QMap>

class CBackgroundWork;
class CHeatMapChart;
class CValueChart;
class QComboBox;
class QLabel;
class QPushButton;

// 写作统计: the writer's days, hours, speed and streak from the writing log and the daily log,
// and for a chosen novel its total and its chapters by length (counted on a worker).
class CWritingStatsDlg : public QDialog
{
    Q_OBJECT
public:
    // programFolder ends with "/"; today is the last day the charts show.
    CWritingStatsDlg(const QString& programFolder, QWidget* parent,
                     const QDate& today = QDate::currentDate());

    // Opens the window without waiting for it; it deletes itself when closed.
    static void Open(const QString& programFolder, QWidget* parent);

    CBackgroundWork* LengthWork() const { return m_work; }

private:
    void ShowDays(const QMap<QDate, qint64>& days, int goal);
    void ShowSessions(const QList<WritingSession>& sessions);
    void ShowNovels(const CWritingLog::Contents& log);
    void CountChapters();
    void ShowLengths(const QList<qint64>& lengths);

    QString m_programFolder;
    QDate m_today;
    QMap<QString, qint64> m_novelWords;
    CBackgroundWork* m_work;
    QLabel* m_streak;
    QLabel* m_streakCaption;
    QLabel* m_notice;
    CValueChart* m_days;
    CHeatMapChart* m_year;
    CValueChart* m_hours;
    CValueChart* m_speeds;
    QComboBox* m_novels;
    QLabel* m_novelTotal;
    QPushButton* m_cancel;
    CValueChart* m_lengths;
};
