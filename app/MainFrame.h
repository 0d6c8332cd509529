#pragma once

#include "controls/ITabHost.h"

#include <QMainWindow>
#include <QTimer>

class CPageManager;
class CSkinToolBar;
class CTabBar;

// The one top-level window: the band with the icon row and the tab strip on top, the view with
// the tab pages below. It turns the band's commands into pages, loads the main page's web
// address when the update check signals, refuses to close over unsaved novels and remembers its
// rectangle.
class CMainFrame : public QMainWindow, public ITabHost
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    CPageManager* Pages() const { return m_pages; }
    CTabBar* TabBar() const;
    CSkinToolBar* ToolBar() const { return m_toolBar; }
    QWidget* View() const { return m_view; }

    void LayoutFrame();
    void OpenAddress();
    void OnCommand(int commandId);

    // ITabHost
    void OpenDefaultPage(bool activate) override;
    void ActivateCurrentPage() override;
    void ShowToolsMenu(const QPoint& anchor) override;

    // The update check is done: the main page loads its web address shortly (timer 80).
    Q_INVOKABLE void StartMainUrlTimer();

signals:
    // The window has been shown and painted for the first time.
    void firstExposed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnMainUrlTimer();
    void OpenConfiguredPage(const QString& key, const QString& fallback);
    bool HasUnsavedNovel() const;

    QWidget* m_client = nullptr;
    CSkinToolBar* m_toolBar = nullptr;
    QWidget* m_view = nullptr;
    CPageManager* m_pages = nullptr;
    QTimer m_mainUrlTimer;
    bool m_bCreated = false;
    bool m_exposed = false;
};
