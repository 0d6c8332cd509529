// The action list: row height, the first selected row, and what a row looks like, read back
// from the pixels the list draws.
#include "controls/ActionListCtrl.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <memory>

namespace
{

const QRgb kSelectedBack = qRgb(222, 222, 255);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kSeparator = qRgb(241, 241, 241);
const QRgb kSelectedText = qRgb(0, 0, 255);
const QRgb kRowText = qRgb(51, 102, 153);
const int kWidths[6] = {250, 80, 80, 40, 80, 80};

// The darkest pixel of an area: the text colour where a glyph is fully covered.
QRgb Darkest(const QImage& image, const QRect& area)
{
    QRgb darkest = kWhite;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) + qGreen(p) + qBlue(p) < qRed(darkest) + qGreen(darkest) + qBlue(darkest))
                darkest = p;
        }
    }
    return darkest;
}

// Pixels of the area that are neither of the given colours.
int Ink(const QImage& image, const QRect& area, QRgb back, QRgb line = kSeparator)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xffffff;
            if (p != (back & 0xffffff) && p != (line & 0xffffff))
                ++count;
        }
    }
    return count;
}

} // namespace

class TestActionList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsAreTwentyPixels();
    void firstSelectedRow();
    void rowColoursAndSeparators();
    void actionTextsAndMask();
    void separatorsFollowHorizontalScroll();
    void narrowColumnKeepsOnlyItsSeparator();

private:
    QImage Grab() const { return m_list->viewport()->grab().toImage(); }
    QRect Cell(int row, int column) const
    {
        return m_list->visualRect(m_model->index(row, column));
    }
    void SelectRows(const QList<int>& rows);

    std::unique_ptr<QStandardItemModel> m_model;
    CActionListCtrl* m_list = nullptr;
};

void TestActionList::init()
{
    m_model = std::make_unique<QStandardItemModel>(8, 6);
    for (int row = 0; row < 8; ++row) {
        m_model->setItem(row, 0, new QStandardItem(QStringLiteral("小说%1").arg(row)));
        // Action cells hold data the list must not show; each row has a different id.
        m_model->setItem(row, 1, new QStandardItem(QStringLiteral("x%1").arg(row)));
        m_model->setItem(row, 2, new QStandardItem(QStringLiteral("y")));
        m_model->setItem(row, 3,
                         new QStandardItem(row % 2 ? QStringLiteral("2014-5-3-9-7-21-1")
                                                   : QStringLiteral("ab")));
        m_model->setItem(row, 4, new QStandardItem(QStringLiteral("2014-05-03")));
        m_model->setItem(row, 5, new QStandardItem(QStringLiteral("2014-05-04")));
    }
    m_list = new CActionListCtrl;
    m_list->setModel(m_model.get());
    for (int i = 0; i < 6; ++i)
        m_list->horizontalHeader()->resizeSection(i, kWidths[i]);
    m_list->SetColumnCount(6);
    m_list->SetDrawStyle(CActionListCtrl::ActionStyle);
    m_list->resize(700, 260);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
}

void TestActionList::cleanup()
{
    delete m_list;
    m_list = nullptr;
    m_model.reset();
}

void TestActionList::SelectRows(const QList<int>& rows)
{
    m_list->clearSelection();
    for (int row : rows)
        m_list->selectionModel()->select(m_model->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestActionList::rowsAreTwentyPixels()
{
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(m_list->rowHeight(row), 20);
        QCOMPARE(Cell(row, 0).top(), 20 * row);
    }
}

void TestActionList::firstSelectedRow()
{
    QCOMPARE(m_list->FirstSelectedRow(), -1);
    // Selected in either order, and across ranges, the topmost row counts.
    SelectRows({5, 2});
    QCOMPARE(m_list->FirstSelectedRow(), 2);
    SelectRows({2, 5});
    QCOMPARE(m_list->FirstSelectedRow(), 2);
    SelectRows({6, 7, 3});
    QCOMPARE(m_list->FirstSelectedRow(), 3);
    m_list->clearSelection();
    QCOMPARE(m_list->FirstSelectedRow(), -1);
}

void TestActionList::rowColoursAndSeparators()
{
    SelectRows({1});
    const QImage image = Grab();
    // Backgrounds: right of the short name, above and below the text.
    for (int row = 0; row < 3; ++row) {
        const QRgb back = row == 1 ? kSelectedBack : kWhite;
        const int top = 20 * row;
        QCOMPARE(image.pixel(200, top + 1), back);
        QCOMPARE(image.pixel(200, top + 18), back);
        // The bottom pixel row is the separator, across every cell.
        for (int x : {0, 100, 260, 420, 600})
            QCOMPARE(image.pixel(x, top + 19), kSeparator);
        // A vertical separator on the last pixel of each column.
        int right = 0;
        for (int width : kWidths) {
            right += width;
            QCOMPARE(image.pixel(right - 1, top + 1), kSeparator);
            QCOMPARE(image.pixel(right - 2, top + 1), back);
        }
        // Text colours: blue on the selected row, slate blue on the others.
        QCOMPARE(Darkest(image, Cell(row, 0).adjusted(0, 0, -1, -1)),
                 row == 1 ? kSelectedText : kRowText);
    }
}

void TestActionList::actionTextsAndMask()
{
    const QImage image = Grab();
    // The action cells and the mask look alike in rows whose data differ; the id itself is never
    // drawn, so a long id and a short one give the same cell.
    for (int column : {1, 2, 3}) {
        const QImage first = image.copy(Cell(0, column));
        QVERIFY2(Ink(image, Cell(0, column), kWhite) > 10, qPrintable(QString::number(column)));
        for (int row = 1; row < 4; ++row)
            QCOMPARE(image.copy(Cell(row, column)), first);
    }
    // Other cells show their row's text, so different names do differ.
    QVERIFY(image.copy(Cell(0, 0)) != image.copy(Cell(1, 0)));
    // The mask is four characters wide, not the id's width; the edit cell's underlined link
    // text differs from the delete cell's.
    QVERIFY(image.copy(Cell(0, 1)) != image.copy(Cell(0, 2)));
    int maskRight = 0;
    const QRect mask = Cell(0, 3);
    for (int x = mask.left(); x < mask.right() - 1; ++x) {
        if (Ink(image, QRect(x, mask.top(), 1, 19), kWhite) > 0)
            maskRight = x;
    }
    QVERIFY(maskRight > mask.left() + 8);
}

void TestActionList::separatorsFollowHorizontalScroll()
{
    m_list->resize(400, 200);
    QScrollBar* bar = m_list->horizontalScrollBar();
    QTRY_VERIFY(bar->maximum() >= 30);
    bar->setValue(30);
    const QImage image = Grab();
    // Every separator is 30 pixels further left.
    int right = 0;
    for (int width : kWidths) {
        right += width;
        if (right - 31 >= image.width())
            break;
        QCOMPARE(image.pixel(right - 31, 1), kSeparator);
        QCOMPARE(image.pixel(right - 30, 1), kWhite);
    }
    // And the texts with them: the edit link now starts 30 pixels further left.
    QCOMPARE(Cell(0, 1).left(), 250 - 30);
    const QImage scrolled = image.copy(Cell(0, 1));
    bar->setValue(0);
    QCOMPARE(Grab().copy(Cell(0, 1)), scrolled);
}

void TestActionList::narrowColumnKeepsOnlyItsSeparator()
{
    // Column 4 ("创建时间") holds a date, but three pixels leave no room for text.
    m_list->horizontalHeader()->resizeSection(4, 3);
    const QImage image = Grab();
    const QRect narrow = Cell(0, 4);
    QCOMPARE(narrow.width(), 3);
    QCOMPARE(narrow.left(), 450);
    QCOMPARE(Ink(image, narrow, kWhite), 0);
    for (int y = 0; y < 19; ++y) {
        QCOMPARE(image.pixel(450, y), kWhite);
        QCOMPARE(image.pixel(451, y), kWhite);
        QCOMPARE(image.pixel(452, y), kSeparator);
    }
    // The next column follows right after it and still shows its text.
    QCOMPARE(Cell(0, 5).left(), 453);
    QVERIFY(Ink(image, Cell(0, 5), kWhite) > 10);
}

QTEST_MAIN(TestActionList)
#include "tst_actionlist.moc"
