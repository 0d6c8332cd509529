#include "controls/ControlStyle.h"
#include "controls/SkinButton.h"
#include "controls/SkinPictures.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

// The skinned button: its hot look follows the cursor and the button, and each style paints
// what its place in the window relies on.
class TestSkinButton : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hoverFollowsCursor();
    void pressAndReleaseLook();
    void cursorGoneWithoutEventRestoresLook();
    void toolTips();
    void stylesPaint_data();
    void stylesPaint();
    void skinHalvesShowBothEnds();
    void disabledIconShowsHotPicture();

private:
    QWidget* m_window = nullptr;
    CSkinButton* m_button = nullptr;
};

void TestSkinButton::init()
{
    QCursor::setPos(QPoint(5000, 5000));
    m_window = new QWidget;
    m_window->resize(300, 100);
    m_button = new CSkinButton(QStringLiteral("保存"), m_window);
    m_button->setGeometry(10, 10, 100, 22);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestSkinButton::cleanup()
{
    delete m_window;
}

void TestSkinButton::hoverFollowsCursor()
{
    QCOMPARE(m_button->GetState(), int(CSkinButton::Normal));
    QCursor::setPos(m_button->mapToGlobal(QPoint(50, 11)));
    QTRY_COMPARE(m_button->GetState(), int(CSkinButton::Hot));
    QCursor::setPos(m_window->mapToGlobal(QPoint(200, 80)));
    QTRY_COMPARE(m_button->GetState(), int(CSkinButton::Normal));
}

void TestSkinButton::pressAndReleaseLook()
{
    QSignalSpy clicked(m_button, &QAbstractButton::clicked);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(50, 11));
    QCOMPARE(m_button->GetState(), int(CSkinButton::Hot));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(50, 11));
    QCOMPARE(clicked.count(), 1);
    // Back to normal until the cursor moves again.
    QCOMPARE(m_button->GetState(), int(CSkinButton::Normal));
    QTest::mouseMove(m_button, QPoint(52, 11));
    QTRY_COMPARE(m_button->GetState(), int(CSkinButton::Hot));
}

void TestSkinButton::cursorGoneWithoutEventRestoresLook()
{
    QCursor::setPos(m_button->mapToGlobal(QPoint(50, 11)));
    QTRY_COMPARE(m_button->GetState(), int(CSkinButton::Hot));
    // The button moves away from under a cursor that stays put: no mouse event reaches it.
    m_button->move(150, 60);
    QTRY_COMPARE_WITH_TIMEOUT(m_button->GetState(), int(CSkinButton::Normal), 400);
}

void TestSkinButton::toolTips()
{
    m_button->SetBitmapButton(21, 31, PictureId::OpenNormal, PictureId::OpenHot, 0,
                              QStringLiteral("打开网页"));
    QCOMPARE(m_button->toolTip(), QStringLiteral("打开网页"));
    QCOMPARE(m_button->GetStyle(), int(CSkinButton::Picture));
    m_button->SetIconButton(31, 31, 234, 233, 0, QStringLiteral("打开主工作窗口"));
    QCOMPARE(m_button->toolTip(), QStringLiteral("打开主工作窗口"));
    QCOMPARE(m_button->GetStyle(), int(CSkinButton::Icon));
}

void TestSkinButton::stylesPaint_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    const QColor page(225, 238, 243);
    const QColor line(136, 171, 194);
    QTest::newRow("red block") << 3 << QSize(20, 20) << QPoint(10, 10) << QColor(255, 0, 0);
    QTest::newRow("upper piece: background above the line")
        << 51 << QSize(80, 6) << QPoint(5, 1) << page;
    QTest::newRow("upper piece: line 4 above the bottom")
        << 51 << QSize(80, 6) << QPoint(5, 2) << line;
    QTest::newRow("upper piece: white below the line")
        << 51 << QSize(80, 6) << QPoint(5, 5) << QColor(Qt::white);
    QTest::newRow("lower piece: line on top") << 52 << QSize(80, 3) << QPoint(5, 0) << line;
    QTest::newRow("lower piece: background below") << 52 << QSize(80, 3) << QPoint(5, 2) << page;
    QTest::newRow("skin button: dialog colour above the band")
        << 1 << QSize(80, 40) << QPoint(40, 3) << QColor(240, 240, 240);
}

void TestSkinButton::stylesPaint()
{
    QFETCH(int, style);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    m_button->setText(QString());
    if (style == 51 || style == 52)
        m_button->SetStripStyle(style, QColor(136, 171, 194));
    else
        m_button->SetStyle(style);
    m_button->resize(size);
    const QImage image = m_button->grab().toImage();
    QCOMPARE(image.pixelColor(at), colour);
}

void TestSkinButton::skinHalvesShowBothEnds()
{
    // 100 wide: skin columns 0..49 on the left half, 250..299 on the right half.
    m_button->setText(QString());
    m_button->resize(100, 22);
    const QImage face = m_button->grab().toImage();
    QImage skin(300, 22, QImage::Format_ARGB32_Premultiplied);
    skin.fill(QColor(240, 240, 240));
    {
        QPainter p(&skin);
        p.drawPixmap(0, 0, SkinPictures::Get(PictureId::SkinNormal, 1));
    }
    for (int y : {0, 1, 11, 21}) {
        for (int x : {0, 1, 3, 49}) {
            QCOMPARE(face.pixelColor(x, y), skin.pixelColor(x, y));
            QCOMPARE(face.pixelColor(99 - x, y), skin.pixelColor(299 - x, y));
        }
    }
}

void TestSkinButton::disabledIconShowsHotPicture()
{
    auto* hotOnly = new CSkinButton(QStringLiteral("图说noshow"), m_window);
    hotOnly->SetIconButton(31, 31, 150, 150, 0, QString());
    hotOnly->setGeometry(0, 40, 31, 31);
    m_button->SetIconButton(31, 31, 159, 150, 0, QString());
    m_button->setText(QStringLiteral("图说noshow"));
    m_button->resize(31, 31);
    const QImage normal = m_button->grab().toImage();
    m_button->setEnabled(false);
    QCOMPARE(m_button->grab().toImage(), hotOnly->grab().toImage());
    QVERIFY(normal != hotOnly->grab().toImage());
}

QTEST_MAIN(TestSkinButton)
#include "tst_skinbutton.moc"
