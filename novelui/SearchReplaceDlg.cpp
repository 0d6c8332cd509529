/*
 * Runs a novel-wide search in the background and shows its matches as rows that lead back to the
 * text. A search takes the options and a snapshot from the page, fills a result shared with the
 * worker, and on completion moves the matches into m_hits and lists them. Each row holds an index
 * into m_hits, so the list and m_hits have to change together. A replacement goes through the page
 * and then starts a new search, whose status keeps the replacement's message in front.
 */
#include "novelui/SearchReplaceDlg.h"

#include "base/BackgroundWork.h"
#include "controls/WorkProgressBar.h"
#include "novelui/NotesDlg.h"
#include "novelui/PageDecor.h"
#include "novelui/SearchHost.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace
{

// A very common pattern in a long novel would fill the list past any use.
constexpr qsizetype kMaxListed = 5000;

} // namespace

CSearchReplaceDlg::CSearchReplaceDlg(ISearchHost* page, QWidget* parent)
    : QDialog(parent), m_page(page), m_work(new CBackgroundWork(this)), m_find(new QLineEdit(this)),
      m_replace(new QLineEdit(this)), m_regex(new QCheckBox(QStringLiteral("正则表达式"), this)),
      m_case(new QCheckBox(QStringLiteral("区分大小写"), this)),
      m_width(new QCheckBox(QStringLiteral("全角半角视为相同"), this)),
      m_findAll(new QPushButton(QStringLiteral("查找全部"), this)),
      m_replaceAll(new QPushButton(QStringLiteral("在本章全部替换"), this)),
      m_results(new QTreeWidget(this)), m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("查找和替换"));
    m_find->setObjectName(QStringLiteral("find"));
    m_replace->setObjectName(QStringLiteral("replace"));
    m_regex->setObjectName(QStringLiteral("regex"));
    m_case->setObjectName(QStringLiteral("matchCase"));
    m_width->setObjectName(QStringLiteral("foldWidth"));
    m_findAll->setObjectName(QStringLiteral("findAll"));
    m_replaceAll->setObjectName(QStringLiteral("replaceAll"));
    m_results->setObjectName(QStringLiteral("results"));
    m_status->setObjectName(QStringLiteral("status"));
    resize(720, 520);
    m_results->setColumnCount(2);
    m_results->setHeaderLabels({QStringLiteral("位置"), QStringLiteral("内容")});
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->header()->resizeSection(0, 220);
    m_status->setWordWrap(true);
    m_findAll->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找:"), m_find);
    form->addRow(QStringLiteral("替换为:"), m_replace);
    auto* options = new QHBoxLayout;
    options->addWidget(m_regex);
    options->addWidget(m_case);
    options->addWidget(m_width);
    options->addStretch(1);
    options->addWidget(m_findAll);
    options->addWidget(m_replaceAll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addWidget(m_results, 1);
    layout->addWidget(new CWorkProgressBar(m_work, this));
    layout->addWidget(m_status);

    // One button both starts and stops; StartSearch and StopSearch change its text to match.
    // Cancel lets the search end with the matches found so far, while the Abandon in StopSearch
    // drops them.
    connect(m_findAll, &QPushButton::clicked, this, [this] {
        if (Searching())
            m_work->Cancel();
        else
            FindAll();
    });
    connect(m_replaceAll, &QPushButton::clicked, this, &CSearchReplaceDlg::ReplaceAll);
    // Activation covers the Enter key; the click is connected as well because on some platforms a
    // row is activated only by a double click.
    connect(m_results, &QTreeWidget::itemActivated, this, &CSearchReplaceDlg::OpenResult);
    connect(m_results, &QTreeWidget::itemClicked, this, &CSearchReplaceDlg::OpenResult);
}

void CSearchReplaceDlg::Start(const QString& selected)
{
    // Qt's selected text marks a line break with the paragraph separator, so a selection over
    // several paragraphs is passed over and the previous search text stays.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_find->setText(selected);
    show();
    raise();
    activateWindow();
    m_find->setFocus();
    m_find->selectAll();
}

SearchOptions CSearchReplaceDlg::Options() const
{
    return {m_find->text(), m_regex->isChecked(), m_case->isChecked(), m_width->isChecked()};
}

bool CSearchReplaceDlg::FindAll()
{
    return StartSearch(QString());
}

// An earlier search is dropped and the list emptied before the pattern is checked, so an unusable
// pattern leaves an empty list with the error as status, and before is not shown.
bool CSearchReplaceDlg::StartSearch(const QString& before)
{
    StopSearch();
    m_results->clear();
    m_hits.clear();
    CNovelSearch search(Options());
    if (!search.IsValid()) {
        m_status->setText(search.Error());
        return false;
    }
    struct Found {
        QList<SearchHit> hits;
        QList<FileResult> failures;
    };
    // Held by both lambdas below, so the result outlives this call: the first fills it and the
    // second empties it.
    auto found = std::make_shared<Found>();
    m_status->setText(before.isEmpty() ? QStringLiteral("正在查找…")
                                       : before + QStringLiteral("\n正在查找…"));
    m_findAll->setText(QStringLiteral("停止查找"));
    m_replaceAll->setEnabled(false);
    // The snapshot is taken while the lambda is being built, on the calling thread, so the work
    // itself never asks the page for anything. The store is created inside the work, from the
    // folder path alone.
    m_work->Start(
        [found, search = std::move(search),
         snapshot = m_page->SearchSnapshot()](CWorkProgress& progress) {
            found->hits = search.SearchNovel(CNovelStore(snapshot.programFolder), snapshot.novelId,
                                             snapshot.open, &found->failures, &progress);
        },
        [this, found, before] {
            // Cancelled() is read here, as an argument, before ShowHits calls StopSearch and with
            // it Abandon.
            m_hits = std::move(found->hits);
            ShowHits(found->failures, m_work->Progress().Cancelled(), before);
        });
    return true;
}

bool CSearchReplaceDlg::Searching() const
{
    return m_work->IsRunning();
}

void CSearchReplaceDlg::ShowHits(const QList<FileResult>& failures, bool stopped,
                                 const QString& before)
{
    // The search is over by now; this call is for the buttons, which go back to their idle text
    // and state.
    StopSearch();
    QList<QTreeWidgetItem*> rows;
    for (qsizetype i = 0; i < m_hits.size() && i < kMaxListed; ++i) {
        const SearchHit& hit = m_hits[i];
        // A match without a chapter id comes from a notebook, which is named by its title instead.
        const QString where =
            hit.chapterId.isEmpty() ? CNotesDlg::Title(hit.notebook) : hit.chapterName;
        const QString shown = (hit.lineCutBefore ? QStringLiteral("…") : QString()) + hit.line +
                              (hit.lineCutAfter ? QStringLiteral("…") : QString());
        auto* row = new QTreeWidgetItem(
            {QStringLiteral("%1 第%2行").arg(where).arg(hit.lineNumber), shown});
        // The index leads OpenResult back to the full match, as the row itself has only the
        // shortened text.
        row->setData(0, Qt::UserRole, int(i));
        rows.append(row);
    }
    m_results->addTopLevelItems(rows);
    QString status = stopped ? QStringLiteral("查找已停止，已找到 %1 处。").arg(m_hits.size())
                             : QStringLiteral("找到 %1 处。").arg(m_hits.size());
    // The count above covers all matches, listed or not: with 6000 found, the status says 6000 and
    // adds that the first 5000 are listed. Exactly 5000 adds nothing.
    if (m_hits.size() > kMaxListed)
        status += QStringLiteral("只列出前 %1 处。").arg(kMaxListed);
    for (const FileResult& failure : failures)
        status += u'\n' + PageDecor::FailureText(QStringLiteral("读取"), failure);
    m_status->setText(before.isEmpty() ? status : before + u'\n' + status);
    // Sent last, so a listener finds the rows, the status and the buttons already in their final
    // state.
    emit searchDone();
}

void CSearchReplaceDlg::StopSearch()
{
    m_work->Abandon();
    m_findAll->setText(QStringLiteral("查找全部"));
    m_replaceAll->setEnabled(true);
}

// Closing drops a running search, so its matches are not listed and searchDone is not sent for it.
void CSearchReplaceDlg::closeEvent(QCloseEvent* event)
{
    StopSearch();
    QDialog::closeEvent(event);
}

// Returns -1 both for an unusable pattern and for an editor without a changeable chapter, each
// with its own status text. A result of 0 is a success that found nothing, and still searches
// again.
int CSearchReplaceDlg::ReplaceAll()
{
    const CNovelSearch search(Options());
    if (!search.IsValid()) {
        m_status->setText(search.Error());
        return -1;
    }
    QString chapterName;
    const int replaced = m_page->ReplaceInChapter(search, m_replace->text(), chapterName);
    if (replaced < 0) {
        m_status->setText(QStringLiteral("编辑器中没有可以修改的章节。"));
        return -1;
    }
    // The old matches may point to places the replacement has moved or removed, so the list is
    // built anew from the changed text.
    StartSearch(QStringLiteral("已在“%1”中替换 %2 处，可以撤销；保存后写入小说。")
                    .arg(chapterName)
                    .arg(replaced));
    return replaced;
}

void CSearchReplaceDlg::OpenResult(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    // Guards the lookup should a row's index not fit the present m_hits.
    if (index < 0 || index >= m_hits.size())
        return;
    const SearchHit& hit = m_hits[index];
    if (!m_page->ShowSearchHit(hit))
        m_status->setText(QStringLiteral("无法打开“%1”。").arg(hit.chapterName));
}
