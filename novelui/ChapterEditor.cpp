#include "novelui/ChapterEditor.h"

#include "base/TextLines.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIds.h"
#include "novel/NovelNames.h"
#include "novel/NovelStore.h"
#include "novelui/ChapterListBox.h"
#include "novelui/ChapterStatusLine.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

QString CChapterEditor::BoxText(const QPlainTextEdit* box)
{
    // The raw text keeps no-break spaces, which the plain-text form turns into blanks; only the
    // paragraph and line separators of the box become line ends.
    QString text = box->document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

CChapterEditor::CChapterEditor(CNovelStore& store, const Boxes& boxes, QObject* parent)
    : QObject(parent), m_store(store), m_boxes(boxes)
{
    connect(m_boxes.list, &CChapterListBox::selectionChangedByUser, this,
            &CChapterEditor::OnUserSelection);
    connect(m_boxes.name, &QLineEdit::textChanged, this, &CChapterEditor::OnNameEdited);
    connect(m_boxes.text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        m_textChanged = true;
        emit textEdited();
    });
    EnableBoxes();
}

FileResult CChapterEditor::LoadChapters()
{
    QStringList items;
    const FileResult read = m_store.ReadChapterList(m_novelId, items);
    if (!Report(QStringLiteral("读取章节列表"), read))
        return read;
    m_boxes.list->SetItems(items);
    if (!items.isEmpty()) {
        m_boxes.list->Select(0);
        ChangeChapter();
    }
    EnableBoxes();
    return read;
}

FileResult CChapterEditor::AddFirstChapter(const QDateTime& now)
{
    m_currentId = NovelIds::MakeFirstChapterId(now, m_boxes.list->Count());
    m_currentName = NewNovelTexts::ChapterName(1);
    const QString text = NewNovelTexts::ChapterText();
    m_boxes.list->Append(ChapterItem::Make(m_currentName, m_currentId));
    ShowCurrent(text);
    m_boxes.list->Select(0);
    FileResult result = m_store.WriteChapterFile(m_novelId, m_currentId, m_currentName, text);
    if (result)
        result = WriteChapterList();
    return result;
}

void CChapterEditor::AddChapter(const QDateTime& now)
{
    if (!StoreTextBox())
        return;
    const int count = m_boxes.list->Count();
    m_currentId = NovelIds::MakeChapterId(
        now, count, [this](const QString& id) { return m_store.ChapterExists(m_novelId, id); });
    m_currentName = NewNovelTexts::ChapterName(count + 1);
    const QString text = NewNovelTexts::ChapterText();
    m_boxes.list->Select(-1);
    m_boxes.list->Append(ChapterItem::Make(m_currentName, m_currentId));
    ShowCurrent(text);
    m_boxes.list->Select(count);
    if (Report(QStringLiteral("保存章节"),
               m_store.WriteChapterFile(m_novelId, m_currentId, m_currentName, text)))
        Report(QStringLiteral("保存章节列表"), WriteChapterList());
}

void CChapterEditor::DeleteChapter()
{
    const int row = m_boxes.list->Selected();
    if (row < 0)
        return;
    const QString id = ChapterItem::Id(m_boxes.list->Item(row));
    // A chapter whose file stays must keep its place in the list, or it could not be reached.
    if (!Report(QStringLiteral("删除章节"), m_store.DeleteChapterFile(m_novelId, id)))
        return;
    m_boxes.list->Remove(row);
    m_currentId.clear();
    m_currentName.clear();
    if (m_boxes.list->Count() > 0) {
        m_boxes.list->Select(row > 0 ? row - 1 : 0);
        ChangeChapter();
    }
    EnableBoxes();
    Report(QStringLiteral("保存章节列表"), WriteChapterList());
}

void CChapterEditor::MoveChapterUp()
{
    const int row = m_boxes.list->Selected();
    if (row < 0)
        return;
    if (row == 0) {
        emit message(QStringLiteral("己到第一行"));
        return;
    }
    const QString item = m_boxes.list->Item(row);
    m_boxes.list->Remove(row);
    m_boxes.list->Insert(row - 1, item);
    m_boxes.list->Select(row - 1);
    Report(QStringLiteral("保存章节列表"), WriteChapterList());
}

void CChapterEditor::MoveChapterDown()
{
    const int row = m_boxes.list->Selected();
    if (row < 0)
        return;
    if (row >= m_boxes.list->Count() - 1) {
        emit message(QStringLiteral("己到最后一行"));
        return;
    }
    const QString item = m_boxes.list->Item(row);
    m_boxes.list->Remove(row);
    m_boxes.list->Insert(row + 1, item);
    m_boxes.list->Select(row + 1);
    Report(QStringLiteral("保存章节列表"), WriteChapterList());
}

bool CChapterEditor::ChangeChapter()
{
    if (!StoreTextBox())
        return false;
    const int row = m_boxes.list->Selected();
    if (row < 0)
        return true;
    const QString item = m_boxes.list->Item(row);
    const QString id = ChapterItem::Id(item);
    QString text;
    const FileResult read = m_store.ReadChapterText(m_novelId, id, text);
    if (!Report(QStringLiteral("读取章节"), read)) {
        // Nothing typed over a chapter that could not be read may be written over it.
        m_currentId.clear();
        text.clear();
    } else {
        m_currentId = id;
    }
    m_currentName = ChapterItem::Name(item);
    ShowCurrent(text);
    return true;
}

bool CChapterEditor::ShowChapter(const QString& chapterId)
{
    if (chapterId.isEmpty())
        return false;
    if (chapterId == m_currentId)
        return true;
    for (int row = 0; row < m_boxes.list->Count(); ++row) {
        if (ChapterItem::Id(m_boxes.list->Item(row)) != chapterId)
            continue;
        const int before = m_boxes.list->Selected();
        m_boxes.list->Select(row);
        if (!ChangeChapter()) {
            m_boxes.list->Select(before);
            return false;
        }
        return m_currentId == chapterId;
    }
    return false;
}

FileResult CChapterEditor::SaveCurrentChapter()
{
    if (m_currentId.isEmpty())
        return FileResult::Success();
    const QString box = BoxText(m_boxes.text);
    const FileResult written = m_store.WriteChapterFile(m_novelId, m_currentId, m_currentName, box);
    if (written)
        m_textChanged = false;
    return written;
}

FileResult CChapterEditor::ChapterText(const QString& chapterId, QString& text) const
{
    if (!chapterId.isEmpty() && chapterId == m_currentId) {
        text = BoxText(m_boxes.text);
        return FileResult::Success();
    }
    return m_store.ReadChapterText(m_novelId, chapterId, text);
}

bool CChapterEditor::ShowRewritten(int row, const QStringList& rewritten)
{
    if (rewritten.contains(m_currentId))
        m_textChanged = false;
    m_boxes.list->Select(row);
    const bool shown = ChangeChapter();
    emit chaptersRewritten(rewritten);
    return shown;
}

FileResult CChapterEditor::WriteChapterList()
{
    return m_store.WriteChapterList(m_novelId, m_boxes.list->Items());
}

bool CChapterEditor::StoreTextBox()
{
    // A chapter the writer did not touch since it was shown or stored is not written again
    // (the box may hold its text differently, a lone CR as a line end).
    if (m_currentId.isEmpty() || !m_textChanged)
        return true;
    if (!Report(
            QStringLiteral("保存章节"),
            m_store.WriteChapterFile(m_novelId, m_currentId, m_currentName, BoxText(m_boxes.text))))
        return false;
    m_textChanged = false;
    return true;
}

void CChapterEditor::ShowCurrent(const QString& text)
{
    m_showing = true;
    m_boxes.name->setText(m_currentName);
    // The box is the one copy of the chapter's text that the page keeps.
    m_boxes.text->setPlainText(text);
    m_textChanged = false;
    m_showing = false;
    EnableBoxes();
    m_boxes.status->UpdateStatusLine();
}

void CChapterEditor::OnNameEdited()
{
    if (m_showing)
        return;
    const int row = m_boxes.list->Selected();
    if (row < 0)
        return;
    const QString name = NovelNames::Normalized(m_boxes.name->text());
    // The list file cannot hold an empty name: the previous one stays until a real one is typed.
    if (name.isEmpty())
        return;
    const QString item = m_boxes.list->Item(row);
    if (name == ChapterItem::Name(item))
        return;
    m_currentName = name;
    m_boxes.list->Replace(row, ChapterItem::Make(name, ChapterItem::Id(item)));
    m_boxes.list->Select(row);
    emit edited();
}

void CChapterEditor::OnUserSelection(int row)
{
    Q_UNUSED(row);
    if (ChangeChapter())
        return;
    // The text could not be stored: stay on its chapter so it is not lost.
    for (int i = 0; i < m_boxes.list->Count(); ++i) {
        if (ChapterItem::Id(m_boxes.list->Item(i)) == m_currentId) {
            m_boxes.list->Select(i);
            return;
        }
    }
}

void CChapterEditor::EnableBoxes()
{
    const bool current = !m_currentId.isEmpty();
    m_boxes.name->setEnabled(current);
    m_boxes.text->setEnabled(current);
}

bool CChapterEditor::Report(const QString& what, const FileResult& result)
{
    if (!result)
        emit failed(what, result);
    return result.ok;
}
