#pragma once

#include "novel/NotesWindows.h"
#include "novel/NovelPanels.h"

#include <QString>

// The novel workspace the application installs: it makes the novel list and the editors and
// keeps the notes windows they share.
class CNovelWorkspace : public IPanelFactory
{
public:
    // programFolder ends with "/"; owner is the main window (notes windows stay above it).
    CNovelWorkspace(const QString& programFolder, QWidget* owner);

    IListPanel* CreateListPanel(IPageHost* host, QWidget* parent) override;
    IEditPanel* CreateEditPanel(IPageHost* host, QWidget* parent) override;
    QWidget* UnsavedWindow() const override;

    CNotesWindows& Notes() { return m_notes; }

private:
    QString m_programFolder;
    CNotesWindows m_notes;
};
