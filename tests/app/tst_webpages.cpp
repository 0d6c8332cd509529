// Placeholder until the tests are written.
#include <QtTest>

class TestPlaceholder : public QObject
{
    Q_OBJECT
private slots:
    void nothing() {}
};

QTEST_GUILESS_MAIN(TestPlaceholder)
#include "tst_webpages.moc"
