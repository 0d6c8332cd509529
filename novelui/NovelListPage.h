#pragma once

#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novelui/NovelPanels.h"

#include <QWidget>

class CActionListCtrl;
class CBackgroundWork;
class CWorkProgressDialog;
class CSkinButton;
class IPageHost;

// The novel list on the main page: the library index as a list, with buttons to create, edit,
// back up and delete a novel. Creating and editing happen in editor pages, which reach the list
// back through AddNovelRow and UpdateNovelRow.
class CNovelListPage : public QWidget, public IListPanel
{
    Q_OBJECT
public:
    // programFolder ends with "/".
    CNovelListPage(const QString& programFolder, IPageHost* host, QWidget* parent);

    // IListPanel
    QWidget* Widget() override { return this; }
    void InitNovelList() override;
    void LayoutControls() override;
    FileResult AddNovelRow(const QString& name, const QString& id) override;
    FileResult UpdateNovelRow(const QString& id, const QString& name) override;

    void NewNovel();
    void EditNovel(int row);
    void DeleteNovel(int row);
    // Copies the selected novel on a worker thread, with a progress box that cancels it.
    void BackupNovel();
    CBackgroundWork* BackupWork() const { return m_backup; }

    CNovelIndex& Index() { return m_index; }
    CActionListCtrl* List() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Action { Edit, Delete, Backup };
    void RunOnSelection(Action action);
    void StartBackup(int row);
    void OnClicked(int row, int column);
    // Another row of the index names the same novel id, so the same folder.
    bool SharesItsFolder(int row) const;
    void Tell(const QString& text);
    void TellFailure(const QString& what, const FileResult& result);

    QString m_programFolder;
    IPageHost* m_host;
    CNovelIndex m_index;
    CNovelStore m_store;
    CSkinButton* m_newButton;
    CSkinButton* m_editButton;
    CSkinButton* m_backupButton;
    CSkinButton* m_deleteButton;
    CActionListCtrl* m_list;
    CBackgroundWork* m_backup;
    CWorkProgressDialog* m_backupProgress = nullptr;
    bool m_initialised = false;
};
