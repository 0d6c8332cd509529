#pragma once

#include "novel/CheckLists.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Edits one of the writer's word lists (one word a line) in a small text box. The file is
// written whole, in the encoding it was found in; a list that could not be read cannot be
// saved over, so nothing the writer kept in it is lost.
class CWordListDlg : public QDialog
{
    Q_OBJECT
public:
    CWordListDlg(const QString& path, const QString& title, QWidget* parent);

    // Writes the list; false when it could not be written (the writer is told and the dialog
    // stays open).
    bool Save();
    void accept() override;

    QPlainTextEdit* TextBox() const { return m_text; }

private:
    QString m_path;
    CheckLists::ListFile m_file;
    QPlainTextEdit* m_text;
    QPushButton* m_save;
};
