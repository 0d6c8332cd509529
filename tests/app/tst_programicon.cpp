// The program icon comes from the program's own resources, and the about box shows it rather
// than a stock picture.
#include "app/AboutDialog.h"
#include "app/ScriboraApp.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

class TestProgramIcon : public QObject
{
    Q_OBJECT
private slots:
    void iconInWindowsAndAboutBox();
};

void TestProgramIcon::iconInWindowsAndAboutBox()
{
    const QIcon icon = CScriboraApp::ProgramIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(256).size(), QSize(256, 256));

    QApplication::setWindowIcon(icon);
    CAboutDlg about(QStringLiteral("http://127.0.0.1:1"));
    const QImage expected = icon.pixmap(32).toImage();
    bool shown = false;
    for (const QLabel* label : about.findChildren<QLabel*>())
        shown = shown || label->pixmap().toImage() == expected;
    QVERIFY(shown);
    QApplication::setWindowIcon(QIcon());
}

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"
