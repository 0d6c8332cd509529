#pragma once

#include "app/FrameSettings.h"
#include "controls/ControlStyle.h"

#include <QMainWindow>
#include <functional>

class QMenu;
class QPoint;

class CPageManager;
class CSkinToolBar;
class CTabBar;
class QTimer;

// The one top-level window: the band with the icon row and the tab strip on top, the view with
// the tab pages below. It turns the band's commands into pages, loads the main page's web
// address when the update check signals, refuses to close over unsaved novels and remembers its
// rectangle in data/gconfig.dat.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // programFolder ends with "/"; settings give the window's rectangle.
    CMainFrame(const QString& programFolder, const FrameSettings& settings,
               const ControlStyle& style, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CPageManager* Pages() const { return m_pages; }
    CTabBar* TabBar() const;
    CSkinToolBar* ToolBar() const { return m_toolBar; }
    QWidget* View() const { return m_view; }

    void LayoutFrame();
    void OpenAddress();
    void OnCommand(int commandId);

    // Opens a page on the default address as a new current tab.
    void OpenDefaultPage();
    // Shows the current tab's page, lays the pages out and refreshes the titles.
    void ActivateCurrentPage();
    // Pops up the tools menu right-aligned at a global point (bottom-right of the "menu" item).
    void ShowToolsMenu(const QPoint& anchor);
    // Adds further entries below the tools menu's own (the writer's tools of the workspace).
    void SetToolsMenuExtension(std::function<void(QMenu*)> extension)
    {
        m_toolsExtension = std::move(extension);
    }

    // The update check is done: the main page loads its web address shortly.
    Q_INVOKABLE void StartMainUrlTimer();

signals:
    // The window has been shown and painted for the first time.
    void firstExposed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab skips the controls of the pages behind the current one.
    bool focusNextPrevChild(bool next) override;

private:
    void OnMainUrlTimer();
    void OpenConfiguredPage(const QString& key, const QString& fallback);
    void ShowAbout();

    QString m_programFolder;
    std::function<void(QMenu*)> m_toolsExtension;
    FrameSettings m_settings;
    ControlStyle m_style;
    QWidget* m_client = nullptr;
    CSkinToolBar* m_toolBar = nullptr;
    QWidget* m_view = nullptr;
    CPageManager* m_pages = nullptr;
    QTimer* m_mainUrlTimer = nullptr;
    bool m_created = false;
    bool m_exposed = false;
};
