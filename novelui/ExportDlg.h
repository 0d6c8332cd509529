#pragma once

#include "novel/TxtExport.h"

#include <QDialog>
#include <QHash>

class CBackgroundWork;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Exports a novel of the library, or a range of its chapters, to one TXT file or an EPUB book:
// the novel, the range, the format, for TXT the encoding and the line ends, for EPUB the author
// (remembered) and an optional cover picture, and the file to write. The chapters are read and
// the file written on a worker thread, with the dialog's progress bar; 取消 stops an export
// before its file is written.
class CExportDlg : public QDialog
{
    Q_OBJECT
public:
    // programFolder ends with "/"; current is the novel to offer first (may be empty);
    // unsaved holds an editor's text by chapter id, exported instead of the stored text.
    CExportDlg(const QString& programFolder, const QString& current,
               const QHash<QString, QString>& unsaved, QWidget* parent = nullptr);

    // Starts writing the file; false (the user told why) when it cannot start. The dialog is
    // accepted once the file is written; otherwise the user is told what failed and the dialog
    // stays open. exportDone says how it went.
    bool Export();
    bool Working() const;
    CBackgroundWork* Work() const { return m_work; }

    void reject() override;

    QComboBox* NovelList() const { return m_novels; }
    QCheckBox* WholeNovel() const { return m_whole; }
    QSpinBox* FirstChapter() const { return m_first; }
    QSpinBox* LastChapter() const { return m_last; }
    QComboBox* FormatList() const { return m_format; }
    QComboBox* EncodingList() const { return m_encoding; }
    QComboBox* LineEndList() const { return m_lineEnd; }
    QLineEdit* FileBox() const { return m_file; }
    QLineEdit* AuthorBox() const { return m_author; }
    QLineEdit* CoverBox() const { return m_cover; }

signals:
    void exportDone(bool exported);

private:
    void OnNovelChosen();
    void OnFormatChosen();
    void Browse();
    void BrowseCover();
    bool Epub() const;
    QString Title() const;
    void SetInputsEnabled(bool enabled);
    // The inputs that depend on others (the range on 全部章节, the format's own), while the
    // dialog's inputs are on.
    void EnableDependentInputs();

    QString m_programFolder;
    QHash<QString, QString> m_unsaved;
    QString m_unsavedNovel;
    CBackgroundWork* m_work;
    QComboBox* m_novels;
    QCheckBox* m_whole;
    QSpinBox* m_first;
    QSpinBox* m_last;
    QComboBox* m_format;
    QComboBox* m_encoding;
    QComboBox* m_lineEnd;
    QLineEdit* m_file;
    QLineEdit* m_author;
    QLineEdit* m_cover;
    QPushButton* m_coverBrowse;
};
