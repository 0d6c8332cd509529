#include "BenchPageHost.h"

IEditPanel* CBenchPageHost::OpenEditorPage(const QString& command)
{
    Q_UNUSED(command);
    return nullptr;
}

bool CBenchPageHost::ShowWebPage(const QString& url)
{
    Q_UNUSED(url);
    return false;
}

QList<IEditPanel*> CBenchPageHost::EditPanels() const
{
    return {};
}

void CBenchPageHost::ActivateEditPanel(const IEditPanel* panel)
{
    Q_UNUSED(panel);
}

IListPanel* CBenchPageHost::MainListPanel() const
{
    return nullptr;
}

void CBenchPageHost::PanelTitleChanged(const IEditPanel* panel)
{
    Q_UNUSED(panel);
    ++m_titleChanges;
}

QWidget* CBenchPageHost::DialogParent() const
{
    return nullptr;
}
