#include "novelui/CloudRestoreDlg.h"

#include "base/BackgroundWork.h"
#include "cloud/CloudAccount.h"
#include "controls/WorkProgressBar.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novelui/PageDecor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const QString kTitle = QStringLiteral("Scribora");
const QColor kConflictColor(192, 96, 0);
const QColor kDamagedColor(176, 0, 0);

enum Column { TimeColumn, MachineColumn, CountColumn, NoteColumn, ColumnCount };
enum Role { VersionRole = Qt::UserRole, NovelRole, RestorableRole };

QString LocalTime(const QDateTime& utc)
{
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The manifest lists conflicts by novel id; the writer knows the novels by name.
QString ConflictNote(const VersionInfo& info)
{
    QStringList names;
    for (const QString& id : info.manifest.conflicts) {
        const QString name = info.manifest.NovelName(id);
        names << QStringLiteral("《%1》").arg(name.isEmpty() ? id : name);
    }
    if (names.isEmpty())
        return QStringLiteral("冲突版本");
    return QStringLiteral("冲突版本：%1在两台电脑上都改过").arg(names.join(u'、'));
}

void Paint(QTreeWidgetItem* item, const QColor& color)
{
    for (int column = 0; column < ColumnCount; ++column)
        item->setForeground(column, color);
}

QTreeWidgetItem* VersionItem(const VersionInfo& info)
{
    auto* item = new QTreeWidgetItem;
    const bool damaged = !info.damage.isEmpty();
    const bool conflict = info.conflict || info.manifest.IsConflict();
    item->setText(TimeColumn, LocalTime(info.time));
    item->setText(MachineColumn, info.manifest.machine);
    if (!damaged)
        item->setText(CountColumn, QStringLiteral("%1 部小说").arg(info.manifest.novels.size()));
    item->setData(TimeColumn, VersionRole, info.name);
    item->setData(TimeColumn, RestorableRole, !damaged);
    if (damaged) {
        item->setText(NoteColumn, QStringLiteral("已损坏：") + info.damage);
        Paint(item, kDamagedColor);
    } else if (conflict) {
        item->setText(NoteColumn, ConflictNote(info));
        Paint(item, kConflictColor);
    }
    item->setToolTip(NoteColumn, item->text(NoteColumn));
    for (const ManifestNovel& novel : info.manifest.novels) {
        auto* child = new QTreeWidgetItem(item);
        child->setText(TimeColumn, novel.name);
        child->setText(CountColumn,
                       QStringLiteral("%1 个文件").arg(info.manifest.NovelFiles(novel.id).size()));
        child->setData(TimeColumn, VersionRole, info.name);
        child->setData(TimeColumn, NovelRole, novel.id);
        child->setData(TimeColumn, RestorableRole, !damaged);
        if (info.manifest.conflicts.contains(novel.id))
            Paint(child, kConflictColor);
    }
    return item;
}

} // namespace

// What a worker brings back, handed from its thread to the window's.
struct CCloudRestoreDlg::Result {
    WorkKind kind = WorkKind::List;
    QString version;
    DavReply listed;
    QList<VersionInfo> versions;
    RestoreOutcome outcome;
};

CCloudRestoreDlg::CCloudRestoreDlg(const QString& programFolder, CNovelIndex& index,
                                   DavAccount account, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_index(index),
      m_account(std::move(account)), m_work(new CBackgroundWork(this)),
      m_tree(new QTreeWidget(this)), m_status(new QLabel(this)),
      m_stop(new QPushButton(QStringLiteral("停止"), this)),
      m_reload(new QPushButton(QStringLiteral("重新读取"), this)),
      m_restoreNovel(new QPushButton(QStringLiteral("恢复所选小说"), this)),
      m_restoreLibrary(new QPushButton(QStringLiteral("恢复整个书库"), this))
{
    setWindowTitle(QStringLiteral("从云端恢复"));
    m_tree->setObjectName(QStringLiteral("versions"));
    m_tree->setColumnCount(ColumnCount);
    m_tree->setHeaderLabels({QStringLiteral("版本"), QStringLiteral("电脑"), QStringLiteral("数量"),
                             QStringLiteral("说明")});
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setUniformRowHeights(true);
    m_tree->setColumnWidth(TimeColumn, 170);
    m_tree->setColumnWidth(MachineColumn, 110);
    m_tree->setColumnWidth(CountColumn, 80);
    m_tree->header()->setStretchLastSection(true);
    auto* note = PageDecor::MakeStaticText(
        QStringLiteral(
            "冲突版本保存的是本机的稿子，同一部小说在另一台电脑上的改动在它旁边的普通版本里。"),
        this);
    note->setObjectName(QStringLiteral("conflictNote"));
    note->setWordWrap(true);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->hide();
    m_reload->setObjectName(QStringLiteral("reload"));
    m_restoreNovel->setObjectName(QStringLiteral("restoreNovel"));
    m_restoreLibrary->setObjectName(QStringLiteral("restoreLibrary"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close"));
    auto* progress = new CWorkProgressBar(m_work, this);
    progress->setObjectName(QStringLiteral("progress"));

    auto* working = new QHBoxLayout;
    working->addWidget(m_status, 1);
    working->addWidget(progress);
    working->addWidget(m_stop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_reload);
    buttons->addStretch(1);
    buttons->addWidget(m_restoreNovel);
    buttons->addWidget(m_restoreLibrary);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(note);
    layout->addLayout(working);
    layout->addLayout(buttons);
    resize(640, 440);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CCloudRestoreDlg::UpdateButtons);
    connect(m_stop, &QPushButton::clicked, m_work, &CBackgroundWork::Cancel);
    connect(m_reload, &QPushButton::clicked, this, &CCloudRestoreDlg::ListVersions);
    connect(m_restoreNovel, &QPushButton::clicked, this, &CCloudRestoreDlg::RestoreNovel);
    connect(m_restoreLibrary, &QPushButton::clicked, this, &CCloudRestoreDlg::RestoreLibrary);
    connect(close, &QPushButton::clicked, this, &CCloudRestoreDlg::reject);
    ListVersions();
}

CCloudRestoreDlg::~CCloudRestoreDlg()
{
    m_work->Abandon();
    Apply();
}

bool CCloudRestoreDlg::Open(const QString& programFolder, CNovelIndex& index, QWidget* parent)
{
    DavAccount account;
    BackupOptions options;
    QString problem;
    if (!CloudAccount::Load(programFolder, account, options, problem)) {
        QMessageBox::warning(parent, kTitle, QStringLiteral("无法从云端恢复：") + problem);
        return false;
    }
    CCloudRestoreDlg dialog(programFolder, index, std::move(account), parent);
    dialog.exec();
    return true;
}

void CCloudRestoreDlg::StartWork(WorkKind kind, const QString& version, const QString& status,
                                 std::function<void(CWorkProgress&, Result&)> work)
{
    auto result = std::make_shared<Result>();
    result->kind = kind;
    result->version = version;
    m_result = result;
    ShowStatus(status, false);
    m_stop->show();
    m_work->Start(
        [result, work = std::move(work)](CWorkProgress& progress) { work(progress, *result); },
        [this] { Apply(); });
    UpdateButtons();
}

void CCloudRestoreDlg::ListVersions()
{
    if (Working())
        return;
    StartWork(
        WorkKind::List, QString(), QStringLiteral("正在读取服务器上的版本…"),
        [folder = m_programFolder, account = m_account](CWorkProgress& progress, Result& result) {
            result.listed = CRestoreRun(folder, account).ListVersions(result.versions, &progress);
        });
}

void CCloudRestoreDlg::RestoreNovel()
{
    const QTreeWidgetItem* item = Selected();
    if (Working() || !item || !item->parent() || !item->data(TimeColumn, RestorableRole).toBool())
        return;
    const QString novel = item->data(TimeColumn, NovelRole).toString();
    // The index lives on this thread: the worker gets the ids it holds, not the index.
    QSet<QString> taken;
    for (int row = 0; row < m_index.Count(); ++row)
        taken.insert(m_index.Record(row).Id());
    const QString version = item->data(TimeColumn, VersionRole).toString();
    StartWork(WorkKind::Novel, version,
              QStringLiteral("正在恢复《%1》…").arg(item->text(TimeColumn)),
              [folder = m_programFolder, account = m_account, version, novel,
               taken](CWorkProgress& progress, Result& result) {
                  result.outcome =
                      CRestoreRun(folder, account)
                          .FetchNovel(
                              version, novel,
                              [&taken](const QString& id) { return taken.contains(id); }, progress);
              });
}

void CCloudRestoreDlg::RestoreLibrary()
{
    const QTreeWidgetItem* item = Selected();
    if (Working() || !item || item->parent() || !item->data(TimeColumn, RestorableRole).toBool() ||
        !LibraryEmpty())
        return;
    const QString question = QStringLiteral("要把 %1 的版本（%2）恢复为这台电脑的书库吗？")
                                 .arg(item->text(TimeColumn), item->text(CountColumn));
    if (QMessageBox::question(this, kTitle, question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString version = item->data(TimeColumn, VersionRole).toString();
    StartWork(WorkKind::Library, version, QStringLiteral("正在恢复整个书库…"),
              [folder = m_programFolder, account = m_account, version](CWorkProgress& progress,
                                                                       Result& result) {
                  result.outcome = CRestoreRun(folder, account).FetchLibrary(version, progress);
              });
}

void CCloudRestoreDlg::Apply()
{
    const std::shared_ptr<Result> result = std::exchange(m_result, nullptr);
    if (!result)
        return;
    m_stop->hide();
    switch (result->kind) {
    case WorkKind::List:
        if (!result->listed) {
            // Rows from an earlier reading may no longer be what the server holds.
            m_tree->clear();
            ShowStatus(QStringLiteral("无法读取服务器上的版本：") + result->listed.message, true);
            break;
        }
        ShowVersions(result->versions);
        ShowStatus(result->versions.isEmpty() ? QStringLiteral("服务器上还没有备份的版本。")
                                              : QString(),
                   false);
        break;
    case WorkKind::Novel: {
        RestoreOutcome outcome = result->outcome;
        if (outcome.ok) {
            CNovelStore store(m_programFolder);
            outcome = CloudRestore::AddRestoredNovel(m_index, store, outcome, result->version);
        }
        if (outcome.ok)
            ShowStatus(
                QStringLiteral("已恢复《%1》，作为新小说加入小说库。").arg(outcome.novelName),
                false);
        else
            ShowStatus(QStringLiteral("恢复失败，书库未改动：") + outcome.message, true);
        break;
    }
    case WorkKind::Library: {
        const RestoreOutcome& outcome = result->outcome;
        if (!outcome.ok) {
            ShowStatus(QStringLiteral("恢复失败，书库未改动：") + outcome.message, true);
            break;
        }
        // The list shows the restored novels, and a novel added later is written into the
        // restored index rather than over it.
        if (const FileResult loaded = m_index.LoadNovelIndex(); !loaded)
            ShowStatus(PageDecor::FailureText(QStringLiteral("读取恢复的小说列表"), loaded), true);
        else
            ShowStatus(outcome.message, false);
        break;
    }
    }
    UpdateButtons();
    emit workEnded();
}

void CCloudRestoreDlg::ShowVersions(const QList<VersionInfo>& versions)
{
    m_tree->clear();
    for (const VersionInfo& info : versions)
        m_tree->addTopLevelItem(VersionItem(info));
    // The newest version is the one most often wanted.
    if (QTreeWidgetItem* newest = m_tree->topLevelItem(0))
        newest->setExpanded(true);
}

void CCloudRestoreDlg::ShowStatus(const QString& text, bool failure)
{
    m_status->setText(text);
    m_status->setStyleSheet(failure ? QStringLiteral("color: #b00000;") : QString());
}

QTreeWidgetItem* CCloudRestoreDlg::Selected() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool CCloudRestoreDlg::LibraryEmpty() const
{
    // The index in memory counts too: a row it could not save is still a novel of the writer's.
    return m_index.Count() == 0 && CloudRestore::LibraryIsEmpty(m_programFolder);
}

void CCloudRestoreDlg::UpdateButtons()
{
    const bool idle = !Working();
    const QTreeWidgetItem* item = Selected();
    const bool restorable = item && item->data(TimeColumn, RestorableRole).toBool();
    m_reload->setEnabled(idle);
    m_restoreNovel->setEnabled(idle && restorable && item->parent());
    const bool empty = LibraryEmpty();
    m_restoreLibrary->setEnabled(idle && restorable && !item->parent() && empty);
    m_restoreLibrary->setToolTip(
        empty ? QString()
              : QStringLiteral("只有没有小说的书库（例如新电脑）才能恢复整个书库；要取回单部小说，"
                               "请选择它并恢复所选小说。"));
}

bool CCloudRestoreDlg::Working() const
{
    return m_work->IsRunning();
}

void CCloudRestoreDlg::reject()
{
    // Closing stops the work and waits for it; whatever it finished still goes into the library.
    m_work->Abandon();
    Apply();
    QDialog::reject();
}
