#pragma once

#include "novel/PublishCheck.h"

#include <QDialog>

class CBackgroundWork;
class ISearchHost;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// "发布前检查" of one editor page: checks the chapter in the editor, or the whole novel, for
// sensitive words, typos, repetition and layout faults, and lists them by chapter and line. A
// row opens its place in the editor; 全部改正 on a typo corrects every occurrence in that
// chapter as one edit that undo takes back. The page shows and changes its text, asked through
// ISearchHost; the check reads the lists and the novel on a worker thread, with a progress bar,
// and 停止 ends it with what was found so far.
class CPublishCheckDlg : public QDialog
{
    Q_OBJECT
public:
    CPublishCheckDlg(const QString& programFolder, ISearchHost* page, QWidget* parent);

    void Start();
    PublishCheckOptions Options() const;
    // Starts the check; false (the writer told why) when there is nothing to check.
    // checkDone comes once the list is complete or the check was stopped.
    bool Check();
    bool Checking() const;
    CBackgroundWork* Work() const { return m_work; }
    // Corrects the typo of the current row in its chapter; the number of places, or -1.
    int FixAll();
    void OpenResult(QTreeWidgetItem* item);
    void EditSensitiveWords();

signals:
    void checkDone();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void StopCheck();
    void ShowFindings(const QList<FileResult>& failures, bool stopped);
    void OnCurrentRow();
    const CheckFinding* Current() const;

    QString m_programFolder;
    ISearchHost* m_page;
    CBackgroundWork* m_work;
    QRadioButton* m_chapterOnly;
    QRadioButton* m_wholeNovel;
    QCheckBox* m_sensitive;
    QCheckBox* m_typos;
    QCheckBox* m_repetition;
    QCheckBox* m_layout;
    QSpinBox* m_distance;
    QPushButton* m_start;
    QPushButton* m_editWords;
    QPushButton* m_fixAll;
    QTreeWidget* m_results;
    QLabel* m_status;
    QList<CheckFinding> m_found;
};
