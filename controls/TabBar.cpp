/*
 * Keeps the tabs in the first m_count entries of m_slots, without gaps, and shows them through one
 * button per slot. Buttons stay with their slots, while inserting, closing and dropping move the
 * contents between them. The buttons' signals lead to selecting, closing, dragging or the tab
 * list, and each change of order or number ends in RecalcLayout. The bar shows no page itself: it
 * emits defaultPageRequested when no tab is left and activateCurrentPageRequested after a user's
 * choice or a close. m_closeDepth blocks a close that is started during another one.
 */
#include "controls/TabBar.h"

#include "controls/CommandIds.h"
#include "controls/ITabPage.h"
#include "controls/ShortenText.h"
#include "controls/TabButton.h"
#include "controls/TabLayout.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVector>

namespace
{
constexpr int kListTextBytes = 35;
constexpr int kLineRow = 23;
} // namespace

CTabBar::CTabBar(QWidget* parent) : QWidget(parent), m_look(ControlStyle::Default())
{
    m_newItem.Set(TabKind::TAB_KIND_NEW, QStringLiteral("new"), nullptr);
    m_menuItem.Set(TabKind::TAB_KIND_MENU, QStringLiteral("menu"), nullptr);
    m_listItem.Set(TabKind::TAB_KIND_LIST, QStringLiteral("downlist"), nullptr);
    for (CTabItem* item : {&m_newItem, &m_menuItem, &m_listItem}) {
        item->button = MakeButton(item);
        item->button->setText(item->text);
    }
    // A slot's button is made when a tab first fills it: most runs use a few of the slots, and
    // making all of them cost the start a few milliseconds.
    m_newItem.button->hide();
    // The new-tab button stays hidden; RecalcLayout also gives it an empty rectangle.
    setWindowTitle(QStringLiteral("tab"));
}

// The button keeps the pointer to its item, so the item must stay at its address; moving a tab
// copies contents and leaves the items in place. Tab signals carry the button, which SlotOf turns
// into the slot it has now.
CTabButton* CTabBar::MakeButton(CTabItem* item)
{
    auto* button = new CTabButton(item, this);
    button->SetControlStyle(m_look);
    connect(button, &CTabButton::newTabRequested, this, &CTabBar::defaultPageRequested);
    connect(button, &CTabButton::toolsMenuRequested, this, &CTabBar::toolsMenuRequested);
    connect(button, &CTabButton::tabListRequested, this, &CTabBar::ShowTabList);
    connect(button, &CTabButton::selectRequested, this, &CTabBar::SelectTabOf);
    connect(button, &CTabButton::closeRequested, this, &CTabBar::CloseTabOf);
    connect(button, &CTabButton::dragMoved, this, &CTabBar::RecalcLayout);
    connect(button, &CTabButton::leftReleased, this, &CTabBar::OnButtonReleased);
    return button;
}

// QWidget would delete the children only after this class's members, the items among them, are
// destroyed. Deleting a button here also removes it from the child list, and for slots never used
// the pointer is null, which delete accepts.
CTabBar::~CTabBar()
{
    // The buttons point into the items: they go first.
    for (CTabItem* item : {&m_newItem, &m_menuItem, &m_listItem})
        delete item->button;
    for (CTabItem& slot : m_slots)
        delete slot.button;
}

void CTabBar::SetControlStyle(const ControlStyle& style)
{
    // Remembered for the slot buttons that MakeButton creates later.
    m_look = style;
    update();
    for (CTabButton* b : findChildren<CTabButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->SetControlStyle(style);
}

// An index outside the present tabs appends. The first tab is selected even without activate. No
// signal is emitted, so the caller has to bring the page up. Returns false when all MAX_TABS slots
// are taken.
bool CTabBar::InsertTab(const QString& text, int index, bool activate, ITabPage* page)
{
    if (m_count >= MAX_TABS)
        return false;
    // Whatever the index, the number of used slots grows at the end, so this is the one slot that
    // may still lack a button. It keeps the rule that every slot below m_count has one.
    CTabItem& last = m_slots[m_count];
    if (!last.button)
        last.button = MakeButton(&last);
    const bool hadTabs = m_count > 0;
    int current = m_current;
    if (index < 0 || index >= m_count) {
        index = m_count;
    } else {
        // Runs from the top down, so that each slot is copied before it is overwritten.
        for (int i = m_count; i > index; --i)
            m_slots[i].CopyFrom(m_slots[i - 1]);
        if (index <= current)
            ++current; // the current tab moved one slot up
    }
    m_slots[index].Set(TabKind::TAB_KIND_PAGE, text, page);
    m_slots[index].selected = false;
    ++m_count;
    // With three tabs and slot 1 current, inserting at 0 without activate gives current = 2, the
    // same tab as before. m_count is raised first because SelectTab rejects an index beyond it.
    SelectTab(activate || !hadTabs ? index : current);
    RecalcLayout();
    return true;
}

// Changes only the marks and m_current; callers that want the page shown emit
// activateCurrentPageRequested themselves.
bool CTabBar::SelectTab(int index)
{
    if (index < 0 || index >= m_count)
        return false;
    m_current = index;
    for (int i = 0; i < m_count; ++i) {
        m_slots[i].selected = i == index;
        m_slots[i].button->update();
    }
    return true;
}

bool CTabBar::SetTabText(int index, const QString& text)
{
    if (index < 0 || index >= m_count)
        return false;
    m_slots[index].text = text;
    // The button holds its own copy of the text, while GetTabText and the tab list read the
    // item's, so both are set.
    m_slots[index].button->setText(text);
    m_slots[index].button->update();
    return true;
}

QString CTabBar::GetTabText(int index) const
{
    return index >= 0 && index < m_count ? m_slots[index].text : QString();
}

ITabPage* CTabBar::GetTabPage(int index) const
{
    return index >= 0 && index < m_count ? m_slots[index].LivePage() : nullptr;
}

bool CTabBar::CloseCurrentTab()
{
    return CloseTab(m_current);
}

// Returns false if the page refuses, the index is out of range or another close is under way. The
// page is asked first, then the slots close up, a neighbour is selected, and the page widget is
// deleted last.
bool CTabBar::CloseTab(int index)
{
    if (m_closeDepth > 0 || index < 0 || index >= m_count)
        return false;
    // A tab whose page has already gone has nobody to ask and simply goes.
    if (ITabPage* page = m_slots[index].LivePage()) {
        ++m_closeDepth;
        const bool agreed = page->CanClose(true);
        --m_closeDepth;
        if (!agreed)
            return false;
        // The question may have run an event loop that moved or closed tabs.
        index = SlotOfPage(page);
        if (index < 0)
            return false;
    }
    // Raised again so that slots connected to the signals below cannot start a second close while
    // the state is changing.
    ++m_closeDepth;
    // A QPointer, because a receiver of the signals may delete the widget before DisposePage gets
    // it.
    QPointer<QWidget> closed = m_slots[index].pageWidget;
    HidePage(closed);
    for (int i = index; i < m_count - 1; ++i)
        m_slots[i].CopyFrom(m_slots[i + 1]);
    m_slots[m_count - 1].Set(TabKind::TAB_KIND_EMPTY, QString(), nullptr);
    --m_count;
    // Closing the current tab or one left of it moves the current index one to the left.
    int current = index <= m_current ? m_current - 1 : m_current;
    if (m_count <= 0) {
        m_count = 0;
        // A directly connected receiver may insert a tab right here, which changes m_count and
        // m_current; that is why current is worked out again and clamped afterwards.
        emit defaultPageRequested();
        current = m_current - 1;
    }
    if (current >= m_count)
        current = m_count - 1;
    if (current <= 0)
        current = 0;
    m_current = current;
    SelectTab(m_current);
    --m_closeDepth;
    RecalcLayout();
    emit activateCurrentPageRequested();
    DisposePage(closed);
    return true;
}

// Tabs whose pages refuse stay open, and the result is still true; false only means that a close
// was already running.
bool CTabBar::CloseAllTabs()
{
    if (m_closeDepth > 0)
        return false;
    ++m_closeDepth;
    // Ask first: an editor's question runs an event loop, and only the answers are kept.
    QVector<ITabPage*> agreed;
    // Runs parallel to agreed and tells whether a page still exists when its turn comes, since an
    // earlier question may have outlasted it.
    QVector<QPointer<QWidget>> asked;
    for (int i = 0; i < m_count; ++i) {
        if (m_slots[i].LivePage()) {
            agreed.append(m_slots[i].page);
            asked.append(m_slots[i].pageWidget);
        }
    }
    for (int i = 0; i < agreed.size(); ++i) {
        // A refusal clears the entry, so the page is not found in agreed below and its tab is
        // kept.
        if (!asked[i] || !agreed[i]->CanClose(false))
            agreed[i] = nullptr;
    }
    QVector<QPointer<QWidget>> closed;
    int keep = 0;
    for (int i = 0; i < m_count; ++i) {
        CTabItem& slot = m_slots[i];
        // The slots are read afresh after the questions. A tab opened in the meantime was never
        // asked, is not in agreed, and stays.
        const bool drop = !slot.LivePage() || agreed.contains(slot.page);
        if (drop) {
            closed.append(slot.pageWidget);
            HidePage(slot.pageWidget);
            continue;
        }
        if (i != keep)
            m_slots[keep].CopyFrom(slot);
        ++keep;
    }
    for (int i = keep; i < m_count; ++i)
        m_slots[i].Set(TabKind::TAB_KIND_EMPTY, QString(), nullptr);
    m_count = keep;
    m_current = 0;
    if (m_count == 0)
        emit defaultPageRequested();
    SelectTab(0);
    RecalcLayout();
    emit activateCurrentPageRequested();
    --m_closeDepth;
    for (const QPointer<QWidget>& w : closed)
        DisposePage(w);
    return true;
}

void CTabBar::HidePage(QWidget* widget)
{
    if (widget)
        widget->hide();
}

// Later rather than now: the close may have been asked for from inside the page itself.
void CTabBar::DisposePage(QWidget* widget)
{
    if (widget)
        widget->deleteLater();
}

// Puts every button where the present slots demand. It runs on each move of a drag as well, so
// geometry is set only where it differs.
void CTabBar::RecalcLayout()
{
    const QRect client = rect();
    m_menuItem.button->setGeometry(TabLayout::MenuRect(client));
    m_menuItem.button->show();
    m_listItem.button->setGeometry(TabLayout::ListRect(client));
    m_listItem.button->show();

    const QVector<QRect> rects = TabLayout::TabRects(client, m_count);
    CTabButton* dragged = nullptr;
    QRect draggedRect;
    for (int i = 0; i < m_count; ++i) {
        CTabButton* b = m_slots[i].button;
        if (b->IsDragging()) {
            dragged = b;
            // A dragged tab follows the cursor sideways only; its slot changes when it is dropped.
            draggedRect = rects[i].translated(b->DragOffset(), 0);
        } else {
            if (b->geometry() != rects[i])
                b->setGeometry(rects[i]);
            // Lowered from left to right, each tab ends up beneath its left neighbour, and all of
            // them beneath the fixed buttons.
            b->lower();
        }
        b->show();
    }
    if (dragged) {
        if (dragged->geometry() != draggedRect)
            dragged->setGeometry(draggedRect);
        dragged->raise(); // paints over its neighbours while it moves
    }
    m_newItem.button->setGeometry(QRect());
    // Slots past the last tab may still have a button from an earlier tab; hiding it allows it to
    // be used again.
    for (int i = m_count; i < MAX_TABS; ++i) {
        if (m_slots[i].button)
            m_slots[i].button->hide();
    }
}

// Gives -1 for the fixed buttons and for a slot that no longer holds a tab.
int CTabBar::SlotOf(const CTabButton* button) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_slots[i].button == button)
            return i;
    return -1;
}

int CTabBar::SlotOfPage(const ITabPage* page) const
{
    // The widget is checked too, so a tab whose page is already destroyed does not match on its
    // old address alone.
    for (int i = 0; i < m_count; ++i)
        if (m_slots[i].page == page && m_slots[i].pageWidget)
            return i;
    return -1;
}

void CTabBar::SelectTabOf(CTabButton* button)
{
    const int slot = SlotOf(button);
    if (slot >= 0 && SelectTab(slot))
        emit activateCurrentPageRequested();
}

void CTabBar::CloseTabOf(CTabButton* button)
{
    const int slot = SlotOf(button);
    if (slot >= 0)
        CloseTab(slot);
}

QRect CTabBar::ScreenRect(int slot) const
{
    const QRect r = m_slots[slot].button->geometry();
    return QRect(mapToGlobal(r.topLeft()), r.size());
}

// Only the horizontal position counts. Left of the first tab means slot 0, right of the last one
// the last slot, otherwise the tab under the cursor. The two tabs change places and nothing is
// shifted: dropping A of A, B, C onto C gives C, B, A. Returns true only if a swap took place.
bool CTabBar::DropTab(CTabButton* button, const QPoint& global)
{
    if (m_count < 2) {
        RecalcLayout();
        return false;
    }
    const int from = SlotOf(button);
    const int x = global.x();
    int target = -1;
    const QRect last = ScreenRect(m_count - 1);
    if (x < ScreenRect(0).left()) {
        target = 0;
    } else if (x >= last.left() + last.width()) {
        target = m_count - 1;
    } else {
        for (int i = 0; i < m_count; ++i) {
            // The dragged button still lies under the cursor at its moved position and would
            // otherwise hide the real target.
            if (i == from)
                continue;
            const QRect r = ScreenRect(i);
            // Both ends count, so a border shared by two tabs belongs to the left one, which is
            // tested first.
            if (r.left() <= x && x <= r.left() + r.width()) {
                target = i;
                break;
            }
        }
    }
    if (from >= 0 && target >= 0 && from != target) {
        m_slots[from].SwapWith(m_slots[target]);
        SelectTab(target);
        emit activateCurrentPageRequested();
        RecalcLayout();
        return true;
    }
    RecalcLayout();
    return false;
}

void CTabBar::OnButtonReleased(CTabButton* button, const QPoint& global)
{
    // Read before EndDrag clears it. The drag must be over before DropTab runs, so that its
    // RecalcLayout puts the button back into its slot's rectangle.
    const bool dragged = button->IsDragging();
    for (int i = 0; i < m_count; ++i)
        m_slots[i].button->EndDrag();
    // The loop covers only tab slots; this also reaches a fixed button.
    button->EndDrag();
    // The click that the release reports next must not select the tab now in that slot.
    if (dragged && DropTab(button, global))
        button->StartGuard();
}

void CTabBar::FillTabList(QMenu* menu) const
{
    menu->addAction(QStringLiteral("关闭当前页"))->setData(CommandId::CloseCurrentPage);
    menu->addAction(QStringLiteral("关闭所有页"))->setData(CommandId::CloseAllPages);
    menu->addSeparator();
    for (int i = 0; i < m_count; ++i) {
        QString text = ShortenText(m_slots[i].text, kListTextBytes);
        // Doubled after shortening, so the extra characters neither use up the limit nor get cut
        // apart.
        text.replace(QLatin1Char('&'), QStringLiteral("&&")); // a title is not a mnemonic
        QAction* entry = menu->addAction(text);
        // Each entry carries its slot as an offset from TabListFirst, which RunTabListCommand
        // subtracts again.
        entry->setData(CommandId::TabListFirst + i);
        entry->setCheckable(true);
        entry->setChecked(i == m_current);
    }
}

bool CTabBar::RunTabListCommand(int id)
{
    if (id == CommandId::CloseCurrentPage)
        return CloseCurrentTab();
    if (id == CommandId::CloseAllPages)
        return CloseAllTabs();
    const int slot = id - CommandId::TabListFirst;
    // Tabs can come and go while the menu is open, so the slot is checked against the present
    // count.
    if (slot < 0 || slot >= m_count)
        return false;
    SelectTab(slot);
    emit activateCurrentPageRequested();
    return true;
}

// Blocks until the menu closes and returns the chosen id, or 0 when it is dismissed; 0 therefore
// cannot serve as a command id here.
int CTabBar::ShowTabList()
{
    QMenu menu(this);
    FillTabList(&menu);
    const QPoint anchor = m_menuItem.button->mapToGlobal(
        QPoint(m_menuItem.button->width(), m_menuItem.button->height()));
    // exec expects the upper left corner. Moving it left by the menu's width lines up its right
    // edge with the menu button's.
    QAction* chosen = menu.exec(anchor - QPoint(menu.sizeHint().width(), 0));
    const int id = chosen ? chosen->data().toInt() : 0;
    if (id != 0)
        RunTabListCommand(id);
    return id;
}

void CTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_look.barBack);
    // The page colour begins at row 23, and the line is then drawn over its first row. In a bar 26
    // high, two rows of page colour remain under the line.
    p.fillRect(QRect(0, kLineRow, r.width(), r.height() - kLineRow), m_look.pageBack);
    p.setPen(QPen(m_look.tabLine, 1));
    p.drawLine(0, kLineRow, r.width(), kLineRow);
}

void CTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}
