/*
 * Paints a table's cells through an item delegate. The control holds the draw style, the column
 * count and the fonts; the delegate made in the constructor reads them through its list pointer at
 * each paint, which is why the setters need only repaint the viewport. FirstSelectedRow is
 * independent of the drawing and asks the selection model.
 */
#include "controls/ActionListCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{

const QColor kSelectedBack(222, 222, 255);
const QColor kSelectedText(0, 0, 255);
const QColor kRowText(51, 102, 153);
const QColor kSeparator(241, 241, 241);

// Draws each cell in the action style; the view hands it one cell at a time, so the
// separators and texts follow the header's sections, horizontal scrolling included.
class CActionDelegate : public QStyledItemDelegate
{
public:
    explicit CActionDelegate(CActionListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Any style but ActionStyle, the initial NoStyle included, gets Qt's ordinary cell.
        if (m_list->DrawingStyle() != CActionListCtrl::ActionStyle) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(r, selected ? kSelectedBack : QColor(Qt::white));
        painter->setPen(QPen(kSeparator, 1));
        // The line lies on the cell's own last pixel row, and the column separator below on its
        // last pixel column, so neighbouring cells do not paint over them.
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        const int column = index.column();
        // Columns from ColumnCount() on get only background and bottom line. The count starts at
        // 0, so no text shows in the action style until SetColumnCount is called.
        if (column < m_list->ColumnCount()) {
            painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
            QString text;
            QFont font = m_list->Look().fontNormal;
            // The link and mask columns never ask the model for their text, so whatever data it
            // holds there stays off the screen.
            if (column == CActionListCtrl::EditColumn || column == CActionListCtrl::DeleteColumn) {
                text = column == CActionListCtrl::EditColumn ? QStringLiteral("编辑小说")
                                                             : QStringLiteral("删除小说");
                font.setUnderline(true);
            } else if (column == CActionListCtrl::MaskColumn) {
                text = QStringLiteral("****");
            } else {
                text = index.data(Qt::DisplayRole).toString();
            }
            const QRect box(r.left() + 2, r.top(), r.width() - 4, r.height());
            // Two pixels are kept free on each side, so a column of 4 pixels or less has no room
            // for text. The header allows such widths, its minimum section size being 0.
            if (box.width() > 0) {
                painter->setFont(font);
                painter->setPen(selected ? kSelectedText : kRowText);
                // Text is not shortened to fit; the clip keeps a long one out of the next cell
                // until restore() lifts it.
                painter->setClipRect(box);
                painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            }
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(0, CActionListCtrl::kRowHeight);
    }

private:
    CActionListCtrl* m_list;
};

} // namespace

CActionListCtrl::CActionListCtrl(QWidget* parent, const ControlStyle& style)
    : QTableView(parent), m_look(style)
{
    // The view does not take ownership of its delegate; the list is passed as its parent and
    // deletes it.
    setItemDelegate(new CActionDelegate(this));
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    // Fixed, uniform rows: the view then never measures rows, whatever the library's size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(0);
    setFont(m_look.fontNormal);
}

void CActionListCtrl::SetColumnCount(int count)
{
    m_columnCount = count;
    viewport()->update();
}

void CActionListCtrl::SetDrawStyle(int style)
{
    m_drawStyle = style;
    viewport()->update();
}

int CActionListCtrl::FirstSelectedRow() const
{
    // There is no selection model until a model has been set on the view.
    if (!selectionModel())
        return -1;
    int first = -1;
    // The ranges come in no promised order, so every top is compared: rows 7 to 9 followed by rows
    // 2 to 3 give 2.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first;
}
