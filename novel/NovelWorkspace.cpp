/*
 * Makes the novel list and editor pages, giving each editor the same notes windows object, which
 * UnsavedWindow also asks.
 */
#include "novel/NovelWorkspace.h"

#include "novel/NotesDlg.h"
#include "novel/NovelEditPage.h"
#include "novel/NovelListPage.h"

CNovelWorkspace::CNovelWorkspace(const QString& programFolder, QWidget* owner)
    : m_programFolder(programFolder), m_notes(programFolder, owner)
{
}

IListPanel* CNovelWorkspace::CreateListPanel(IPageHost* host, QWidget* parent)
{
    return new CNovelListPage(m_programFolder, host, parent);
}

IEditPanel* CNovelWorkspace::CreateEditPanel(IPageHost* host, QWidget* parent)
{
    // The address of a member is valid only while this workspace lives.
    return new CNovelEditPage(m_programFolder, host, &m_notes, parent);
}

QWidget* CNovelWorkspace::UnsavedWindow() const
{
    return m_notes.UnsavedWindow();
}
