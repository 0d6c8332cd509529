#pragma once

#include "controls/ControlStyle.h"
#include "controls/TabItem.h"

#include <QWidget>
#include <array>

class CTabButton;
class ITabPage;
class QMenu;

// The strip of page tabs under the icon row. It keeps the tabs in display order, knows the
// current one, lays out one button per tab and offers, at its right end, a drop-down list of
// all tabs ("downlist") and the tools menu item ("menu"). A tab owns its page. What the strip
// needs from its owner it asks for by signals, to be connected directly: a default page asked
// for while the last tab closes must be in the strip before the close goes on.
class CTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MAX_TABS = 200;

    explicit CTabBar(QWidget* parent = nullptr);
    ~CTabBar() override;

    void SetControlStyle(const ControlStyle& style);
    const ControlStyle& Look() const { return m_look; }

    // Inserts a tab at index (outside 0..count-1: appends) and takes ownership of page. With
    // activate the new tab becomes current; without, the current tab stays current. False when
    // the strip is full (nothing changes).
    bool InsertTab(const QString& text, int index, bool activate, ITabPage* page);
    // Makes index current and repaints the tabs; false when out of range. Calls nobody.
    bool SelectTab(int index);
    bool SetTabText(int index, const QString& text);
    QString GetTabText(int index) const;
    // Closes a tab when its page agrees (asked interactively); the left neighbour of a closed
    // current tab becomes current, and a default page opens when no tab is left. False when
    // nothing was closed.
    bool CloseTab(int index);
    bool CloseCurrentTab();
    // Closes every tab whose page agrees without asking; the rest keep their order and the
    // first becomes current. False only when another close is still under way.
    bool CloseAllTabs();
    int GetTabCount() const { return m_count; }
    int GetCurrentTab() const { return m_current; }
    // The page of a tab; nullptr when out of range or when the page has gone.
    ITabPage* GetTabPage(int index) const;

    void RecalcLayout();

    // Drops a dragged tab button at a global position: exchanges its tab with the tab there.
    // True when two tabs were exchanged.
    bool DropTab(CTabButton* button, const QPoint& global);

    // The drop-down list: pops up, runs the chosen entry, returns its id (0: none chosen).
    int ShowTabList();
    // Fills a menu with the list's entries; each action's data is its command id.
    void FillTabList(QMenu* menu) const;
    // Runs a list entry: close current, close all, or activate the tab of the entry. False when
    // nothing was done.
    bool RunTabListCommand(int id);

    // The button of a slot that has held a tab; null for one that never has.
    CTabButton* TabButton(int slot) const { return m_slots[slot].button; }
    const CTabItem& Item(int slot) const { return m_slots[slot]; }
    CTabButton* NewButton() const { return m_newItem.button; }
    CTabButton* MenuButton() const { return m_menuItem.button; }
    CTabButton* ListButton() const { return m_listItem.button; }

signals:
    // A new tab on the default address is wanted: the "new" item, or no tab left after a close.
    void defaultPageRequested();
    // The current tab changed, or tabs moved or went: the owner shows the current tab's page,
    // lays it out and refreshes the titles.
    void activateCurrentPageRequested();
    // The "menu" item was clicked; anchor is the global bottom-right corner of its button.
    void toolsMenuRequested(const QPoint& anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CTabButton* MakeButton(CTabItem* item);
    void SelectTabOf(CTabButton* button);
    void CloseTabOf(CTabButton* button);
    // The end of a press on a tab button: every drag ends, and a dragged tab is dropped.
    void OnButtonReleased(CTabButton* button, const QPoint& global);
    int SlotOf(const CTabButton* button) const;
    int SlotOfPage(const ITabPage* page) const;
    QRect ScreenRect(int slot) const;
    static void HidePage(QWidget* widget);
    static void DisposePage(QWidget* widget);

    // Depth of close operations under way. A page's question runs a nested event loop in which
    // a second close could move the very slots the first is working on, so a nested close is
    // refused; inserting (a default page opened while closing) stays allowed.
    int m_closeDepth = 0;
    int m_count = 0;
    int m_current = 0;
    std::array<CTabItem, MAX_TABS> m_slots;
    CTabItem m_newItem;
    CTabItem m_menuItem;
    CTabItem m_listItem;
    ControlStyle m_look;
};
