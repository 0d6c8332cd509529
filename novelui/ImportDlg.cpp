#include "novelui/ImportDlg.h"

#include "base/BackgroundWork.h"
#include "controls/WorkProgressBar.h"
#include "novel/NovelIndex.h"
#include "novel/NovelNames.h"
#include "novel/NovelStore.h"
#include "novel/WordCount.h"
#include "novelui/PageDecor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <memory>

CImportDlg::CImportDlg(const QString& programFolder, CNovelIndex& index, const QString& path,
                       const QByteArray& bytes, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_index(index), m_bytes(bytes),
      m_work(new CBackgroundWork(this)), m_encoding(new QComboBox(this)),
      m_fileName(TxtImport::NovelNameFor(path)), m_name(new QLineEdit(m_fileName, this)),
      m_preview(new QListWidget(this)), m_summary(new QLabel(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(QStringLiteral("导入TXT小说"));
    resize(520, 480);
    for (const auto encoding :
         {TxtImport::Encoding::Utf8, TxtImport::Encoding::Utf8Bom, TxtImport::Encoding::Gb18030,
          TxtImport::Encoding::Utf16Le, TxtImport::Encoding::Utf16Be})
        m_encoding->addItem(TxtImport::EncodingName(encoding).toUpper(), int(encoding));
    // Chosen once the worker has looked at the bytes.
    m_encoding->setEnabled(false);
    m_name->setMaxLength(int(NovelNames::kMaxLength));
    m_summary->setWordWrap(true);
    // The preview lists names only; a long novel has thousands of chapters.
    m_preview->setUniformItemSizes(true);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("文件:"), new QLabel(path, this));
    form->addRow(QStringLiteral("编码:"), m_encoding);
    form->addRow(QStringLiteral("小说名称:"), m_name);
    form->addRow(m_summary);
    form->addRow(m_preview);
    form->addRow(new CWorkProgressBar(m_work, this));
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("导入"));
    form->addRow(m_buttons);
    connect(m_encoding, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { Split(false); });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CImportDlg::Import);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CImportDlg::reject);
    Split(true);
}

CImportDlg::~CImportDlg()
{
    // The import may have finished its files while the dialog went; without a row they go.
    m_work->Abandon();
    if (m_importing)
        DropWritten();
}

void CImportDlg::DropWritten()
{
    if (m_written && m_written->file && !m_written->id.isEmpty()) {
        CNovelStore(m_programFolder).DeleteNovelFolder(m_written->id);
        m_written->file =
            FileResult::Failure(QString(), QStringLiteral("导入已取消，小说库未改动。"));
    }
}

bool CImportDlg::Working() const
{
    return m_work->IsRunning();
}

void CImportDlg::Split(bool detect)
{
    struct Preview {
        TxtImport::Encoding encoding;
        bool decoded = false;
        QList<TxtImport::Chapter> chapters;
        QStringList rows;
        QString summary;
        QString title;
    };
    auto preview = std::make_shared<Preview>();
    preview->encoding = TxtImport::Encoding(m_encoding->currentData().toInt());
    m_decoded = false;
    m_chapters.clear();
    m_preview->clear();
    m_summary->setText(QStringLiteral("正在读取文件…"));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_work->Start(
        [preview, detect, bytes = m_bytes](CWorkProgress& progress) {
            if (detect)
                preview->encoding = TxtImport::DetectEncoding(bytes);
            const TxtImport::Encoding encoding = preview->encoding;
            QString text;
            TxtImport::DecodeErrors errors;
            preview->decoded = TxtImport::Decode(bytes, encoding, text, &errors);
            if (preview->decoded)
                preview->title = TxtImport::TitleIn(text);
            if (preview->decoded && !progress.Cancelled())
                preview->chapters = TxtImport::SplitChapters(text);
            preview->rows.reserve(preview->chapters.size());
            for (const auto& chapter : preview->chapters) {
                // A dialog closed meanwhile waits for nothing.
                if (progress.Cancelled())
                    return;
                preview->rows << QStringLiteral("%1  (%2 字)")
                                     .arg(chapter.name)
                                     .arg(
                                         WordCount::Count(chapter.text, WordCount::Rule::NonBlank));
            }
            preview->summary = preview->decoded
                                   ? QStringLiteral("找到 %1 章:").arg(preview->chapters.size())
                                   : QStringLiteral("文件不是这种编码的文本，请换一种编码。");
            if (const QString bad = TxtImport::DescribeErrors(errors, encoding); !bad.isEmpty())
                preview->summary = bad + u'\n' + preview->summary;
        },
        [this, preview, detect] {
            if (detect) {
                const int row = m_encoding->findData(int(preview->encoding));
                m_encoding->setItemText(row,
                                        m_encoding->itemText(row) + QStringLiteral("（自动识别）"));
                const QSignalBlocker quiet(m_encoding);
                m_encoding->setCurrentIndex(row);
                m_encoding->setEnabled(true);
            }
            m_chapters = std::move(preview->chapters);
            // The book's own title, unless the writer has typed a name of their own.
            if (!m_name->isModified())
                m_name->setText(preview->title.isEmpty() ? m_fileName : preview->title);
            ShowPreview(preview->decoded, preview->summary, preview->rows);
        });
}

void CImportDlg::ShowPreview(bool decoded, const QString& summary, const QStringList& rows)
{
    m_decoded = decoded;
    m_preview->addItems(rows);
    m_summary->setText(summary);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
}

bool CImportDlg::Import()
{
    if (Working())
        return false;
    if (!m_decoded) {
        QMessageBox::information(this, QStringLiteral("Scribora"),
                                 QStringLiteral("文件不是这种编码的文本，请换一种编码。"));
        return false;
    }
    // The worker writes the files; the row goes into the index here, where the list shows it.
    QSet<QString> taken;
    for (int row = 0; row < m_index.Count(); ++row)
        taken.insert(m_index.Record(row).Id());
    auto written = m_written = std::make_shared<TxtImport::Result>();
    const QDateTime now = QDateTime::currentDateTime();
    m_importing = true;
    SetInputsEnabled(false);
    m_summary->setText(QStringLiteral("正在导入…"));
    m_work->Start(
        [written, taken, now, folder = m_programFolder, name = m_name->text(),
         chapters = m_chapters](CWorkProgress& progress) {
            CNovelStore store(folder);
            *written = TxtImport::WriteNovel(
                store, [&taken](const QString& id) { return taken.contains(id); }, name, chapters,
                now, &progress);
        },
        [this, written, now] {
            const bool cancelled = m_work->Progress().Cancelled();
            if (cancelled)
                DropWritten();
            CNovelStore store(m_programFolder);
            FinishImport(cancelled ? *written
                                   : TxtImport::AddNovelRow(store, m_index, *written, now),
                         cancelled);
        });
    return true;
}

void CImportDlg::FinishImport(const TxtImport::Result& result, bool cancelled)
{
    m_importing = false;
    m_result = result;
    SetInputsEnabled(true);
    if (m_result.file) {
        emit importDone(true);
        accept();
        return;
    }
    m_summary->setText(cancelled ? QStringLiteral("导入已取消，小说库未改动。")
                                 : QStringLiteral("导入失败，小说库未改动。"));
    if (!cancelled)
        QMessageBox::warning(this, QStringLiteral("Scribora"),
                             PageDecor::FailureText(QStringLiteral("导入TXT小说"), m_result.file));
    emit importDone(false);
}

void CImportDlg::SetInputsEnabled(bool enabled)
{
    m_encoding->setEnabled(enabled);
    m_name->setEnabled(enabled);
    m_preview->setEnabled(enabled);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(enabled);
}

void CImportDlg::reject()
{
    // 取消 (or Esc) during an import stops the import, whose own cleanup leaves nothing; the
    // dialog stays so that the writer sees it did.
    if (m_importing) {
        m_work->Cancel();
        return;
    }
    m_work->Abandon();
    QDialog::reject();
}
