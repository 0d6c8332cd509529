// 写作统计 on a real program folder: each chart drawn from a fixture log at the window's size,
// the figures it shows, pictures and CSV saved, chapter lengths counted on the worker, and the
// editor's typing reaching the writing log.
#include "EditPageControls.h"
#include "base/AtomicFile.h"
#include "base/BackgroundWork.h"
#include "novel/DailyGoal.h"
#include "novel/NovelIndex.h"
#include "novel/SessionRecorder.h"
#include "novel/WritingLog.h"
#include "novelui/HeatMapChart.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelWorkspace.h"
#include "novelui/StatsChart.h"
#include "novelui/WordCountField.h"
#include "novelui/WritingStatsDlg.h"
#include "support/LibraryInputs.h"
#include "support/RecordingPageHost.h"
#include "support/TestFiles.h"
#include "support/WritingLogInputs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace EditPageControls;

namespace
{

const QDate kToday(2026, 3, 10);
const QString kNovel = QStringLiteral("2024-1-2-3-4-5-100");

// Pixels of the plot that are not the chart's white background.
int InkedPixels(CStatsChart* chart)
{
    const QImage image = chart->grab().toImage();
    const QRect plot = chart->PlotRect();
    int inked = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x)
            inked += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    }
    return inked;
}

} // namespace

class TestWritingStatsDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chartsDrawAtTheWindowSize_data();
    void chartsDrawAtTheWindowSize();
    void figuresFromTheLogs();
    void chapterLengthsCountedOnTheWorker();
    void savesPictureAndNumbers();
    void typingInTheEditorIsLogged();
    void opensFromTheMenu();

private:
    std::unique_ptr<CWritingStatsDlg> OpenDialog();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_home;
    QList<WritingSession> m_sessions;
};

void TestWritingStatsDlg::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_home = m_dir->path() + u'/';
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("data")));
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("xsdata")));
    GoalSettings goal;
    goal.wordsPerDay = 2000;
    QVERIFY(goal.Write(m_home).ok);
    // The daily log: the goal met the last three days, missed the day before.
    const QByteArray goalLog = "2026-03-06\t2500\r\n2026-03-07\t1500\r\n2026-03-08\t2100\r\n"
                               "2026-03-09\t3000\r\n2026-03-10\t2000\r\n";
    QVERIFY(WriteWholeFile(m_home + QStringLiteral("data/goallog.txt"), goalLog).ok);
    m_sessions = WritingLogInputs::Sessions(kToday, 200, 2, {kNovel});
    CWritingLog log(m_home, [] { return QDateTime(kToday, QTime(23, 0)); });
    QVERIFY(log.Append(m_sessions).ok);
    QByteArray bytes;
    QVERIFY(ReadWholeFile(log.Path(), bytes).ok);
    QVERIFY(WriteWholeFile(log.Path(), bytes + "S\tdamaged line\r\n").ok);

    // A novel of 12 chapters: the first long, the others short.
    QVERIFY(LibraryInputs::WriteNovel(m_home, kNovel, QStringLiteral("长篇"), 12,
                                      QString(3000, QChar(u'字')), QString(900, QChar(u'文')))
                .ok);
    CNovelIndex index(m_home + QStringLiteral("xsdata/xs.ini"));
    QVERIFY(index.LoadNovelIndex().ok);
    QVERIFY(index.AddNovelRow(QStringLiteral("长篇"), kNovel).ok);
}

void TestWritingStatsDlg::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<CWritingStatsDlg> TestWritingStatsDlg::OpenDialog()
{
    auto dialog = std::make_unique<CWritingStatsDlg>(m_home, nullptr, kToday);
    dialog->resize(1300, 900);
    dialog->show();
    return dialog;
}

void TestWritingStatsDlg::chartsDrawAtTheWindowSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimumInk");
    QTest::newRow("30 days with the goal line") << QStringLiteral("dayChart") << 2000;
    QTest::newRow("the year's calendar") << QStringLiteral("yearChart") << 5000;
    QTest::newRow("words by hour") << QStringLiteral("hourChart") << 1000;
    QTest::newRow("speed per session") << QStringLiteral("speedChart") << 500;
    QTest::newRow("chapters by length") << QStringLiteral("lengthChart") << 500;
}

void TestWritingStatsDlg::chartsDrawAtTheWindowSize()
{
    QFETCH(QString, name);
    QFETCH(int, minimumInk);
    const auto dialog = OpenDialog();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->LengthWork()->IsRunning(), 20000);
    auto* chart = dialog->findChild<CStatsChart*>(name);
    QVERIFY(chart);
    const QSize before = chart->size();
    QVERIFY2(before.width() >= 300 && before.height() >= 150,
             qPrintable(QStringLiteral("%1x%2").arg(before.width()).arg(before.height())));
    QCOMPARE(chart->grab().size(), before);
    QVERIFY2(InkedPixels(chart) >= minimumInk, qPrintable(QString::number(InkedPixels(chart))));
    // The chart follows the window.
    dialog->resize(1600, 1000);
    QTRY_VERIFY(chart->width() > before.width());
    QCOMPARE(chart->grab().size(), chart->size());
    QVERIFY(InkedPixels(chart) >= minimumInk);
}

void TestWritingStatsDlg::figuresFromTheLogs()
{
    const auto dialog = OpenDialog();
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("streak"))->text(), QStringLiteral("3"));
    const QLabel* notice = dialog->findChild<QLabel*>(QStringLiteral("notice"));
    QVERIFY(notice->isVisibleTo(dialog.get()));
    QVERIFY2(notice->text().contains(QStringLiteral("1 行无法识别")), qPrintable(notice->text()));

    auto* days = dialog->findChild<CValueChart*>(QStringLiteral("dayChart"));
    QCOMPARE(days->Values().size(), 30);
    // The daily log's figures where it has the day.
    QCOMPARE(days->Values().mid(25), (QList<double>{2500, 1500, 2100, 3000, 2000}));
    auto* hours = dialog->findChild<CValueChart*>(QStringLiteral("hourChart"));
    double hourSum = 0;
    for (const double value : hours->Values())
        hourSum += value;
    qint64 written = 0;
    for (const WritingSession& session : m_sessions)
        written += session.words;
    QCOMPARE(qint64(hourSum), written);
    auto* year = dialog->findChild<CHeatMapChart*>(QStringLiteral("yearChart"));
    QCOMPARE(year->Cells().last().day, kToday);
    QCOMPARE(year->Cells().last().words, 2000);
    const auto* novels = dialog->findChild<QComboBox*>(QStringLiteral("novelBox"));
    QCOMPARE(novels->count(), 1);
    QVERIFY2(novels->itemText(0).contains(QLocale(QLocale::English).toString(written)),
             qPrintable(novels->itemText(0)));
}

void TestWritingStatsDlg::chapterLengthsCountedOnTheWorker()
{
    const auto dialog = OpenDialog();
    QVERIFY(dialog->LengthWork()->IsRunning() || dialog->LengthWork()->Progress().Done() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->LengthWork()->IsRunning(), 20000);
    auto* lengths = dialog->findChild<CValueChart*>(QStringLiteral("lengthChart"));
    // 900 and 3,000 字: bins of 300, eleven chapters in the fourth, one in the last.
    QList<double> expected(11, 0);
    expected[3] = 11;
    expected[10] = 1;
    QCOMPARE(lengths->Values(), expected);
}

void TestWritingStatsDlg::savesPictureAndNumbers()
{
    const auto dialog = OpenDialog();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->LengthWork()->IsRunning(), 20000);
    auto* chart = dialog->findChild<CStatsChart*>(QStringLiteral("dayChart"));
    const QString png = m_home + QStringLiteral("每日字数.png");
    QVERIFY(chart->SavePng(png).ok);
    QCOMPARE(QImage(png).size(), chart->size());
    const QString csv = m_home + QStringLiteral("每日字数.csv");
    QVERIFY(chart->SaveCsv(csv).ok);
    const QByteArray bytes = TestFiles::Bytes(csv);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains(QStringLiteral("日期,字数\r\n").toUtf8()));
    QVERIFY(bytes.endsWith("2026-03-10,2000\r\n"));
    QCOMPARE(bytes.count("\r\n"), 31);
    // A folder that does not exist is a failure, not a silent nothing.
    QVERIFY(!chart->SaveCsv(m_home + QStringLiteral("nowhere/x.csv")).ok);
    QVERIFY(!chart->SavePng(m_home + QStringLiteral("nowhere/x.png")).ok);
}

void TestWritingStatsDlg::typingInTheEditorIsLogged()
{
    QFile::remove(CWritingLog(m_home).Path());
    RecordingPageHost host;
    auto* page = new CNovelEditPage(m_home, &host, nullptr, &host.window);
    page->HandleCommand(QStringLiteral("new\t \t \t \t"));
    CWordCountField* field = WordCountField(page);
    field->SetPauseMs(10);
    field->UpdateNow();
    QPlainTextEdit* text = ChapterText(page);
    text->moveCursor(QTextCursor::End);
    text->insertPlainText(QStringLiteral("天地玄黄，宇宙洪荒。"));
    CSessionRecorder* recorder = CSessionRecorder::ForFolder(m_home);
    QTRY_VERIFY(recorder->InSession());
    // Closing the page ends its session.
    delete page;
    QVERIFY(!recorder->InSession());
    CWritingLog::Contents contents;
    QVERIFY(CWritingLog(m_home).Read(contents).ok);
    QCOMPARE(contents.sessions.size(), 1);
    QCOMPARE(contents.sessions[0].words, 10);
    QCOMPARE(contents.sessions[0].where, QStringLiteral("编辑器"));
    QVERIFY(!contents.sessions[0].novelId.isEmpty());
    QVERIFY(contents.sessions[0].novelId != kNovel);
}

void TestWritingStatsDlg::opensFromTheMenu()
{
    RecordingPageHost host;
    CNovelWorkspace workspace(m_home, &host.window);
    QMenu menu;
    workspace.AddToolsEntries(&menu, &host);
    QAction* entry = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("写作统计…"))
            entry = action;
    }
    QVERIFY(entry);
    entry->trigger();
    CWritingStatsDlg* dialog = host.window.findChild<CWritingStatsDlg*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("写作统计"));
    // A second click brings the same window forward.
    entry->trigger();
    QCOMPARE(host.window.findChildren<CWritingStatsDlg*>().size(), 1);
    dialog->close(); // deletes itself
    QTRY_VERIFY(!host.window.findChild<CWritingStatsDlg*>());
}

QTEST_MAIN(TestWritingStatsDlg)
#include "tst_writingstatsdlg.moc"
