#include "novelui/PublishCheckDlg.h"

#include "base/BackgroundWork.h"
#include "controls/WorkProgressBar.h"
#include "novel/NovelSearch.h"
#include "novelui/PageDecor.h"
#include "novelui/SearchHost.h"
#include "novelui/WordListDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace
{

// A long novel full of one fault would fill the list past any use.
constexpr qsizetype kMaxListed = 5000;

enum Column { kChapter, kLine, kCategory, kText, kSuggestion };

} // namespace

CPublishCheckDlg::CPublishCheckDlg(const QString& programFolder, ISearchHost* page, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_page(page),
      m_work(new CBackgroundWork(this)),
      m_chapterOnly(new QRadioButton(QStringLiteral("本章"), this)),
      m_wholeNovel(new QRadioButton(QStringLiteral("全书"), this)),
      m_sensitive(new QCheckBox(QStringLiteral("敏感词"), this)),
      m_typos(new QCheckBox(QStringLiteral("错别字"), this)),
      m_repetition(new QCheckBox(QStringLiteral("重复"), this)),
      m_layout(new QCheckBox(QStringLiteral("排版"), this)), m_distance(new QSpinBox(this)),
      m_start(new QPushButton(QStringLiteral("开始检查"), this)),
      m_editWords(new QPushButton(QStringLiteral("编辑敏感词…"), this)),
      m_fixAll(new QPushButton(QStringLiteral("全部改正"), this)), m_results(new QTreeWidget(this)),
      m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("发布前检查"));
    m_chapterOnly->setObjectName(QStringLiteral("chapterOnly"));
    m_wholeNovel->setObjectName(QStringLiteral("wholeNovel"));
    m_sensitive->setObjectName(QStringLiteral("sensitive"));
    m_typos->setObjectName(QStringLiteral("typos"));
    m_repetition->setObjectName(QStringLiteral("repetition"));
    m_layout->setObjectName(QStringLiteral("layout"));
    m_distance->setObjectName(QStringLiteral("distance"));
    m_start->setObjectName(QStringLiteral("start"));
    m_editWords->setObjectName(QStringLiteral("editSensitive"));
    m_fixAll->setObjectName(QStringLiteral("fixAll"));
    m_results->setObjectName(QStringLiteral("results"));
    m_status->setObjectName(QStringLiteral("status"));
    resize(760, 540);

    m_chapterOnly->setChecked(true);
    for (QCheckBox* box : {m_sensitive, m_typos, m_repetition, m_layout})
        box->setChecked(true);
    const PublishCheckOptions defaults;
    m_distance->setRange(PublishCheckOptions::kMinDistance, PublishCheckOptions::kMaxDistance);
    m_distance->setValue(defaults.repeatDistance);
    m_distance->setSuffix(QStringLiteral(" 字"));
    m_fixAll->setEnabled(false);
    m_start->setDefault(true);
    m_status->setWordWrap(true);
    m_results->setColumnCount(5);
    m_results->setHeaderLabels({QStringLiteral("章节"), QStringLiteral("行"),
                                QStringLiteral("类别"), QStringLiteral("原文"),
                                QStringLiteral("建议")});
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->header()->resizeSection(kChapter, 200);
    m_results->header()->resizeSection(kLine, 50);
    m_results->header()->resizeSection(kCategory, 70);
    m_results->header()->resizeSection(kText, 160);

    auto* scope = new QHBoxLayout;
    scope->addWidget(new QLabel(QStringLiteral("范围:"), this));
    scope->addWidget(m_chapterOnly);
    scope->addWidget(m_wholeNovel);
    scope->addSpacing(16);
    scope->addWidget(new QLabel(QStringLiteral("重复距离:"), this));
    scope->addWidget(m_distance);
    scope->addStretch(1);
    scope->addWidget(m_editWords);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(new QLabel(QStringLiteral("检查:"), this));
    for (QCheckBox* box : {m_sensitive, m_typos, m_repetition, m_layout})
        kinds->addWidget(box);
    kinds->addStretch(1);
    kinds->addWidget(m_fixAll);
    kinds->addWidget(m_start);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(scope);
    layout->addLayout(kinds);
    layout->addWidget(m_results, 1);
    layout->addWidget(new CWorkProgressBar(m_work, this));
    layout->addWidget(m_status);

    connect(m_start, &QPushButton::clicked, this, [this] {
        if (Checking())
            m_work->Cancel();
        else
            Check();
    });
    connect(m_fixAll, &QPushButton::clicked, this, &CPublishCheckDlg::FixAll);
    connect(m_editWords, &QPushButton::clicked, this, &CPublishCheckDlg::EditSensitiveWords);
    connect(m_results, &QTreeWidget::itemActivated, this, &CPublishCheckDlg::OpenResult);
    connect(m_results, &QTreeWidget::itemClicked, this, &CPublishCheckDlg::OpenResult);
    connect(m_results, &QTreeWidget::currentItemChanged, this, &CPublishCheckDlg::OnCurrentRow);
}

void CPublishCheckDlg::Start()
{
    show();
    raise();
    activateWindow();
    m_start->setFocus();
}

PublishCheckOptions CPublishCheckDlg::Options() const
{
    PublishCheckOptions options;
    options.sensitive = m_sensitive->isChecked();
    options.typos = m_typos->isChecked();
    options.repetition = m_repetition->isChecked();
    options.layout = m_layout->isChecked();
    options.repeatDistance = m_distance->value();
    return options;
}

bool CPublishCheckDlg::Check()
{
    StopCheck();
    m_results->clear();
    m_found.clear();
    const PublishCheckOptions options = Options();
    if (!options.sensitive && !options.typos && !options.repetition && !options.layout) {
        m_status->setText(QStringLiteral("请至少选择一项检查。"));
        return false;
    }
    ISearchHost::NovelSnapshot snapshot = m_page->SearchSnapshot();
    const bool chapterOnly = m_chapterOnly->isChecked();
    if (snapshot.novelId.isEmpty() || (chapterOnly && snapshot.open.isEmpty())) {
        m_status->setText(QStringLiteral("编辑器中没有可以检查的章节。"));
        return false;
    }
    struct Found {
        QList<CheckFinding> found;
        QList<FileResult> failures;
    };
    auto found = std::make_shared<Found>();
    m_status->setText(QStringLiteral("正在检查…"));
    m_start->setText(QStringLiteral("停止"));
    m_fixAll->setEnabled(false);
    m_work->Start(
        [found, options, chapterOnly, folder = m_programFolder,
         snapshot = std::move(snapshot)](CWorkProgress& progress) {
            // The lists are files too: read here, never on the window's thread.
            const CPublishCheck check(options, CheckLists::Load(folder, &found->failures));
            found->found =
                check.CheckNovel(CNovelStore(snapshot.programFolder), snapshot.novelId,
                                 snapshot.open, {1, 0, chapterOnly}, &found->failures, &progress);
        },
        [this, found] {
            m_found = std::move(found->found);
            ShowFindings(found->failures, m_work->Progress().Cancelled());
        });
    return true;
}

bool CPublishCheckDlg::Checking() const
{
    return m_work->IsRunning();
}

void CPublishCheckDlg::ShowFindings(const QList<FileResult>& failures, bool stopped)
{
    StopCheck();
    QList<QTreeWidgetItem*> rows;
    for (qsizetype i = 0; i < m_found.size() && i < kMaxListed; ++i) {
        const CheckFinding& finding = m_found[i];
        auto* row = new QTreeWidgetItem(
            {QStringLiteral("%1. %2").arg(finding.chapterNumber).arg(finding.chapterName),
             QString::number(finding.line), CPublishCheck::CategoryName(finding.category),
             finding.text, finding.suggestion});
        row->setData(kChapter, Qt::UserRole, int(i));
        rows.append(row);
    }
    m_results->addTopLevelItems(rows);
    QString status = stopped ? QStringLiteral("检查已停止，已发现 %1 处。").arg(m_found.size())
                     : m_found.isEmpty() ? QStringLiteral("没有发现问题。")
                                         : QStringLiteral("发现 %1 处。").arg(m_found.size());
    if (m_found.size() > kMaxListed)
        status += QStringLiteral("只列出前 %1 处。").arg(kMaxListed);
    for (const FileResult& failure : failures)
        status += u'\n' + PageDecor::FailureText(QStringLiteral("读取"), failure);
    m_status->setText(status);
    emit checkDone();
}

void CPublishCheckDlg::StopCheck()
{
    m_work->Abandon();
    m_start->setText(QStringLiteral("开始检查"));
    OnCurrentRow();
}

void CPublishCheckDlg::closeEvent(QCloseEvent* event)
{
    StopCheck();
    QDialog::closeEvent(event);
}

const CheckFinding* CPublishCheckDlg::Current() const
{
    const QTreeWidgetItem* item = m_results->currentItem();
    if (!item)
        return nullptr;
    const int index = item->data(kChapter, Qt::UserRole).toInt();
    return index >= 0 && index < m_found.size() ? &m_found[index] : nullptr;
}

void CPublishCheckDlg::OnCurrentRow()
{
    const CheckFinding* finding = Current();
    m_fixAll->setEnabled(!Checking() && finding && finding->category == CheckCategory::Typo);
}

namespace
{

SearchHit HitOf(const CheckFinding& finding)
{
    SearchHit hit;
    hit.chapterId = finding.chapterId;
    hit.chapterName = finding.chapterName;
    hit.match = {finding.position, finding.length};
    hit.lineNumber = finding.line;
    return hit;
}

} // namespace

void CPublishCheckDlg::OpenResult(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int index = item->data(kChapter, Qt::UserRole).toInt();
    if (index < 0 || index >= m_found.size())
        return;
    const CheckFinding& finding = m_found[index];
    if (!m_page->ShowSearchHit(HitOf(finding)))
        m_status->setText(QStringLiteral("无法打开“%1”。").arg(finding.chapterName));
}

int CPublishCheckDlg::FixAll()
{
    const CheckFinding* current = Current();
    if (!current || current->category != CheckCategory::Typo || Checking())
        return -1;
    const CheckFinding finding = *current;
    // The typo's chapter goes into the editor first, where the correction is one undo step.
    if (!m_page->ShowSearchHit(HitOf(finding))) {
        m_status->setText(QStringLiteral("无法打开“%1”。").arg(finding.chapterName));
        return -1;
    }
    const CNovelSearch search({finding.text, false, true, false});
    QString chapterName;
    const int fixed = m_page->ReplaceInChapter(search, finding.suggestion, chapterName);
    if (fixed < 0) {
        m_status->setText(QStringLiteral("编辑器中没有可以修改的章节。"));
        return -1;
    }
    // Its rows are done with; the others of the chapter may have moved, which opening a row
    // allows for.
    for (int i = m_results->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = m_results->topLevelItem(i);
        const CheckFinding& listed = m_found[row->data(kChapter, Qt::UserRole).toInt()];
        if (listed.chapterId == finding.chapterId && listed.category == CheckCategory::Typo &&
            listed.text == finding.text)
            delete m_results->takeTopLevelItem(i);
    }
    m_status->setText(QStringLiteral("已在“%1”中把 %2 处“%3”改为“%4”，可以撤销；保存后写入小说。")
                          .arg(chapterName)
                          .arg(fixed)
                          .arg(finding.text, finding.suggestion));
    OnCurrentRow();
    return fixed;
}

void CPublishCheckDlg::EditSensitiveWords()
{
    CWordListDlg dialog(CheckLists::SensitivePath(m_programFolder), QStringLiteral("敏感词"), this);
    dialog.exec();
}
