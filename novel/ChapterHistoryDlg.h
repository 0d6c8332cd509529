#pragma once

#include "novel/ChapterHistory.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// "历史版本": the kept versions of the current chapter with their time and 字数, the lines in
// which the chosen one differs from the text in the editor, and a restore that puts the version
// into the editor as one ordinary edit (undone like typing, written by the next save).
class CChapterHistoryDlg : public QDialog
{
    Q_OBJECT
public:
    CChapterHistoryDlg(const CChapterHistory& history, const QString& novelId,
                       const QString& chapterId, const QString& chapterName, QPlainTextEdit* box,
                       QWidget* parent);

    static QString VersionLabel(const HistoryVersion& version, int characters);
    // The differences as rich text: lines only in the version, lines only in the current text.
    static QString DifferencesHtml(const QString& version, const QString& current);

    QListWidget* VersionList() const { return m_list; }
    QTextEdit* Differences() const { return m_differences; }
    QPushButton* RestoreButton() const { return m_restore; }
    // Puts the version of this row into the editor; false when it could not be read.
    bool Restore(int row);

private:
    void ShowDifferences(int row);
    bool ReadVersion(int row, QString& text);

    const CChapterHistory& m_history;
    QPlainTextEdit* m_box;
    QList<HistoryVersion> m_versions;
    QListWidget* m_list;
    QTextEdit* m_differences;
    QLabel* m_note;
    QPushButton* m_restore;
};
