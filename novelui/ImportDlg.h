#pragma once

#include "novel/TxtImport.h"

#include <QDialog>
#include <memory>

class CBackgroundWork;
class CNovelIndex;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

// Shows how a TXT file will become a novel before anything is written: the encoding (detected,
// and changeable), the novel's name and the chapters found. Importing adds the novel through
// the store and the library index the novel list shows. Reading the file for the preview and
// writing the novel run on a worker thread, with the dialog's progress bar; 取消 during an
// import stops it and leaves the library as it was.
class CImportDlg : public QDialog
{
    Q_OBJECT
public:
    // programFolder ends with "/"; bytes are the file's content.
    CImportDlg(const QString& programFolder, CNovelIndex& index, const QString& path,
               const QByteArray& bytes, QWidget* parent = nullptr);
    ~CImportDlg() override;

    // Starts writing the novel; false (the user told why) when it cannot start. The dialog is
    // accepted once the novel is in the library; importDone says how it went.
    bool Import();
    // True while the preview is read or the novel written.
    bool Working() const;
    const TxtImport::Result& Result() const { return m_result; }
    const QList<TxtImport::Chapter>& Chapters() const { return m_chapters; }

    QComboBox* EncodingList() const { return m_encoding; }
    QLineEdit* NameBox() const { return m_name; }
    QListWidget* Preview() const { return m_preview; }
    QLabel* Summary() const { return m_summary; }
    CBackgroundWork* Work() const { return m_work; }

    void reject() override;

signals:
    void importDone(bool imported);

private:
    // Reads the preview in the encoding chosen, or first finds the file's own.
    void Split(bool detect);
    void ShowPreview(bool decoded, const QString& summary, const QStringList& rows);
    void FinishImport(const TxtImport::Result& written, bool cancelled);
    void SetInputsEnabled(bool enabled);
    // Removes the files of an import that was cancelled after they were all written.
    void DropWritten();

    QString m_programFolder;
    CNovelIndex& m_index;
    QByteArray m_bytes;
    QList<TxtImport::Chapter> m_chapters;
    bool m_decoded = false;
    bool m_importing = false;
    TxtImport::Result m_result;
    std::shared_ptr<TxtImport::Result> m_written;
    CBackgroundWork* m_work;
    QComboBox* m_encoding;
    // The name the file's name gives, for a text without a title.
    QString m_fileName;
    QLineEdit* m_name;
    QListWidget* m_preview;
    QLabel* m_summary;
    QDialogButtonBox* m_buttons;
};
