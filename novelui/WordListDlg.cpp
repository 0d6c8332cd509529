/*
 * The constructor fills the text box from the list and Save writes it back; m_file carries what
 * the read returned from one to the other. Whether the save button is enabled is the record of a
 * successful read, so Save tests it before touching the file. Pressing save runs accept, which
 * closes the dialog only when Save returns true.
 */
#include "novelui/WordListDlg.h"

#include "novelui/PageDecor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CWordListDlg::CWordListDlg(const QString& path, const QString& title, QWidget* parent)
    : QDialog(parent), m_path(path), m_text(new QPlainTextEdit(this))
{
    setWindowTitle(title);
    resize(360, 420);
    m_text->setObjectName(QStringLiteral("words"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    m_save = buttons->button(QDialogButtonBox::Save);
    m_save->setText(QStringLiteral("保存"));
    m_save->setObjectName(QStringLiteral("save"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* hint = new QLabel(QStringLiteral("一行一个词；以 # 开头的行不算。"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWordListDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CWordListDlg::reject);

    const FileResult read = CheckLists::ReadListFile(path, m_file);
    m_text->setPlainText(m_file.text);
    if (!read) {
        hint->setText(PageDecor::FailureText(QStringLiteral("读取"), read));
        hint->setWordWrap(true);
        m_text->setReadOnly(true);
        m_save->setEnabled(false);
    }
}

bool CWordListDlg::Save()
{
    if (!m_save->isEnabled())
        return false;
    // Edits go into a copy, so after a failed write m_file still holds what was last read or
    // written.
    CheckLists::ListFile file = m_file;
    file.text = m_text->toPlainText();
    // A last line without an end gets one: "a" is written as "a\n", "a\n" stays as it is, and an
    // emptied list stays empty.
    if (!file.text.isEmpty() && !file.text.endsWith(u'\n'))
        file.text += u'\n';
    const FileResult written = CheckLists::WriteListFile(m_path, file);
    if (!written) {
        QMessageBox::warning(this, QStringLiteral("Scribora"),
                             PageDecor::FailureText(QStringLiteral("保存"), written));
        return false;
    }
    m_file = file;
    return true;
}

void CWordListDlg::accept()
{
    if (Save())
        QDialog::accept();
}
