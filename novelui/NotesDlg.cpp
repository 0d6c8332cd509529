#include "novelui/NotesDlg.h"

#include "controls/SkinButton.h"
#include "novel/JournalKeeper.h"
#include "novel/ReadingMode.h"
#include "novel/WritingAid.h"
#include "novelui/ChapterEditor.h"
#include "novelui/PageDecor.h"
#include "novelui/PunctuationTyping.h"
#include "novelui/ReadingView.h"
#include "novelui/TextEdits.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>

CNotesDlg::CNotesDlg(CNovelStore& store, QWidget* owner, const QString& programFolder)
    : QWidget(owner, Qt::Window), m_store(store),
      m_save(new CSkinButton(QStringLiteral("保存修改"), this)), m_edit(new QPlainTextEdit(this))
{
    PageDecor::ApplyDialogLook(this);
    QFont font = this->font();
    font.setPointSize(9);
    setFont(font);
    // 316 by 283 dialog units of a 9-point font.
    resize(474, 460);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CPunctuationTyping::Attach(m_edit, CWritingAid::ForFolder(programFolder));
    CReadingView::Attach(m_edit, CReadingMode::ForFolder(programFolder));
    connect(m_save, &QAbstractButton::clicked, this, &CNotesDlg::SaveNotebook);
    m_journal = new CJournalKeeper(
        programFolder,
        [this]() -> std::optional<JournalEntry> {
            if (!IsModified())
                return std::nullopt;
            JournalEntry entry;
            entry.kind = JournalEntry::Kind::Notebook;
            entry.novelId = m_novelId;
            entry.notebook = m_which;
            entry.text = CChapterEditor::BoxText(m_edit);
            return entry;
        },
        this);
    connect(m_edit, &QPlainTextEdit::textChanged, m_journal, &CJournalKeeper::Schedule);
}

QString CNotesDlg::Title(Notebook which)
{
    switch (which) {
    case Notebook::Story:
        return QStringLiteral("故事概述");
    case Notebook::Role:
        return QStringLiteral("人物资料");
    case Notebook::Address:
        return QStringLiteral("地点资料");
    case Notebook::Gf:
        return QStringLiteral("功法资料");
    case Notebook::Time:
        return QStringLiteral("时间资料");
    case Notebook::Else:
        return QStringLiteral("其它资料");
    }
    return QString();
}

bool CNotesDlg::ShowNotebook(const QString& novelId, Notebook which, const QFont& font)
{
    if (IsModified()) {
        show();
        raise();
        // The same notebook with unsaved text: keep the text rather than read the file again.
        if (novelId == m_novelId && which == m_which) {
            m_edit->setFont(font);
            activateWindow();
            return true;
        }
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Scribora"), QStringLiteral("内容有修改,是否保存修改"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !SaveNotebook()))
            return false;
    }
    m_novelId = novelId;
    m_which = which;
    setWindowTitle(Title(which));
    QString text;
    const FileResult read = m_store.ReadNotebook(novelId, which, text);
    m_edit->setFont(font);
    m_edit->setPlainText(text);
    // Compared with what the box gives back, not with the file's text: the box turns a lone CR
    // into a line break, which is no edit of the writer's.
    m_loaded = CChapterEditor::BoxText(m_edit);
    // A notebook that could not be read must not be saved over with an empty text.
    m_edit->setReadOnly(!read);
    m_save->setEnabled(read.ok);
    m_initialised = true;
    LayoutControls();
    if (m_firstShow) {
        m_firstShow = false;
        if (QWidget* owner = parentWidget()) {
            const QRect frame = owner->frameGeometry();
            move(frame.center() - QPoint(width() / 2, height() / 2));
        }
    }
    show();
    raise();
    activateWindow();
    if (!read)
        QMessageBox::warning(this, QStringLiteral("Scribora"),
                             PageDecor::FailureText(QStringLiteral("读取资料"), read));
    return true;
}

void CNotesDlg::SelectSpan(TextEdits::Span span)
{
    TextEdits::SelectSpan(m_edit, span);
}

bool CNotesDlg::SaveNotebook()
{
    if (!m_initialised || m_edit->isReadOnly())
        return false;
    // The raw text, as the chapter box stores it: the plain-text form would turn no-break
    // spaces into blanks.
    const QString text = CChapterEditor::BoxText(m_edit);
    const FileResult written = m_store.WriteNotebook(m_novelId, m_which, text);
    if (!written) {
        QMessageBox::warning(this, QStringLiteral("Scribora"),
                             PageDecor::FailureText(QStringLiteral("保存资料"), written));
        return false;
    }
    m_loaded = text;
    m_journal->Clear();
    return true;
}

void CNotesDlg::RestoreUnsaved(const QString& text)
{
    if (!m_initialised || m_edit->isReadOnly())
        return;
    TextEdits::ReplaceWhole(m_edit, text);
    m_journal->WriteNow();
}

bool CNotesDlg::IsModified() const
{
    return m_initialised && !m_edit->isReadOnly() && CChapterEditor::BoxText(m_edit) != m_loaded;
}

void CNotesDlg::closeEvent(QCloseEvent* event)
{
    if (IsModified()) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Scribora"), QStringLiteral("内容有修改,是否保存修改"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // A save that failed keeps the window and its text.
        if (answer == QMessageBox::Yes && !SaveNotebook()) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::No) {
            m_loaded = CChapterEditor::BoxText(m_edit);
            m_journal->Clear();
        }
    }
    event->accept();
}

void CNotesDlg::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the window, and Enter outside the text does nothing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CNotesDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CNotesDlg::LayoutControls()
{
    if (!m_initialised)
        return;
    m_save->setGeometry(10, 5, 80, 22);
    m_edit->setGeometry(0, 30, width(), qMax(0, height() - 30));
}
