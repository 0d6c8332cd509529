#include "controls/TabStops.h"

#include <QLineEdit>
#include <QtTest>

// A window with a page in front and a page behind it at zero size, as the frame keeps them.
class TestTabStops : public QObject
{
    Q_OBJECT

private slots:
    void stopsAreWhatTheWriterSees_data();
    void stopsAreWhatTheWriterSees();
    void nextSkipsWhatCannotTakeTheKeyboard();
};

namespace
{

struct Window {
    Window()
    {
        window.resize(400, 300);
        front.setGeometry(0, 0, 400, 300);
        behind.setGeometry(0, 0, 0, 0);
        first.setGeometry(10, 10, 100, 20);
        behindBox.setGeometry(10, 10, 100, 20);
        second.setGeometry(10, 40, 100, 20);
        window.show();
    }
    QWidget window;
    QWidget front{&window};
    QWidget behind{&window};
    QLineEdit first{&front};
    QLineEdit behindBox{&behind};
    QLineEdit second{&front};
};

} // namespace

void TestTabStops::stopsAreWhatTheWriterSees_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stop");
    QTest::newRow("shown box") << "" << true;
    QTest::newRow("hidden") << "hide" << false;
    QTest::newRow("disabled") << "disable" << false;
    QTest::newRow("no Tab focus") << "click only" << false;
    QTest::newRow("zero width") << "zero width" << false;
    QTest::newRow("page behind") << "behind" << false;
}

void TestTabStops::stopsAreWhatTheWriterSees()
{
    QFETCH(QString, change);
    QFETCH(bool, stop);
    Window w;
    QLineEdit* box = &w.first;
    if (change == u"hide")
        box->hide();
    else if (change == u"disable")
        box->setEnabled(false);
    else if (change == u"click only")
        box->setFocusPolicy(Qt::ClickFocus);
    else if (change == u"zero width")
        box->resize(0, 20);
    else if (change == u"behind")
        box = &w.behindBox;
    QCOMPARE(TabStops::IsStop(box), stop);
}

void TestTabStops::nextSkipsWhatCannotTakeTheKeyboard()
{
    Window w;
    // The box behind sits between the two in the focus chain.
    QWidget::setTabOrder(&w.first, &w.behindBox);
    QWidget::setTabOrder(&w.behindBox, &w.second);
    QCOMPARE(TabStops::Next(&w.first, true), &w.second);
    QCOMPARE(TabStops::Next(&w.second, false), &w.first);
    // Round the end of the chain.
    QCOMPARE(TabStops::Next(&w.second, true), &w.first);
    // Alone in front: nowhere else to go.
    w.second.hide();
    QCOMPARE(TabStops::Next(&w.first, true), nullptr);
}

QTEST_MAIN(TestTabStops)
#include "tst_tabstops.moc"
