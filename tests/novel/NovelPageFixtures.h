#pragma once

#include "novel/NovelListPage.h"
#include "novel/PageHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

// What the novel page tests share: the pages around an editor, with a real novel list, and a
// hand that answers message boxes.

// The pages around the editor: a real novel list, and a record of what the editor asked for.
class RecordingHost : public IPageHost
{
public:
    explicit RecordingHost(const QString& programFolder)
        : list(new CNovelListPage(programFolder, this, &window))
    {
        window.resize(800, 600);
        list->InitNovelList();
    }

    IEditPanel* OpenEditorPage(const QString& command) override
    {
        commands.append(command);
        return nullptr;
    }
    bool ShowWebPage(const QString& url) override
    {
        urls.append(url);
        return true;
    }
    QList<IEditPanel*> EditPanels() const override { return {}; }
    void ActivateEditPanel(const IEditPanel*) override {}
    IListPanel* MainListPanel() const override { return list; }
    void PanelTitleChanged(const IEditPanel* panel) override { titles.append(panel->PageTitle()); }
    QWidget* DialogParent() const override { return const_cast<QWidget*>(&window); }

    QWidget window;
    CNovelListPage* list;
    QStringList commands;
    QStringList urls;
    QStringList titles;
};

// Answers the message boxes that open while it lives, in order, and keeps their texts.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {})
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::Poll);
        m_timer.start(10);
    }

    QStringList texts;

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts.append(box->text());
        const QMessageBox::StandardButton answer =
            m_answers.isEmpty() ? QMessageBox::Ok : m_answers.takeFirst();
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->reject();
    }

    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};
