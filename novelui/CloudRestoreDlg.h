#pragma once

#include "cloud/RestoreRun.h"
#include "online/WebDav.h"

#include <QDialog>
#include <QList>
#include <memory>

class CBackgroundWork;
class CNovelIndex;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// 从云端恢复: the versions on the server with their novels, read on a worker thread; one novel
// of a version restored as a new novel of the library, or a whole version into a library that
// has no novel yet. Every transfer runs on the worker with progress and 停止; what it brings is
// added to the index on the window's thread. Controls carry object names for the tests.
class CCloudRestoreDlg : public QDialog
{
    Q_OBJECT
public:
    // programFolder ends with "/"; index is the library's index the main page shows.
    CCloudRestoreDlg(const QString& programFolder, CNovelIndex& index, DavAccount account,
                     QWidget* parent = nullptr);
    ~CCloudRestoreDlg() override;

    // Loads the account and runs the dialog; false, with the problem shown in a box, when
    // backup is not set up.
    static bool Open(const QString& programFolder, CNovelIndex& index, QWidget* parent);

    // Reads the versions again (the dialog does so once when it is made).
    void ListVersions();
    // Restores the selected novel, or the selected version's whole library after asking.
    void RestoreNovel();
    void RestoreLibrary();
    bool Working() const;
    CBackgroundWork* Work() const { return m_work; }

    void reject() override;

signals:
    // Once a listing or a restore has ended and its answer is shown.
    void workEnded();

private:
    enum class WorkKind { List, Novel, Library };
    // What a worker brings back (defined where the work runs).
    struct Result;

    void StartWork(WorkKind kind, const QString& version, const QString& status,
                   std::function<void(CWorkProgress&, Result&)> work);
    // Puts what the finished work brought where the window lives; also after the dialog
    // abandoned it, so that a restore that did finish is never left outside the library.
    void Apply();
    void ShowVersions(const QList<VersionInfo>& versions);
    void ShowStatus(const QString& text, bool failure);
    void UpdateButtons();
    QTreeWidgetItem* Selected() const;
    bool LibraryEmpty() const;

    QString m_programFolder;
    CNovelIndex& m_index;
    DavAccount m_account;
    CBackgroundWork* m_work;
    std::shared_ptr<Result> m_result;
    QTreeWidget* m_tree;
    QLabel* m_status;
    QPushButton* m_stop;
    QPushButton* m_reload;
    QPushButton* m_restoreNovel;
    QPushButton* m_restoreLibrary;
};
