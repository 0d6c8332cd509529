/*
 * Shows the writer's statistics in one window, from two sources at two speeds. The constructor
 * reads the writing log and the daily figures directly and draws the day, year, hour and speed
 * charts from them once. The chapter lengths need the novel's chapters themselves, so
 * CountChapters has m_work count them and ShowLengths draws the result, again for each novel
 * picked. Every chart gets its values for drawing and, separately, rows of plain text for CSV.
 */
#include "novelui/WritingStatsDlg.h"

#include "base/BackgroundWork.h"
#include "controls/WorkProgressBar.h"
#include "novel/ChapterItem.h"
#include "novel/DailyGoal.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novel/WordCount.h"
#include "novel/WritingStats.h"
#include "novelui/HeatMapChart.h"
#include "novelui/PageDecor.h"
#include "novelui/StatsChart.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace
{

// Groups the digits the same way whatever the system's locale: 12345 becomes "12,345". For text on
// screen only; the CSV rows use QString::number, which puts no commas inside a figure.
QString Number(qint64 value)
{
    return QLocale(QLocale::English).toString(value);
}

// The charts take doubles. Whole numbers up to 2^53 convert exactly, so word counts lose nothing.
QList<double> Doubles(const QList<qint64>& values)
{
    return QList<double>(values.cbegin(), values.cend());
}

} // namespace

// The order in the body matters: the logs are read before the charts are filled, the novel box is
// filled before its signal is connected, and the first count starts last, when the cancel button
// already follows the work.
CWritingStatsDlg::CWritingStatsDlg(const QString& programFolder, QWidget* parent,
                                   const QDate& today)
    : QDialog(parent), m_programFolder(programFolder), m_today(today),
      m_work(new CBackgroundWork(this)), m_streak(new QLabel(this)),
      m_streakCaption(new QLabel(this)), m_notice(new QLabel(this)),
      m_days(new CValueChart(QStringLiteral("近 30 天每日字数"), CValueChart::Style::Bars,
                             QStringLiteral("日期"), QStringLiteral("字数"), this)),
      m_year(new CHeatMapChart(QStringLiteral("近一年写作日历"), this)),
      m_hours(new CValueChart(QStringLiteral("各时段字数"), CValueChart::Style::Bars,
                              QStringLiteral("时（0–23 点）"), QStringLiteral("字数"), this)),
      m_speeds(new CValueChart(QStringLiteral("每次写作的速度"), CValueChart::Style::Dots,
                               QStringLiteral("写作日期"), QStringLiteral("字/小时"), this)),
      m_novels(new QComboBox(this)), m_novelTotal(new QLabel(this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)),
      m_lengths(new CValueChart(QStringLiteral("章节字数分布"), CValueChart::Style::Bars,
                                QStringLiteral("章节字数"), QStringLiteral("章数"), this))
{
    setWindowTitle(QStringLiteral("写作统计"));
    setSizeGripEnabled(true);
    m_days->setObjectName(QStringLiteral("dayChart"));
    m_year->setObjectName(QStringLiteral("yearChart"));
    m_hours->setObjectName(QStringLiteral("hourChart"));
    m_speeds->setObjectName(QStringLiteral("speedChart"));
    m_lengths->setObjectName(QStringLiteral("lengthChart"));
    m_novels->setObjectName(QStringLiteral("novelBox"));
    m_streak->setObjectName(QStringLiteral("streak"));
    m_notice->setObjectName(QStringLiteral("notice"));

    QFont big = m_streak->font();
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    m_streak->setFont(big);
    m_notice->setWordWrap(true);
    m_notice->hide();

    // Neither read stops the window from opening. A failure becomes a line in the notice, and the
    // charts are drawn from whatever log and goalDays then hold.
    CWritingLog::Contents log;
    const FileResult read = CWritingLog(programFolder).Read(log);
    QMap<QDate, qint64> goalDays;
    const FileResult goalRead = CGoalLog(programFolder).ReadDays(goalDays);
    QStringList notices;
    if (!read)
        notices << PageDecor::FailureText(QStringLiteral("读取写作记录"), read);
    if (!goalRead)
        notices << PageDecor::FailureText(QStringLiteral("读取每日字数记录"), goalRead);
    if (!log.damaged.isEmpty())
        notices << QStringLiteral(
                       "写作记录中有 %1 行无法识别，统计时已跳过；这些行在文件中原样保留。")
                       .arg(log.damaged.size());
    if (!notices.isEmpty()) {
        m_notice->setText(notices.join(u'\n'));
        m_notice->show();
    }

    auto* top = new QHBoxLayout;
    top->addWidget(m_streak);
    top->addWidget(m_streakCaption, 1);
    auto* novelRow = new QHBoxLayout;
    novelRow->addWidget(PageDecor::MakeStaticText(QStringLiteral("小说："), this));
    novelRow->addWidget(m_novels, 1);
    novelRow->addWidget(m_novelTotal, 1);
    novelRow->addWidget(new CWorkProgressBar(m_work, this));
    novelRow->addWidget(m_cancel);
    auto* novelColumn = new QVBoxLayout;
    novelColumn->addLayout(novelRow);
    novelColumn->addWidget(m_lengths, 1);
    auto* grid = new QGridLayout;
    grid->addWidget(m_days, 0, 0);
    grid->addWidget(m_year, 0, 1);
    grid->addWidget(m_hours, 1, 0);
    grid->addWidget(m_speeds, 1, 1);
    grid->addLayout(novelColumn, 2, 0, 1, 2);
    for (int row = 0; row < 3; ++row)
        grid->setRowStretch(row, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_notice);
    layout->addLayout(grid, 1);

    ShowDays(WritingStats::DayWords(log, goalDays), GoalSettings::Read(programFolder).wordsPerDay);
    ShowSessions(log.sessions);
    ShowNovels(log);

    // Nothing runs yet, so there is nothing to cancel. The button is tied to the work's start and
    // finish before the first CountChapters call, so that run switches it on and off as well.
    m_cancel->setEnabled(false);
    connect(m_cancel, &QPushButton::clicked, m_work, &CBackgroundWork::Cancel);
    connect(m_work, &CBackgroundWork::started, m_cancel, [this] { m_cancel->setEnabled(true); });
    connect(m_work, &CBackgroundWork::finished, m_cancel, [this] { m_cancel->setEnabled(false); });
    connect(m_novels, &QComboBox::currentIndexChanged, this, &CWritingStatsDlg::CountChapters);
    resize(1200, 860);
    CountChapters();
}

// Without a parent there is nothing to search, so each call then makes a new window. A window
// found is only brought forward: its figures stay those read when it was built.
void CWritingStatsDlg::Open(const QString& programFolder, QWidget* parent)
{
    // One window is enough: a second click brings it forward.
    if (auto* open = parent ? parent->findChild<CWritingStatsDlg*>() : nullptr) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new CWritingStatsDlg(programFolder, parent);
    // Closing has to delete the dialog; one merely hidden would still be found by findChild above,
    // and its old figures would never be read again.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void CWritingStatsDlg::ShowDays(const QMap<QDate, qint64>& days, int goal)
{
    constexpr int kDays = 30;
    // The labels below are paired with these values by position, so the list must hold kDays
    // entries, oldest first and today last.
    const QList<qint64> last = WritingStats::LastDays(days, m_today, kDays);
    QStringList labels;
    QList<QStringList> rows;
    for (int i = 0; i < kDays; ++i) {
        // With kDays at 30, i = 0 gives the day 29 days before today and i = 29 gives today.
        const QDate day = m_today.addDays(i - kDays + 1);
        labels << day.toString(QStringLiteral("M-d"));
        rows << QStringList{day.toString(Qt::ISODate), QString::number(last[i])};
    }
    m_days->SetValues(labels, Doubles(last));
    m_days->SetLevel(goal, QStringLiteral("每日目标"));
    m_days->SetCsv({QStringLiteral("日期"), QStringLiteral("字数")}, rows);

    const QList<WritingStats::HeatCell> cells = WritingStats::HeatMap(days, m_today);
    m_year->SetCells(cells);
    QList<QStringList> cellRows;
    for (const WritingStats::HeatCell& cell : cells)
        cellRows << QStringList{cell.day.toString(Qt::ISODate), QString::number(cell.words),
                                QString::number(cell.level)};
    m_year->SetCsv({QStringLiteral("日期"), QStringLiteral("字数"), QStringLiteral("深浅（0–4）")},
                   cellRows);

    // A streak has no meaning without a goal, so a goal of 0 shows a dash and tells the writer
    // where to set one.
    if (goal > 0) {
        m_streak->setText(QString::number(WritingStats::GoalStreak(days, goal, m_today)));
        m_streakCaption->setText(QStringLiteral("天连续达成每日目标（%1 字）").arg(Number(goal)));
    } else {
        m_streak->setText(QStringLiteral("–"));
        m_streakCaption->setText(
            QStringLiteral("未设每日目标：在“字数与每日目标…”中设定后显示连续达标天数"));
    }
}

void CWritingStatsDlg::ShowSessions(const QList<WritingSession>& sessions)
{
    // Indexed by hour from 0 to 23 below, so it must have an entry for every hour, including those
    // with no words.
    const QList<qint64> hours = WritingStats::HourWords(sessions);
    QStringList hourLabels;
    QList<QStringList> hourRows;
    for (int hour = 0; hour < 24; ++hour) {
        hourLabels << QString::number(hour);
        hourRows << QStringList{QString::number(hour), QString::number(hours[hour])};
    }
    m_hours->SetValues(hourLabels, Doubles(hours));
    m_hours->SetCsv({QStringLiteral("时"), QStringLiteral("字数")}, hourRows);

    // The most recent sessions: a dot each stays readable up to a few hundred.
    constexpr int kShown = 200;
    QList<WritingStats::SessionSpeed> speeds = WritingStats::Speeds(sessions);
    // Keeps the end of the list: of 250 speeds, mid(50) leaves the last 200. The CSV rows are
    // built from the shortened list too, so they match the dots shown.
    if (speeds.size() > kShown) {
        speeds = speeds.mid(speeds.size() - kShown);
        m_speeds->SetTitle(QStringLiteral("每次写作的速度（最近 %1 次）").arg(kShown));
    }
    QStringList labels;
    QList<double> values;
    QList<QStringList> rows;
    for (const WritingStats::SessionSpeed& speed : speeds) {
        labels << speed.start.toString(QStringLiteral("M-d"));
        values << speed.wordsPerHour;
        rows << QStringList{speed.start.toString(Qt::ISODate),
                            QString::number(qRound64(speed.wordsPerHour))};
    }
    m_speeds->SetValues(labels, values);
    m_speeds->SetCsv({QStringLiteral("开始时间"), QStringLiteral("字/小时")}, rows);
}

void CWritingStatsDlg::ShowNovels(const CWritingLog::Contents& log)
{
    m_novelWords = WritingStats::NovelWords(log);
    CNovelIndex index(m_programFolder + QStringLiteral("xsdata/xs.ini"));
    index.LoadNovelIndex();
    // Adding the first item moves the current index from -1 to 0, which would signal a change.
    // Filling the box must not start a count; the constructor calls CountChapters itself
    // afterwards.
    const QSignalBlocker quiet(m_novels);
    // Name and figure go into the text through one arg call, so a "%2" inside a novel's name is
    // not taken for a placeholder. The id travels as the item's data, where CountChapters finds
    // it. A novel the log doesn't mention shows 0.
    for (int row = 0; row < index.Count(); ++row)
        m_novels->addItem(
            QStringLiteral("%1（记录中共写 %2 字）")
                .arg(index.Record(row).Name(), Number(m_novelWords.value(index.Record(row).Id()))),
            index.Record(row).Id());
}

void CWritingStatsDlg::CountChapters()
{
    // An empty box has no current data, which reads as an empty id; then the label says there are
    // no novels and no work is started.
    const QString id = m_novels->currentData().toString();
    m_novelTotal->setText(id.isEmpty() ? QStringLiteral("书库中还没有小说")
                                       : QStringLiteral("正在统计各章字数…"));
    // The previous novel's bars are cleared at once, so they are not taken for the new novel's
    // while its chapters are counted.
    m_lengths->SetTitle(QStringLiteral("章节字数分布"));
    m_lengths->SetValues({}, {});
    if (id.isEmpty())
        return;
    // Each run gets a list of its own, shared by the two functions below: the first fills it, the
    // second reads it. The first captures copies of the id, folder and rule and not the dialog, so
    // it touches no widget or member from the worker. The rule is read here, when the run starts,
    // so one run counts all its chapters alike.
    auto lengths = std::make_shared<QList<qint64>>();
    m_work->Start(
        [lengths, id, folder = m_programFolder,
         rule = GoalSettings::Read(m_programFolder).rule](CWorkProgress& progress) {
            const CNovelStore store(folder);
            QStringList items;
            store.ReadChapterList(id, items);
            QStringList ids;
            for (const QString& item : items)
                ids << ChapterItem::Id(item);
            const QHash<QString, qsizetype> counts =
                WordCount::CountChapters(store, id, ids, rule, &progress);
            // Walks the ids in list order, as a hash has none. A chapter without a count is left
            // out, not entered as 0, so it adds neither to the number of chapters nor to the
            // lowest bin.
            for (const QString& chapter : ids) {
                if (counts.contains(chapter))
                    lengths->append(counts.value(chapter));
            }
        },
        [this, lengths] {
            // A cancelled run may have counted only some chapters, and its total would look like
            // the whole novel's, so it is not shown.
            if (!m_work->Progress().Cancelled())
                ShowLengths(*lengths);
        });
}

// The bins and the total come from the same list, so the chapter number in the label covers
// exactly the chapters that were counted. Lengths of 2000 and 3500 give 2 chapters and "5,500"
// words.
void CWritingStatsDlg::ShowLengths(const QList<qint64>& lengths)
{
    const QList<WritingStats::LengthBin> bins = WritingStats::LengthBins(lengths);
    QStringList labels;
    QList<double> values;
    QList<QStringList> rows;
    for (const WritingStats::LengthBin& bin : bins) {
        labels << QStringLiteral("%1–%2").arg(Number(bin.from), Number(bin.to));
        values << bin.chapters;
        rows << QStringList{QString::number(bin.from), QString::number(bin.to),
                            QString::number(bin.chapters)};
    }
    qint64 total = 0;
    for (const qint64 length : lengths)
        total += length;
    m_novelTotal->setText(
        QStringLiteral("全书 %1 章，%2 字").arg(lengths.size()).arg(Number(total)));
    m_lengths->SetValues(labels, values);
    m_lengths->SetCsv({QStringLiteral("字数自"), QStringLiteral("字数到"), QStringLiteral("章数")},
                      rows);
}
