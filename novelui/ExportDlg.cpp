#include "novelui/ExportDlg.h"

#include "base/BackgroundWork.h"
#include "controls/WorkProgressBar.h"
#include "novel/EpubExport.h"
#include "novel/EpubSettings.h"
#include "novel/ExportTarget.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novelui/PageDecor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

CExportDlg::CExportDlg(const QString& programFolder, const QString& current,
                       const QHash<QString, QString>& unsaved, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_unsaved(unsaved), m_unsavedNovel(current),
      m_work(new CBackgroundWork(this)), m_novels(new QComboBox(this)),
      m_whole(new QCheckBox(QStringLiteral("全部章节"), this)), m_first(new QSpinBox(this)),
      m_last(new QSpinBox(this)), m_format(new QComboBox(this)), m_encoding(new QComboBox(this)),
      m_lineEnd(new QComboBox(this)), m_file(new QLineEdit(this)), m_author(new QLineEdit(this)),
      m_cover(new QLineEdit(this)), m_coverBrowse(new QPushButton(QStringLiteral("浏览…"), this))
{
    setWindowTitle(QStringLiteral("导出TXT"));
    CNovelIndex index(programFolder + QStringLiteral("xsdata/xs.ini"));
    index.LoadNovelIndex();
    for (int row = 0; row < index.Count(); ++row)
        m_novels->addItem(index.Record(row).Name(), index.Record(row).Id());
    if (const int row = m_novels->findData(current); row >= 0)
        m_novels->setCurrentIndex(row);
    m_whole->setChecked(true);
    m_format->addItem(QStringLiteral("TXT"));
    m_format->addItem(QStringLiteral("EPUB"));
    m_encoding->addItem(QStringLiteral("UTF-8"), int(TxtExport::Encoding::Utf8));
    m_encoding->addItem(QStringLiteral("GB18030"), int(TxtExport::Encoding::Gb18030));
    m_lineEnd->addItem(QStringLiteral("CR LF (Windows)"), int(TxtExport::LineEnd::CrLf));
    m_lineEnd->addItem(QStringLiteral("LF"), int(TxtExport::LineEnd::Lf));
    m_author->setText(EpubSettings::Read(programFolder).author);
    m_cover->setPlaceholderText(QStringLiteral("可选，JPEG 或 PNG 图片"));

    auto* range = new QHBoxLayout;
    range->addWidget(m_whole);
    range->addWidget(m_first, 1);
    range->addWidget(PageDecor::MakeStaticText(QStringLiteral("到"), this));
    range->addWidget(m_last, 1);
    auto* file = new QHBoxLayout;
    file->addWidget(m_file, 1);
    auto* browse = new QPushButton(QStringLiteral("浏览…"), this);
    file->addWidget(browse);
    auto* cover = new QHBoxLayout;
    cover->addWidget(m_cover, 1);
    cover->addWidget(m_coverBrowse);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("小说:"), m_novels);
    form->addRow(QStringLiteral("章节:"), range);
    form->addRow(QStringLiteral("格式:"), m_format);
    form->addRow(QStringLiteral("编码:"), m_encoding);
    form->addRow(QStringLiteral("换行:"), m_lineEnd);
    form->addRow(QStringLiteral("作者:"), m_author);
    form->addRow(QStringLiteral("封面:"), cover);
    form->addRow(QStringLiteral("文件:"), file);
    form->addRow(new CWorkProgressBar(m_work, this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("导出"));
    form->addRow(buttons);

    connect(m_whole, &QCheckBox::toggled, this, &CExportDlg::EnableDependentInputs);
    connect(m_format, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CExportDlg::OnFormatChosen);
    connect(m_coverBrowse, &QPushButton::clicked, this, &CExportDlg::BrowseCover);
    connect(m_novels, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CExportDlg::OnNovelChosen);
    connect(browse, &QPushButton::clicked, this, &CExportDlg::Browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CExportDlg::Export);
    connect(buttons, &QDialogButtonBox::rejected, this, &CExportDlg::reject);
    OnNovelChosen();
    EnableDependentInputs();
}

void CExportDlg::OnNovelChosen()
{
    QStringList items;
    CNovelStore(m_programFolder).ReadChapterList(m_novels->currentData().toString(), items);
    const int count = qMax(1, static_cast<int>(items.size()));
    m_first->setRange(1, count);
    m_last->setRange(1, count);
    m_first->setValue(1);
    m_last->setValue(count);
    if (m_file->text().isEmpty() || m_file->isModified() == false) {
        // A name may hold "/", which would make it a folder.
        const QString name = QString(m_novels->currentText()).replace(u'/', u'_');
        m_file->setText(QDir::homePath() + u'/' + name +
                        (Epub() ? QStringLiteral(".epub") : QStringLiteral(".txt")));
        m_file->setModified(false);
    }
}

void CExportDlg::OnFormatChosen()
{
    setWindowTitle(Title());
    // The file's extension follows the format; a name of the writer's own otherwise stays.
    const QString from = Epub() ? QStringLiteral(".txt") : QStringLiteral(".epub");
    QString path = m_file->text();
    if (path.endsWith(from, Qt::CaseInsensitive)) {
        path.chop(from.size());
        const bool modified = m_file->isModified();
        m_file->setText(path + (Epub() ? QStringLiteral(".epub") : QStringLiteral(".txt")));
        m_file->setModified(modified);
    }
    EnableDependentInputs();
}

bool CExportDlg::Epub() const
{
    return m_format->currentIndex() == 1;
}

QString CExportDlg::Title() const
{
    return Epub() ? QStringLiteral("导出EPUB") : QStringLiteral("导出TXT");
}

void CExportDlg::Browse()
{
    const QString path = QFileDialog::getSaveFileName(
        this, Title(), m_file->text(),
        Epub() ? QStringLiteral("EPUB 电子书 (*.epub)") : QStringLiteral("文本文件 (*.txt)"));
    if (!path.isEmpty()) {
        m_file->setText(path);
        m_file->setModified(true);
    }
}

void CExportDlg::BrowseCover()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择封面图片"), m_cover->text(),
                                     QStringLiteral("图片 (*.jpg *.jpeg *.png)"));
    if (!path.isEmpty())
        m_cover->setText(path);
}

bool CExportDlg::Export()
{
    if (Working())
        return false;
    const QString id = m_novels->currentData().toString();
    const QString path = m_file->text().trimmed();
    if (id.isEmpty() || path.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Scribora"),
                                 QStringLiteral("请选择要导出的小说和文件。"));
        return false;
    }
    ExportTarget::Kind kind = ExportTarget::Kind::NewFile;
    FileResult result = ExportTarget::Check(m_programFolder, path, kind);
    // A pipe would hold the window until something reads it; the command line writes to pipes.
    if (result && kind == ExportTarget::Kind::Stream)
        result = FileResult::Failure(path, QStringLiteral("不是普通文件，不导出到这里"));
    if (!result) {
        QMessageBox::warning(this, QStringLiteral("Scribora"),
                             PageDecor::FailureText(Title(), result));
        return false;
    }
    if (kind == ExportTarget::Kind::ExistingFile &&
        QMessageBox::question(this, QStringLiteral("Scribora"),
                              QStringLiteral("文件“%1”已经存在，要用导出的小说替换它吗？")
                                  .arg(QDir::toNativeSeparators(path)),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return false;
    TxtExport::Range range;
    if (!m_whole->isChecked())
        range = {m_first->value(), m_last->value()};
    const TxtExport::Options options{TxtExport::Encoding(m_encoding->currentData().toInt()),
                                     TxtExport::LineEnd(m_lineEnd->currentData().toInt())};
    const bool epub = Epub();
    const EpubExport::Options book{m_author->text(), m_cover->text().trimmed(), {}};
    if (epub) {
        // Remembered for the next book even when this one fails; losing it loses no work.
        const EpubSettings settings{EpubSettings::CleanAuthor(m_author->text())};
        if (settings.author != EpubSettings::Read(m_programFolder).author)
            settings.Write(m_programFolder);
    }
    auto written = std::make_shared<FileResult>();
    SetInputsEnabled(false);
    m_work->Start(
        [written, range, options, epub, book, kind, path, id, folder = m_programFolder,
         unsaved = id == m_unsavedNovel ? m_unsaved
                                        : QHash<QString, QString>()](CWorkProgress& progress) {
            QByteArray bytes;
            const CNovelStore store(folder);
            *written =
                epub ? EpubExport::ExportNovel(store, id, range, book, bytes, unsaved, &progress)
                     : TxtExport::ExportNovel(store, id, range, options, bytes, unsaved, &progress);
            // The file is written in one atomic step, after the last chance to cancel.
            if (*written && !progress.Cancelled())
                *written = ExportTarget::Write(path, kind, bytes);
        },
        [this, written] {
            SetInputsEnabled(true);
            // A file written before a cancel was seen is whole, and done.
            if (*written) {
                emit exportDone(true);
                accept();
                return;
            }
            if (!m_work->Progress().Cancelled())
                QMessageBox::warning(this, QStringLiteral("Scribora"),
                                     PageDecor::FailureText(Title(), *written));
            emit exportDone(false);
        });
    return true;
}

bool CExportDlg::Working() const
{
    return m_work->IsRunning();
}

void CExportDlg::SetInputsEnabled(bool enabled)
{
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<QDialogButtonBox*>(child)) {
            button->button(QDialogButtonBox::Ok)->setEnabled(enabled);
            continue;
        }
        if (child->parentWidget() == this && !qobject_cast<CWorkProgressBar*>(child))
            child->setEnabled(enabled);
    }
    if (enabled)
        EnableDependentInputs();
}

void CExportDlg::EnableDependentInputs()
{
    if (!m_novels->isEnabled())
        return;
    m_first->setEnabled(!m_whole->isChecked());
    m_last->setEnabled(!m_whole->isChecked());
    const bool epub = Epub();
    m_encoding->setEnabled(!epub);
    m_lineEnd->setEnabled(!epub);
    m_author->setEnabled(epub);
    m_cover->setEnabled(epub);
    m_coverBrowse->setEnabled(epub);
}

void CExportDlg::reject()
{
    // 取消 (or Esc) during an export stops it before its file is written; the dialog stays.
    if (Working()) {
        m_work->Cancel();
        return;
    }
    QDialog::reject();
}
