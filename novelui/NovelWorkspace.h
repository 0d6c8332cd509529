#pragma once

#include "novelui/NotesWindows.h"
#include "novelui/NovelPanels.h"

#include <QPointer>
#include <QString>

class CNovelListPage;
class QMenu;

// The novel workspace the application installs: it makes the novel list and the editors and
// keeps the notes windows they share.
class CNovelWorkspace : public IPanelFactory
{
public:
    // programFolder ends with "/"; owner is the main window (notes windows stay above it).
    CNovelWorkspace(const QString& programFolder, QWidget* owner);

    IListPanel* CreateListPanel(IPageHost* host, QWidget* parent) override;
    IEditPanel* CreateEditPanel(IPageHost* host, QWidget* parent) override;
    QWidget* UnsavedWindow() const override;

    CNotesWindows& Notes() { return m_notes; }

    // The writer's tools in the tab strip's menu: import, export, 字数 and daily goal, and the
    // switches of the writing aids, the reading theme and typewriter scrolling, the cloud backup.
    void AddToolsEntries(QMenu* menu, IPageHost* host);
    void ImportTxt(IPageHost* host);
    void ShowExportDialog(IPageHost* host);
    void ShowGoalDialog(IPageHost* host);
    // 云备份: the settings, and from there a backup now or a restore.
    void ShowCloudBackupDialog(IPageHost* host);
    // 从云端恢复: the server's versions, and a novel or a whole library from one of them.
    void ShowRestoreDialog(IPageHost* host);

private:
    void AddWritingAidMenu(QMenu* menu, IPageHost* host);
    void AddReadingMenu(QMenu* menu, IPageHost* host);

    QString m_programFolder;
    CNotesWindows m_notes;
    QPointer<CNovelListPage> m_listPage;
};
