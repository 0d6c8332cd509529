#include "novelui/NovelListPage.h"

#include "base/BackgroundWork.h"
#include "controls/ActionListCtrl.h"
#include "controls/SkinButton.h"
#include "controls/WorkProgressDialog.h"
#include "novel/NovelBackup.h"
#include "novel/NovelIds.h"
#include "novelui/PageDecor.h"
#include "novelui/PageHost.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <memory>

namespace
{

constexpr int kColumnWidths[CNovelIndex::kColumnCount] = {250, 80, 80, 40, 80, 80};

} // namespace

CNovelListPage::CNovelListPage(const QString& programFolder, IPageHost* host, QWidget* parent)
    : QWidget(parent), m_programFolder(programFolder), m_host(host),
      m_index(programFolder + QStringLiteral("xsdata/xs.ini"), this), m_store(programFolder),
      m_newButton(new CSkinButton(QStringLiteral("新建小说"), this)),
      m_editButton(new CSkinButton(QStringLiteral("编辑小说"), this)),
      m_backupButton(new CSkinButton(QStringLiteral("小说备份"), this)),
      m_deleteButton(new CSkinButton(QStringLiteral("删除小说"), this)),
      m_list(new CActionListCtrl(this)), m_backup(new CBackgroundWork(this))
{
    PageDecor::ApplyDialogLook(this);
    connect(m_newButton, &QAbstractButton::clicked, this, &CNovelListPage::NewNovel);
    connect(m_editButton, &QAbstractButton::clicked, this,
            [this] { RunOnSelection(Action::Edit); });
    connect(m_deleteButton, &QAbstractButton::clicked, this,
            [this] { RunOnSelection(Action::Delete); });
    connect(m_backupButton, &QAbstractButton::clicked, this, &CNovelListPage::BackupNovel);
    // Queued: the answer to a click may ask a question or remove the row, which must not happen
    // inside the list's own mouse handling. The row is followed as it moves (two rows of a
    // hand-edited index may share an id, so the id alone cannot name it).
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const QPersistentModelIndex clicked(index);
        QTimer::singleShot(0, this, [this, clicked] {
            if (clicked.isValid())
                OnClicked(clicked.row(), clicked.column());
        });
    });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const QPersistentModelIndex clicked(index);
        QTimer::singleShot(0, this, [this, clicked] {
            if (clicked.isValid())
                EditNovel(clicked.row());
        });
    });
}

void CNovelListPage::InitNovelList()
{
    m_list->setModel(&m_index);
    for (int i = 0; i < CNovelIndex::kColumnCount; ++i)
        m_list->horizontalHeader()->resizeSection(i, kColumnWidths[i]);
    m_list->SetColumnCount(CNovelIndex::kColumnCount);
    m_list->SetDrawStyle(CActionListCtrl::ActionStyle);
    const FileResult loaded = m_index.LoadNovelIndex();
    m_initialised = true;
    LayoutControls();
    // The window is not up yet while the main page is made; say it once it is.
    if (!loaded)
        QTimer::singleShot(0, this,
                           [this, loaded] { TellFailure(QStringLiteral("小说列表"), loaded); });
}

void CNovelListPage::LayoutControls()
{
    if (!m_initialised)
        return;
    const int w = width();
    const int h = height();
    m_newButton->setGeometry(5, 5, 80, 22);
    m_editButton->setGeometry(95, 5, 80, 22);
    m_backupButton->setGeometry(185, 5, 80, 22);
    m_deleteButton->setGeometry(275, 5, 80, 22);
    m_list->setGeometry(5, 32, qMax(0, w - 10), qMax(0, h - 37));
}

void CNovelListPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CNovelListPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc do nothing on the page.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

FileResult CNovelListPage::AddNovelRow(const QString& name, const QString& id)
{
    return m_index.AddNovelRow(name, id);
}

FileResult CNovelListPage::UpdateNovelRow(const QString& id, const QString& name)
{
    return m_index.UpdateNovelRow(id, name).write;
}

void CNovelListPage::NewNovel()
{
    m_host->OpenEditorPage(QStringLiteral("new\t \t \t \t"));
}

void CNovelListPage::EditNovel(int row)
{
    if (row < 0 || row >= m_index.Count())
        return;
    const QString id = m_index.Record(row).Id();
    for (IEditPanel* panel : m_host->EditPanels()) {
        if (panel->NovelId() == id) {
            m_host->ActivateEditPanel(panel);
            return;
        }
    }
    // A novel that cannot be opened gets no empty editor page: say why instead.
    if (const FileResult usable = m_store.CheckNovel(id); !usable) {
        TellFailure(QStringLiteral("打开小说"), usable);
        return;
    }
    m_host->OpenEditorPage(QStringLiteral("edit\t") + id + QStringLiteral("\t\t"));
}

void CNovelListPage::DeleteNovel(int row)
{
    if (row < 0 || row >= m_index.Count())
        return;
    const NovelRecord record = m_index.Record(row);
    // The row may move, or go, while the question is open.
    const QPersistentModelIndex asked(m_index.index(row, 0));
    const auto answer = QMessageBox::question(m_host->DialogParent(), QStringLiteral("Scribora"),
                                              QStringLiteral("你是否确定删除小说《") +
                                                  record.Name() + QStringLiteral("》?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || !asked.isValid() ||
        m_index.Record(asked.row()).Id() != record.Id())
        return;
    // A folder that could not be removed keeps its row, so the novel is not lost from view. A
    // row whose id is no novel id (a hand-edited index) has no folder to remove: only the row
    // goes, or it could never be taken off the list. Nor has a row whose folder another row
    // still names.
    if (NovelIds::IsNovelId(record.Id()) && !SharesItsFolder(asked.row())) {
        if (const FileResult removed = m_store.DeleteNovelFolder(record.Id()); !removed) {
            TellFailure(QStringLiteral("删除小说"), removed);
            return;
        }
    }
    if (!asked.isValid())
        return;
    if (const FileResult saved = m_index.DeleteNovelRow(asked.row()); !saved)
        TellFailure(QStringLiteral("保存小说列表"), saved);
}

bool CNovelListPage::SharesItsFolder(int row) const
{
    const QString id = m_index.Record(row).Id();
    for (int other = 0; other < m_index.Count(); ++other) {
        if (other != row && m_index.Record(other).Id() == id)
            return true;
    }
    return false;
}

void CNovelListPage::BackupNovel()
{
    RunOnSelection(Action::Backup);
}

void CNovelListPage::RunOnSelection(Action action)
{
    const int row = m_list->FirstSelectedRow();
    if (row < 0) {
        switch (action) {
        case Action::Edit:
            Tell(QStringLiteral("请从列表中选择要编辑的小说"));
            break;
        case Action::Delete:
            Tell(QStringLiteral("请从列表中选择要删除的小说"));
            break;
        case Action::Backup:
            Tell(QStringLiteral("请从列表中选择要备份的小说"));
            break;
        }
        return;
    }
    switch (action) {
    case Action::Edit:
        EditNovel(row);
        break;
    case Action::Delete:
        DeleteNovel(row);
        break;
    case Action::Backup:
        StartBackup(row);
        break;
    }
}

void CNovelListPage::StartBackup(int row)
{
    if (m_backup->IsRunning())
        return;
    if (!m_backupProgress)
        m_backupProgress = new CWorkProgressDialog(m_backup, QStringLiteral("正在备份小说…"),
                                                   m_host->DialogParent());
    const NovelRecord source = m_index.Record(row);
    QSet<QString> taken;
    for (int other = 0; other < m_index.Count(); ++other)
        taken.insert(m_index.Record(other).Id());
    auto copied = std::make_shared<NovelBackup::Result>();
    const QDateTime now = QDateTime::currentDateTime();
    // The rows stay as they are until the copy has its row: nothing here acts meanwhile.
    setEnabled(false);
    m_backup->Start(
        [copied, taken, now, folder = m_programFolder, id = source.Id()](CWorkProgress& progress) {
            CNovelStore store(folder);
            *copied = NovelBackup::CopyNovel(
                store, [&taken](const QString& candidate) { return taken.contains(candidate); }, id,
                now, &progress);
        },
        [this, copied, now, name = source.Name()] {
            setEnabled(true);
            if (m_backup->Progress().Cancelled()) {
                if (copied->file)
                    m_store.DeleteNovelFolder(copied->newId);
                return;
            }
            if (const NovelBackup::Result made =
                    NovelBackup::AddBackupRow(m_index, m_store, name, *copied, now);
                !made.file)
                TellFailure(QStringLiteral("小说备份"), made.file);
        });
}

void CNovelListPage::OnClicked(int row, int column)
{
    if (column == CActionListCtrl::EditColumn)
        EditNovel(row);
    else if (column == CActionListCtrl::DeleteColumn)
        DeleteNovel(row);
}

void CNovelListPage::Tell(const QString& text)
{
    QMessageBox::information(m_host->DialogParent(), QStringLiteral("Scribora"), text);
}

void CNovelListPage::TellFailure(const QString& what, const FileResult& result)
{
    QMessageBox::warning(m_host->DialogParent(), QStringLiteral("Scribora"),
                         PageDecor::FailureText(what, result));
}
