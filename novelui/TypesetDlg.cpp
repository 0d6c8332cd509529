#include "novelui/TypesetDlg.h"

#include "base/BackgroundWork.h"
#include "controls/WorkProgressBar.h"
#include "novel/ChapterHistory.h"
#include "novel/NovelStore.h"
#include "novelui/PageDecor.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace
{

// A novel full of unpaired quotes would fill the preview past any use.
constexpr int kMaxListed = 1000;
// Enough of a paragraph to find it by.
constexpr int kShownChars = 60;

QString CountsText(const TypesetCounts& counts)
{
    return QStringLiteral("缩进 %1 处，空行 %2 处，行尾空白 %3 处，标点宽度 %4 处，引号 %5 处。")
        .arg(counts.indents)
        .arg(counts.blankLines)
        .arg(counts.trailingBlanks)
        .arg(counts.widths)
        .arg(counts.quotes);
}

QString UnpairedText(const QString& where, const UnpairedParagraph& paragraph)
{
    QString text = paragraph.text;
    if (text.size() > kShownChars)
        text = text.left(kShownChars) + QStringLiteral("…");
    // One arg() for all: a name or a text holding "%2" is shown as it is.
    return QStringLiteral("%1第%2行（第%3段）：%4")
        .arg(where, QString::number(paragraph.line), QString::number(paragraph.paragraph), text);
}

QString UnpairedHeading(int count)
{
    return QStringLiteral("\n以下 %1 段的引号无法配对，保持原样，请手动修改：").arg(count);
}

QString WrittenSoFar(int written)
{
    return QStringLiteral("排版已停止：已写入的 %1 章保持排版后的样子，其余章节没有改动。")
        .arg(written);
}

} // namespace

CTypesetDlg::CTypesetDlg(ITypesetHost* host, QWidget* parent)
    : QDialog(parent), m_host(host), m_snapshot(host->TypesetSnapshot()),
      m_work(new CBackgroundWork(this)), m_chapter(new QRadioButton(QStringLiteral("本章"), this)),
      m_novel(new QRadioButton(QStringLiteral("全书"), this)),
      m_noBlank(new QRadioButton(QStringLiteral("无空行"), this)),
      m_oneBlank(new QRadioButton(QStringLiteral("空一行"), this)),
      m_preview(new QPlainTextEdit(this)), m_status(new QLabel(this)),
      m_apply(new QPushButton(QStringLiteral("应用"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("一键排版"));
    m_chapter->setObjectName(QStringLiteral("scopeChapter"));
    m_novel->setObjectName(QStringLiteral("scopeNovel"));
    m_noBlank->setObjectName(QStringLiteral("noBlankLine"));
    m_oneBlank->setObjectName(QStringLiteral("oneBlankLine"));
    m_preview->setObjectName(QStringLiteral("preview"));
    m_status->setObjectName(QStringLiteral("status"));
    m_apply->setObjectName(QStringLiteral("apply"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    resize(600, 440);
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_status->setWordWrap(true);

    auto* scopes = new QButtonGroup(this);
    scopes->addButton(m_chapter);
    scopes->addButton(m_novel);
    auto* blanks = new QButtonGroup(this);
    blanks->addButton(m_noBlank);
    blanks->addButton(m_oneBlank);
    const bool chapterOpen = !m_snapshot.chapterId.isEmpty();
    m_chapter->setEnabled(chapterOpen);
    (chapterOpen ? m_chapter : m_novel)->setChecked(true);
    m_oneBlank->setChecked(true);

    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(m_chapter);
    scopeRow->addWidget(m_novel);
    scopeRow->addStretch(1);
    auto* blankRow = new QHBoxLayout;
    blankRow->addWidget(m_noBlank);
    blankRow->addWidget(m_oneBlank);
    blankRow->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("范围:"), scopeRow);
    form->addRow(QStringLiteral("段间:"), blankRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_apply, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_preview, 1);
    layout->addWidget(new CWorkProgressBar(m_work, this));
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    for (QRadioButton* option : {m_chapter, m_novel, m_noBlank, m_oneBlank})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                UpdatePreview();
        });
    connect(m_apply, &QPushButton::clicked, this, &CTypesetDlg::Apply);
    connect(m_cancel, &QPushButton::clicked, this, &CTypesetDlg::reject);
    UpdatePreview();
}

bool CTypesetDlg::WholeNovel() const
{
    return m_novel->isChecked();
}

TypesetOptions CTypesetDlg::Options() const
{
    return {m_oneBlank->isChecked()};
}

bool CTypesetDlg::Working() const
{
    return m_work->IsRunning();
}

void CTypesetDlg::UpdatePreview()
{
    if (m_written)
        return;
    m_work->Abandon();
    m_changes = false;
    m_apply->setEnabled(false);
    m_status->clear();
    if (!WholeNovel()) {
        ShowChapterPreview();
        return;
    }
    m_preview->setPlainText(QStringLiteral("正在检查全书…"));
    auto preview = std::make_shared<NovelTypesetPreview>();
    QHash<QString, QString> open;
    if (!m_snapshot.chapterId.isEmpty())
        open.insert(m_snapshot.chapterId, m_snapshot.chapterText);
    m_work->Start(
        [preview, open, options = Options(), folder = m_snapshot.programFolder,
         novelId = m_snapshot.novelId](CWorkProgress& progress) {
            *preview =
                NovelTypesetting::Preview(CNovelStore(folder), novelId, open, options, &progress);
        },
        [this, preview] {
            if (!m_work->Progress().Cancelled())
                ShowNovelPreview(*preview);
        });
}

void CTypesetDlg::ShowChapterPreview()
{
    if (m_snapshot.chapterId.isEmpty()) {
        m_preview->setPlainText(QStringLiteral("编辑器中没有可以排版的章节。"));
        emit previewDone();
        return;
    }
    const TypesetResult result = Typesetting::Typeset(m_snapshot.chapterText, Options());
    m_changes = result.changed;
    QStringList lines;
    lines << (result.changed
                  ? QStringLiteral("“%1”将修改 %2 处：")
                        .arg(m_snapshot.chapterName, QString::number(result.counts.Total()))
                  : QStringLiteral("“%1”已经排好，不需要修改。").arg(m_snapshot.chapterName));
    if (result.changed)
        lines << CountsText(result.counts);
    if (!result.unpaired.isEmpty())
        lines << UnpairedHeading(int(result.unpaired.size()));
    for (int i = 0; i < result.unpaired.size() && i < kMaxListed; ++i)
        lines << UnpairedText(QString(), result.unpaired[i]);
    m_preview->setPlainText(lines.join(u'\n'));
    m_apply->setEnabled(m_changes);
    emit previewDone();
}

void CTypesetDlg::ShowNovelPreview(const NovelTypesetPreview& preview)
{
    m_changes = preview.changedChapters > 0;
    QStringList lines;
    lines << (m_changes ? QStringLiteral("全书将修改 %1 章，共 %2 处：")
                              .arg(preview.changedChapters)
                              .arg(preview.counts.Total())
                        : QStringLiteral("全书已经排好，不需要修改。"));
    if (m_changes)
        lines << CountsText(preview.counts);
    int unpaired = 0;
    for (const ChapterTypesetting& chapter : preview.chapters)
        unpaired += int(chapter.unpaired.size());
    if (unpaired > 0)
        lines << UnpairedHeading(unpaired);
    int listed = 0;
    for (const ChapterTypesetting& chapter : preview.chapters) {
        for (const UnpairedParagraph& paragraph : chapter.unpaired) {
            if (listed++ == kMaxListed)
                break;
            lines << UnpairedText(QStringLiteral("“%1”").arg(chapter.name), paragraph);
        }
    }
    for (const auto& [name, failure] : preview.failures) {
        const QString what =
            name.isEmpty() ? QStringLiteral("读取章节列表") : QStringLiteral("读取“%1”").arg(name);
        lines << PageDecor::FailureText(what, failure);
    }
    m_preview->setPlainText(lines.join(u'\n'));
    m_apply->setEnabled(m_changes);
    emit previewDone();
}

bool CTypesetDlg::Apply()
{
    if (Working() || m_written || !m_changes)
        return false;
    if (!WholeNovel()) {
        const ITypesetHost::Snapshot now = m_host->TypesetSnapshot();
        if (now.chapterId.isEmpty() ||
            !m_host->ReplaceChapterText(Typesetting::Typeset(now.chapterText, Options()).text)) {
            m_status->setText(QStringLiteral("编辑器中没有可以排版的章节。"));
            return false;
        }
        accept();
        return true;
    }
    WriteNovel();
    return true;
}

void CTypesetDlg::WriteNovel()
{
    // The editor's chapter changes in its box, where undo takes it back and the usual save
    // writes it; writing its file here would go behind the editor's back.
    const ITypesetHost::Snapshot now = m_host->TypesetSnapshot();
    QString chapterNote;
    if (!now.chapterId.isEmpty()) {
        const TypesetResult chapter = Typesetting::Typeset(now.chapterText, Options());
        if (chapter.changed && m_host->ReplaceChapterText(chapter.text))
            chapterNote = QStringLiteral("“%1”已在编辑器中排版，可以撤销，保存后写入小说。")
                              .arg(now.chapterName);
    }
    m_written = true;
    SetInputsEnabled(false);
    m_status->setText(QStringLiteral("正在排版全书…"));
    auto written = std::make_shared<NovelTypesetWrite>();
    m_work->Start(
        [written, options = Options(), folder = now.programFolder, novelId = now.novelId,
         skip = QSet<QString>{now.chapterId}](CWorkProgress& progress) {
            CNovelStore store(folder);
            store.SetHistory(std::make_shared<CChapterHistory>(folder));
            *written = NovelTypesetting::Write(store, novelId, skip, options, &progress);
        },
        [this, written, chapterNote] { ShowWritten(*written, chapterNote); });
}

void CTypesetDlg::ShowWritten(const NovelTypesetWrite& written, const QString& chapterNote)
{
    QStringList lines;
    const bool complete = written.failure && !written.cancelled;
    if (!written.failure) {
        const QString what = written.failedChapter.isEmpty()
                                 ? QStringLiteral("读取章节列表")
                                 : QStringLiteral("排版“%1”").arg(written.failedChapter);
        lines << PageDecor::FailureText(what, written.failure) << WrittenSoFar(written.written);
    } else if (written.cancelled) {
        lines << WrittenSoFar(written.written);
    } else if (written.written > 0) {
        lines << QStringLiteral("已排版并写入 %1 章，各章原来的内容保存在历史版本中。")
                     .arg(written.written);
    } else {
        lines << QStringLiteral("其他章节已经排好，没有写入。");
    }
    if (!chapterNote.isEmpty())
        lines << chapterNote;
    m_status->setText(lines.join(u'\n'));
    m_cancel->setText(QStringLiteral("关闭"));
    m_cancel->setEnabled(true);
    emit applyDone(complete);
}

void CTypesetDlg::SetInputsEnabled(bool enabled)
{
    for (QRadioButton* option : {m_chapter, m_novel, m_noBlank, m_oneBlank})
        option->setEnabled(enabled);
    m_apply->setEnabled(enabled);
}

void CTypesetDlg::reject()
{
    // The writing stops between chapters; the dialog stays to say how far it came.
    if (m_written && Working()) {
        m_work->Cancel();
        m_cancel->setEnabled(false);
        return;
    }
    m_work->Abandon();
    QDialog::reject();
}
