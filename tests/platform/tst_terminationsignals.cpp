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
        // Several signals before the loop runs are one request: both are drained at once, so
        // nothing is left to report on the next turns of the loop.
        const int before = spy.count();
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        QTRY_COMPARE(spy.count(), before + 1);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(spy.count(), before + 1);
        // And the channel still works afterwards.
        std::raise(SIGINT);
        QTRY_COMPARE(spy.count(), before + 2);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
