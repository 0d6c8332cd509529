#include "novelui/EditPageTools.h"

#include "novel/ChapterItem.h"
#include "novel/TxtExport.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterListBox.h"
#include "novelui/ExportDlg.h"
#include "novelui/TextEdits.h"
#include "novelui/TypesetDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>

CEditPageTools::CEditPageTools(const QString& programFolder, const Page& page, QObject* parent)
    : QObject(parent), m_programFolder(programFolder), m_page(page)
{
}

QString CEditPageTools::PublishedChapter() const
{
    QStringList names;
    int row = -1;
    const QString current = m_page.chapters->CurrentId();
    for (const QString& item : m_page.list->Items()) {
        if (ChapterItem::Id(item) == current)
            row = static_cast<int>(names.size());
        names << ChapterItem::Name(item);
    }
    return TxtExport::PublishedChapter(names, row, m_page.text->toPlainText());
}

void CEditPageTools::CopyChapterForPublishing() const
{
    if (m_page.chapters->CurrentId().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(PublishedChapter());
}

void CEditPageTools::ShowExportDialog() const
{
    QHash<QString, QString> unsaved;
    if (!m_page.chapters->CurrentId().isEmpty())
        unsaved.insert(m_page.chapters->CurrentId(), m_page.text->toPlainText());
    CExportDlg dialog(m_programFolder, m_page.novelId(), unsaved, m_page.dialogParent());
    dialog.exec();
}

void CEditPageTools::ShowTypesetDialog()
{
    if (m_page.novelId().isEmpty())
        return;
    CTypesetDlg dialog(this, m_page.dialogParent());
    dialog.exec();
}

ITypesetHost::Snapshot CEditPageTools::TypesetSnapshot() const
{
    Snapshot snapshot{m_programFolder, m_page.novelId(), {}, {}, {}};
    // With no chapter the box takes no input, and nothing typed there could be stored.
    if (!m_page.chapters->CurrentId().isEmpty() && m_page.text->isEnabled()) {
        snapshot.chapterId = m_page.chapters->CurrentId();
        snapshot.chapterName = m_page.chapters->CurrentName();
        snapshot.chapterText = CChapterEditor::BoxText(m_page.text);
    }
    return snapshot;
}

bool CEditPageTools::ReplaceChapterText(const QString& text)
{
    if (m_page.chapters->CurrentId().isEmpty() || !m_page.text->isEnabled())
        return false;
    TextEdits::ReplaceWhole(m_page.text, text);
    return true;
}

void CEditPageTools::AddActions(QMenu* menu)
{
    menu->addSeparator();
    QAction* copy = menu->addAction(QStringLiteral("复制本章为发布格式"), this,
                                    &CEditPageTools::CopyChapterForPublishing);
    copy->setEnabled(!m_page.chapters->CurrentId().isEmpty());
    menu->addAction(QStringLiteral("导出TXT或EPUB…"), this, &CEditPageTools::ShowExportDialog);
    QAction* typeset =
        menu->addAction(QStringLiteral("一键排版…"), this, &CEditPageTools::ShowTypesetDialog);
    typeset->setEnabled(!m_page.novelId().isEmpty());
}
