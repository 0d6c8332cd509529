#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class CTabButton;
class ITabPage;

enum TabKind {
    TAB_KIND_EMPTY = 0,
    TAB_KIND_NEW = 1,
    TAB_KIND_MENU = 2,
    TAB_KIND_LIST = 3,
    TAB_KIND_PAGE = 4
};

// One item of the tab strip: a page tab or one of the special items. The strip moves items
// between slots by copying their contents; the button stays with its slot and shows whatever
// item the slot holds.
class CTabItem
{
public:
    // kind, text and page are stored, hover flags cleared; the button shows the new text.
    void Set(int kind, const QString& text, ITabPage* page);
    // Every field but the button from another item.
    void CopyFrom(const CTabItem& other);
    // Exchanges every field but the buttons.
    void SwapWith(CTabItem& other);
    // The page, or nullptr once its widget has been destroyed elsewhere.
    ITabPage* LivePage() const;

    int closeHot = 0;
    int hot = 0;
    int selected = 0;
    CTabButton* button = nullptr;
    int kind = TAB_KIND_EMPTY;
    QString text;
    ITabPage* page = nullptr;
    // Watches the page's widget so that a page destroyed by someone else is never called.
    QPointer<QWidget> pageWidget;

private:
    void ShowText();
};
