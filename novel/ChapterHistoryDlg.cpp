#include "novel/ChapterHistoryDlg.h"

#include "novel/PageDecor.h"
#include "novel/TextDiff.h"
#include "novel/TextEdits.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

CChapterHistoryDlg::CChapterHistoryDlg(const CChapterHistory& history, const QString& novelId,
                                       const QString& chapterId, const QString& chapterName,
                                       QPlainTextEdit* box, QWidget* parent)
    : QDialog(parent), m_history(history), m_box(box), m_list(new QListWidget(this)),
      m_differences(new QTextEdit(this)), m_note(new QLabel(this)),
      m_restore(new QPushButton(QStringLiteral("恢复此版本"), this))
{
    setWindowTitle(QStringLiteral("历史版本 - %1").arg(chapterName));
    resize(860, 560);
    m_differences->setReadOnly(true);
    m_differences->setLineWrapMode(QTextEdit::WidgetWidth);
    m_note->setWordWrap(true);
    m_note->setText(
        QStringLiteral("与编辑器中的当前文本相比：红色的行只在此版本中，绿色的行只在当前"
                       "文本中。恢复后可以撤销，保存后才写入小说。"));
    m_list->setMaximumWidth(260);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_restore, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (Restore(m_list->currentRow()))
            accept();
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &CChapterHistoryDlg::ShowDifferences);

    auto* columns = new QHBoxLayout;
    columns->addWidget(m_list);
    columns->addWidget(m_differences, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);

    m_versions = m_history.Versions(novelId, chapterId);
    for (const HistoryVersion& version : m_versions) {
        QString text;
        m_history.ReadVersion(version, text);
        m_list->addItem(VersionLabel(version, CChapterHistory::CountCharacters(text)));
    }
    if (m_versions.isEmpty()) {
        m_list->addItem(QStringLiteral("本章还没有历史版本"));
        m_list->item(0)->setFlags(Qt::NoItemFlags);
        m_restore->setEnabled(false);
    } else {
        m_list->setCurrentRow(0);
    }
}

QString CChapterHistoryDlg::VersionLabel(const HistoryVersion& version, int characters)
{
    return QStringLiteral("%1    %2 字")
        .arg(version.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .arg(characters);
}

QString CChapterHistoryDlg::DifferencesHtml(const QString& version, const QString& current)
{
    QString html;
    for (const TextDiff::Line& line : TextDiff::Lines(version, current)) {
        const QString text = line.text.toHtmlEscaped();
        switch (line.op) {
        case TextDiff::Op::Same:
            html += QStringLiteral("<div>&nbsp;&nbsp;%1</div>").arg(text);
            break;
        case TextDiff::Op::Removed:
            html += QStringLiteral("<div style=\"background-color:#ffd8d8\">－%1</div>").arg(text);
            break;
        case TextDiff::Op::Added:
            html += QStringLiteral("<div style=\"background-color:#d8f5d8\">＋%1</div>").arg(text);
            break;
        }
    }
    return html;
}

bool CChapterHistoryDlg::ReadVersion(int row, QString& text)
{
    if (row < 0 || row >= m_versions.size())
        return false;
    const FileResult read = m_history.ReadVersion(m_versions[row], text);
    if (!read || read.missing) {
        QMessageBox::warning(
            this, QStringLiteral("Scribora"),
            PageDecor::FailureText(
                QStringLiteral("读取历史版本"),
                read.missing ? FileResult::Failure(read.path, QStringLiteral("文件已不存在"))
                             : read));
        return false;
    }
    return true;
}

void CChapterHistoryDlg::ShowDifferences(int row)
{
    QString text;
    if (row < 0 || row >= m_versions.size() || !m_history.ReadVersion(m_versions[row], text)) {
        m_differences->clear();
        return;
    }
    m_differences->setHtml(DifferencesHtml(text, m_box->toPlainText()));
}

bool CChapterHistoryDlg::Restore(int row)
{
    QString text;
    if (!ReadVersion(row, text))
        return false;
    TextEdits::ReplaceWhole(m_box, text);
    return true;
}
