#pragma once

#include "novel/NovelSearch.h"

#include <QDialog>

class CBackgroundWork;
class ISearchHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "查找和替换" of one editor page: searches every chapter and the six notebooks of its novel
// (the chapter in the editor as it stands, unsaved edits included), lists the matches by chapter
// with their lines, opens a chapter at a match when its row is clicked, and replaces all matches
// in the editor's chapter as one edit that undo takes back and the usual save writes. The page
// does the showing and replacing, asked through ISearchHost; the search reads the novel on a
// worker thread, with a progress bar, and 停止 ends it with the matches found so far.
class CSearchReplaceDlg : public QDialog
{
    Q_OBJECT
public:
    CSearchReplaceDlg(ISearchHost* page, QWidget* parent);

    // Shows the dialog in front, ready to type what to find; a selection on one line is what the
    // writer wants to find.
    void Start(const QString& selected);
    SearchOptions Options() const;
    // Starts listing the matches; false when the pattern is not usable (the writer is told
    // why). searchDone comes when the list is complete or the search was stopped.
    bool FindAll();
    bool Searching() const;
    CBackgroundWork* Work() const { return m_work; }
    // Replaces in the editor's chapter; the number of matches replaced, or -1.
    int ReplaceAll();
    // Opens the chapter or notebook of a result row at its match.
    void OpenResult(QTreeWidgetItem* item);

signals:
    void searchDone();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Drops a search that runs, its matches unlisted, and puts the buttons back.
    void StopSearch();
    // before: a line kept in front of the search's own status (what a replace did).
    bool StartSearch(const QString& before);
    void ShowHits(const QList<FileResult>& failures, bool stopped, const QString& before);

    ISearchHost* m_page;
    CBackgroundWork* m_work;
    QLineEdit* m_find;
    QLineEdit* m_replace;
    QCheckBox* m_regex;
    QCheckBox* m_case;
    QCheckBox* m_width;
    QPushButton* m_findAll;
    QPushButton* m_replaceAll;
    QTreeWidget* m_results;
    QLabel* m_status;
    QList<SearchHit> m_hits;
};
