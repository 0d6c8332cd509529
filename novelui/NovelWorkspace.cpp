#include "novelui/NovelWorkspace.h"

#include "base/AtomicFile.h"
#include "novel/GoalTracker.h"
#include "novel/ReadingMode.h"
#include "novel/WritingAid.h"
#include "novelui/CloudBackup.h"
#include "novelui/CloudBackupDlg.h"
#include "novelui/CloudRestoreDlg.h"
#include "novelui/CloudStatusLabel.h"
#include "novelui/ExportDlg.h"
#include "novelui/GoalDlg.h"
#include "novelui/GoalProgressLabel.h"
#include "novelui/ImportDlg.h"
#include "novelui/NotesDlg.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelListPage.h"
#include "novelui/PageDecor.h"
#include "novelui/PageHost.h"
#include "novelui/WritingStatsDlg.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <utility>

CNovelWorkspace::CNovelWorkspace(const QString& programFolder, QWidget* owner)
    : m_programFolder(programFolder), m_notes(programFolder, owner)
{
}

IListPanel* CNovelWorkspace::CreateListPanel(IPageHost* host, QWidget* parent)
{
    auto* page = new CNovelListPage(m_programFolder, host, parent);
    new CGoalProgressLabel(CGoalTracker::ForFolder(m_programFolder), page);
    new CCloudStatusLabel(CCloudBackup::ForFolder(m_programFolder), page);
    m_listPage = page;
    return page;
}

IEditPanel* CNovelWorkspace::CreateEditPanel(IPageHost* host, QWidget* parent)
{
    return new CNovelEditPage(m_programFolder, host, &m_notes, parent);
}

QWidget* CNovelWorkspace::UnsavedWindow() const
{
    return m_notes.UnsavedWindow();
}

void CNovelWorkspace::AddToolsEntries(QMenu* menu, IPageHost* host)
{
    menu->addAction(QStringLiteral("导入TXT小说…"), menu, [this, host] { ImportTxt(host); });
    menu->addAction(QStringLiteral("导出TXT或EPUB…"), menu,
                    [this, host] { ShowExportDialog(host); });
    menu->addAction(QStringLiteral("字数与每日目标…"), menu,
                    [this, host] { ShowGoalDialog(host); });
    menu->addAction(QStringLiteral("写作统计…"), menu, [this, host] {
        CWritingStatsDlg::Open(m_programFolder, host->DialogParent());
    });
    menu->addAction(QStringLiteral("云备份…"), menu, [this, host] { ShowCloudBackupDialog(host); });
    menu->addAction(QStringLiteral("从云端恢复…"), menu, [this, host] { ShowRestoreDialog(host); });
    AddWritingAidMenu(menu, host);
    AddReadingMenu(menu, host);
    // The room holds the chapter of the editor page in front.
    QAction* room = menu->addAction(QStringLiteral("进入小黑屋…"), menu, [host] {
        for (IEditPanel* panel : host->EditPanels()) {
            if (auto* page = dynamic_cast<CNovelEditPage*>(panel); page && page->isVisible())
                page->AskWritingRoom();
        }
    });
    room->setObjectName(QStringLiteral("writingRoomEntry"));
}

void CNovelWorkspace::AddWritingAidMenu(QMenu* menu, IPageHost* host)
{
    CWritingAid* aid = CWritingAid::ForFolder(m_programFolder);
    QMenu* aids = menu->addMenu(QStringLiteral("写作助手"));
    aids->setObjectName(QStringLiteral("writingAid"));
    using Switch = bool WritingAidSettings::*;
    const std::pair<const char16_t*, Switch> switches[] = {
        {u"成对标点", &WritingAidSettings::pairs},
        {u"中文标点", &WritingAidSettings::width},
        {u"段首缩进", &WritingAidSettings::indent},
    };
    for (const auto& [text, on] : switches) {
        QAction* action = aids->addAction(QString::fromUtf16(text));
        action->setCheckable(true);
        action->setChecked(aid->Settings().*on);
        QObject::connect(action, &QAction::toggled, aids, [aid, host, on = on](bool checked) {
            WritingAidSettings settings = aid->Settings();
            settings.*on = checked;
            if (const FileResult written = aid->SetSettings(settings); !written)
                QMessageBox::warning(
                    host->DialogParent(), QStringLiteral("Scribora"),
                    PageDecor::FailureText(QStringLiteral("保存写作助手设置"), written));
        });
        // Another menu may have changed the switch since this one was made.
        QObject::connect(aid, &CWritingAid::changed, action,
                         [action, on = on](const WritingAidSettings& settings) {
                             const QSignalBlocker quiet(action);
                             action->setChecked(settings.*on);
                         });
    }
}

void CNovelWorkspace::AddReadingMenu(QMenu* menu, IPageHost* host)
{
    CReadingMode* mode = CReadingMode::ForFolder(m_programFolder);
    QMenu* reading = menu->addMenu(QStringLiteral("阅读主题"));
    reading->setObjectName(QStringLiteral("readingTheme"));
    const auto store = [mode, host](const ReadingSettings& settings) {
        if (const FileResult written = mode->SetSettings(settings); !written)
            QMessageBox::warning(host->DialogParent(), QStringLiteral("Scribora"),
                                 PageDecor::FailureText(QStringLiteral("保存阅读设置"), written));
    };
    auto* themes = new QActionGroup(reading);
    for (ReadingSettings::Theme theme : ReadingSettings::kThemes) {
        QAction* action = reading->addAction(ReadingSettings::ThemeName(theme));
        action->setCheckable(true);
        action->setActionGroup(themes);
        action->setData(int(theme));
        QObject::connect(action, &QAction::triggered, reading, [mode, store, theme] {
            ReadingSettings settings = mode->Settings();
            settings.theme = theme;
            store(settings);
        });
    }
    reading->addSeparator();
    QAction* typewriter = reading->addAction(QStringLiteral("打字机模式"));
    typewriter->setCheckable(true);
    QObject::connect(typewriter, &QAction::toggled, reading, [mode, store](bool checked) {
        ReadingSettings settings = mode->Settings();
        settings.typewriter = checked;
        store(settings);
    });
    // Shows the settings as they are, also after another menu changed them.
    const auto show = [themes, typewriter](const ReadingSettings& settings) {
        for (QAction* action : themes->actions())
            action->setChecked(action->data().toInt() == int(settings.theme));
        const QSignalBlocker quiet(typewriter);
        typewriter->setChecked(settings.typewriter);
    };
    show(mode->Settings());
    QObject::connect(mode, &CReadingMode::changed, reading, show);
}

void CNovelWorkspace::ImportTxt(IPageHost* host)
{
    QWidget* parent = host->DialogParent();
    if (!m_listPage) {
        QMessageBox::information(parent, QStringLiteral("Scribora"),
                                 QStringLiteral("主页的小说列表打开后才能导入。"));
        return;
    }
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("导入TXT小说"), QString(),
                                     QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    const FileResult read = ReadWholeFile(path, bytes);
    if (!read || read.missing) {
        QMessageBox::warning(
            parent, QStringLiteral("Scribora"),
            PageDecor::FailureText(
                QStringLiteral("读取文件"),
                read.missing ? FileResult::Failure(path, QStringLiteral("文件不存在")) : read));
        return;
    }
    CImportDlg dialog(m_programFolder, m_listPage->Index(), path, bytes, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    host->OpenEditorPage(QStringLiteral("edit\t") + dialog.Result().id + QStringLiteral("\t\t"));
}

void CNovelWorkspace::ShowExportDialog(IPageHost* host)
{
    // The novel of the editor page in front, with its unsaved chapter text.
    QString current;
    QHash<QString, QString> unsaved;
    for (IEditPanel* panel : host->EditPanels()) {
        auto* page = dynamic_cast<CNovelEditPage*>(panel);
        if (!page || !page->isVisible())
            continue;
        current = page->NovelId();
        unsaved.insert(page->OpenChapterText());
    }
    CExportDlg dialog(m_programFolder, current, unsaved, host->DialogParent());
    dialog.exec();
}

void CNovelWorkspace::ShowGoalDialog(IPageHost* host)
{
    CGoalTracker* tracker = CGoalTracker::ForFolder(m_programFolder);
    CGoalDlg dialog(tracker->Settings(), tracker->ProgressText(), host->DialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const FileResult written = tracker->SetSettings(dialog.Settings()); !written)
        QMessageBox::warning(host->DialogParent(), QStringLiteral("Scribora"),
                             PageDecor::FailureText(QStringLiteral("保存每日目标"), written));
}

void CNovelWorkspace::ShowCloudBackupDialog(IPageHost* host)
{
    auto* dialog = new CCloudBackupDlg(m_programFolder, host->DialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &CCloudBackupDlg::backupRequested, dialog,
                     [folder = m_programFolder] { CCloudBackup::ForFolder(folder)->BackupNow(); });
    QObject::connect(dialog, &CCloudBackupDlg::restoreRequested, dialog,
                     [this, host] { ShowRestoreDialog(host); });
    dialog->open();
}

void CNovelWorkspace::ShowRestoreDialog(IPageHost* host)
{
    // Restored novels become rows of the index the main page shows.
    if (m_listPage)
        CCloudRestoreDlg::Open(m_programFolder, m_listPage->Index(), host->DialogParent());
}
