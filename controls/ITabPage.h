#pragma once

class QWidget;

// What the tab strip needs from a page it owns. Implement it on the page widget itself: the
// strip deletes a closed page through PageWidget()->deleteLater().
class ITabPage
{
public:
    virtual ~ITabPage() = default;
    // The widget shown while the page's tab is current; owned by the tab from insertion on.
    virtual QWidget* PageWidget() = 0;
    // Whether the page agrees to close now; with ask true it may show its refusal or ask the user.
    virtual bool CanClose(bool ask) = 0;
};
