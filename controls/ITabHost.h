#pragma once

class QPoint;

// What the tab strip needs from the main frame.
class ITabHost
{
public:
    virtual ~ITabHost() = default;
    // Opens a page on the default address as a new current tab (the "new" item, last tab closed).
    virtual void OpenDefaultPage() = 0;
    // Shows the current tab's page, lays the frame out and refreshes the titles.
    virtual void ActivateCurrentPage() = 0;
    // Pops up the tools menu right-aligned at a global point (bottom-right of the "menu" item).
    virtual void ShowToolsMenu(const QPoint& anchor) = 0;
};
