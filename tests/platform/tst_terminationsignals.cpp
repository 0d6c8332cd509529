// Termination signals arrive as a Qt signal on the main thread instead of ending the process.
#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QtTest>
#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalsBecomeRequests()
    {
        CTerminationSignals termination;
        QSignalSpy spy(&termination, &CTerminationSignals::terminationRequested);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            const int before = spy.count();
            std::raise(sig);
            QTRY_COMPARE(spy.count(), before + 1);
        }
        // Several signals before the loop runs are one request, and nothing blocks after.
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        QTRY_VERIFY(spy.count() >= 4);
        QTest::qWait(50);
        QVERIFY(spy.count() <= 5);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
