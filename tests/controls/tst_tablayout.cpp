#include "controls/TabBar.h"
#include "controls/TabButton.h"
#include "controls/TabLayout.h"

#include <QTest>

// The strip's arithmetic: tabs are 170 wide while they fit, shrink together down to 30, and
// whatever still does not fit is 5 wide.
class TestTabLayout : public QObject
{
    Q_OBJECT
private slots:
    void tabWidth_data();
    void tabWidth();
    void overflow_data();
    void overflow();
    void buttonsFollowLayout();
};

void TestTabLayout::tabWidth_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("three fit naturally") << 800 << 3 << 170;
    QTest::newRow("exact fit") << 469 << 2 << 170;
    QTest::newRow("one pixel short") << 468 << 2 << 169;
    QTest::newRow("four shrink by ratio") << 800 << 4 << 167;
    QTest::newRow("ten shrink by ratio") << 800 << 10 << 67;
    QTest::newRow("thirty stop at the minimum") << 800 << 30 << 30;
    QTest::newRow("no band at all") << 129 << 1 << 30;
    QTest::newRow("narrower than the special items") << 50 << 1 << 30;
}

void TestTabLayout::tabWidth()
{
    QFETCH(int, stripWidth);
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(TabLayout::TabWidth(QRect(0, 0, stripWidth, 26), count), expected);
}

void TestTabLayout::overflow_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fullTabs"); // tabs of the common width; the rest are 5 wide
    QTest::addColumn<int>("width");
    QTest::newRow("everything fits") << 800 << 10 << 10 << 67;
    QTest::newRow("thirty tabs, 22 fit") << 800 << 30 << 22 << 30;
    QTest::newRow("band of nothing") << 129 << 3 << 0 << 30;
}

void TestTabLayout::overflow()
{
    QFETCH(int, stripWidth);
    QFETCH(int, count);
    QFETCH(int, fullTabs);
    QFETCH(int, width);
    const QVector<QRect> rects = TabLayout::TabRects(QRect(0, 0, stripWidth, 26), count);
    QCOMPARE(rects.size(), count);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const int expected = i < fullTabs ? width : TabLayout::OVERFLOW_TAB_WIDTH;
        QCOMPARE(rects[i], QRect(x, 0, expected, 24));
        x += expected;
    }
}

void TestTabLayout::buttonsFollowLayout()
{
    QWidget window;
    window.resize(800, 26);
    CTabBar bar(&window);
    bar.setGeometry(0, 0, 800, 26);
    for (int i = 0; i < 12; ++i)
        QVERIFY(bar.InsertTab(QStringLiteral("tab %1").arg(i), -1, true, nullptr));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QVector<QRect> rects = TabLayout::TabRects(bar.rect(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(bar.TabButton(i)->geometry(), rects[i]);
        QVERIFY(bar.TabButton(i)->isVisible());
    }
    // A slot that never held a tab has no button at all.
    QVERIFY(!bar.TabButton(12) || !bar.TabButton(12)->isVisible());
    QCOMPARE(bar.MenuButton()->geometry(), QRect(740, 0, 60, 24));
    QCOMPARE(bar.ListButton()->geometry(), QRect(712, 0, 25, 24));
    QVERIFY(!bar.NewButton()->isVisible() || bar.NewButton()->geometry().isEmpty());

    // Narrowing the strip lays the tabs out again.
    bar.resize(400, 26);
    QCOMPARE(bar.TabButton(0)->width(), TabLayout::TabWidth(QRect(0, 0, 400, 26), 12));
}

QTEST_MAIN(TestTabLayout)
#include "tst_tablayout.moc"
