#include "base/BackgroundWork.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace
{

// Work that runs until it is cancelled (or for ten seconds, so a fault ends the test).
void RunUntilCancelled(CWorkProgress& progress)
{
    QDeadlineTimer limit(10000);
    while (!progress.Cancelled() && !limit.hasExpired())
        QThread::msleep(1);
}

} // namespace

class TestBackgroundWork : public QObject
{
    Q_OBJECT
private slots:
    void workRunsOffTheThreadAndDoneOnIt();
    void cancelReachesTheWorkAndDoneStillRuns();
    void deletingCancelsAndWaits();
    void startingAgainDropsTheFirstWork();
    void percentOfProgress();
};

void TestBackgroundWork::workRunsOffTheThreadAndDoneOnIt()
{
    CBackgroundWork work;
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    QSignalSpy progressed(&work, &CBackgroundWork::progressed);
    QSignalSpy finished(&work, &CBackgroundWork::finished);
    work.Start(
        [&](CWorkProgress& progress) {
            workThread = QThread::currentThread();
            progress.SetTotal(4);
            progress.Advance(4);
        },
        [&] {
            doneThread = QThread::currentThread();
            QVERIFY(!work.IsRunning());
        });
    QVERIFY(work.IsRunning());
    QVERIFY(finished.wait());
    QVERIFY(workThread && workThread != QThread::currentThread());
    QCOMPARE(doneThread, QThread::currentThread());
    // The last report is the work's end.
    QCOMPARE(progressed.last(), (QVariantList{qint64(4), qint64(4)}));
}

void TestBackgroundWork::cancelReachesTheWorkAndDoneStillRuns()
{
    CBackgroundWork work;
    QSignalSpy finished(&work, &CBackgroundWork::finished);
    bool done = false;
    work.Start(RunUntilCancelled, [&] { done = true; });
    work.Cancel();
    QVERIFY(finished.wait());
    QVERIFY(done);
    QVERIFY(work.Progress().Cancelled());
}

void TestBackgroundWork::deletingCancelsAndWaits()
{
    auto returned = std::make_shared<std::atomic<bool>>(false);
    bool done = false;
    {
        CBackgroundWork work;
        work.Start(
            [returned](CWorkProgress& progress) {
                RunUntilCancelled(progress);
                returned->store(true);
            },
            [&] { done = true; });
    }
    // Gone only once the work has returned; what it would have handed back is dropped.
    QVERIFY(returned->load());
    QCoreApplication::processEvents();
    QVERIFY(!done);
}

void TestBackgroundWork::startingAgainDropsTheFirstWork()
{
    CBackgroundWork work;
    QSignalSpy finished(&work, &CBackgroundWork::finished);
    QStringList done;
    work.Start(RunUntilCancelled, [&] { done << "first"; });
    work.Start([](CWorkProgress&) {}, [&] { done << "second"; });
    QVERIFY(finished.wait());
    QCoreApplication::processEvents();
    QCOMPARE(done, QStringList{"second"});
    QCOMPARE(finished.size(), 1);
    // The second work has a progress of its own, not the first one's cancel.
    QVERIFY(!work.Progress().Cancelled());
}

void TestBackgroundWork::percentOfProgress()
{
    const struct {
        qint64 total, done;
        int percent;
    } cases[] = {{0, 5, 0}, {200, 1, 0}, {200, 100, 50}, {3, 3, 100}, {3, 7, 100}};
    for (const auto& c : cases) {
        CWorkProgress progress;
        progress.SetTotal(c.total);
        progress.SetDone(c.done);
        QCOMPARE(progress.Percent(), c.percent);
    }
}

QTEST_GUILESS_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
