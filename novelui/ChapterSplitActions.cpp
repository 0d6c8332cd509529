#include "novelui/ChapterSplitActions.h"

#include "novel/ChapterItem.h"
#include "novel/ChapterSplit.h"
#include "novel/NovelIds.h"
#include "novel/NovelStore.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterHistoryActions.h"
#include "novelui/ChapterListBox.h"

#include <QMenu>
#include <QPlainTextEdit>

namespace
{

const QString kSplit = QStringLiteral("拆分章节");
const QString kMerge = QStringLiteral("合并章节");

// A failure whose earlier writes were taken back, or could not be.
FileResult Undone(const FileResult& failure, bool undone)
{
    return FileResult::Failure(failure.path,
                               failure.message + (undone ? QStringLiteral("；文件已恢复原样")
                                                         : QStringLiteral("；文字没有丢失，但有"
                                                                          "部分文字出现在两章中")));
}

} // namespace

CChapterSplitActions::CChapterSplitActions(CNovelStore& store, const Page& page, QObject* parent)
    : QObject(parent), m_store(store), m_page(page)
{
}

void CChapterSplitActions::AddActions(QMenu* menu)
{
    menu->addSeparator();
    QAction* split =
        menu->addAction(QStringLiteral("拆分本章（在光标处）"), this, [this] { SplitAtCaret(); });
    split->setEnabled(!m_page.chapters->CurrentId().isEmpty() && m_page.text->isEnabled());
    QAction* merge =
        menu->addAction(QStringLiteral("与下一章合并"), this, &CChapterSplitActions::MergeWithNext);
    const int row = m_page.list->Selected();
    merge->setEnabled(row >= 0 && row + 1 < m_page.list->Count());
}

QStringList CChapterSplitActions::ListedIds() const
{
    QStringList ids;
    for (const QString& item : m_page.list->Items())
        ids.append(ChapterItem::Id(item));
    return ids;
}

bool CChapterSplitActions::Report(const QString& what, const FileResult& result)
{
    if (!result)
        emit failed(what, result);
    return result.ok;
}

bool CChapterSplitActions::SplitAtCaret(const QDateTime& now)
{
    const QString id = m_page.chapters->CurrentId();
    const QStringList ids = ListedIds();
    const int row = int(ids.indexOf(id));
    if (id.isEmpty() || row < 0)
        return false;
    const QString novelId = m_page.novelId();
    const ChapterSplit::Parts parts = ChapterSplit::Split(CChapterEditor::BoxText(m_page.text),
                                                          m_page.text->textCursor().position());
    const QString newId = NovelIds::MakeChapterId(now, int(ids.size()), [&](const QString& taken) {
        return ids.contains(taken) || m_store.ChapterExists(novelId, taken);
    });
    if (newId.isEmpty())
        return Report(kSplit,
                      FileResult::Failure(QString(), QStringLiteral("找不到可用的章节标记")));

    if (!Report(kSplit, m_store.WriteChapterFile(novelId, newId, parts.newName, parts.after)))
        return false;
    m_page.list->Insert(row + 1, ChapterItem::Make(parts.newName, newId));
    if (const FileResult listed = m_page.chapters->WriteChapterList(); !listed) {
        m_page.list->Remove(row + 1);
        return Report(kSplit, Undone(listed, m_store.DeleteChapterFile(novelId, newId).ok));
    }
    const QString name = ChapterItem::Name(m_page.list->Item(row));
    if (const FileResult shortened = m_store.WriteChapterFile(novelId, id, name, parts.before);
        !shortened) {
        // The chapter still holds the whole text: the new one goes again.
        m_page.list->Remove(row + 1);
        const bool undone =
            m_page.chapters->WriteChapterList().ok && m_store.DeleteChapterFile(novelId, newId).ok;
        if (!undone)
            m_page.list->Insert(row + 1, ChapterItem::Make(parts.newName, newId));
        return Report(kSplit, Undone(shortened, undone));
    }
    // The caret's text goes on in the new chapter.
    m_page.chapters->ShowRewritten(row + 1, {id, newId});
    return true;
}

bool CChapterSplitActions::MergeWithNext()
{
    const QStringList ids = ListedIds();
    const int row = m_page.list->Selected();
    if (row < 0)
        return false;
    if (row + 1 >= ids.size()) {
        emit message(QStringLiteral("这是最后一章，没有下一章可以合并"));
        return false;
    }
    const QString novelId = m_page.novelId();
    const QString id = ids[row];
    const QString nextId = ids[row + 1];
    const QString current = m_page.chapters->CurrentId();
    // A third chapter's typing is stored before the editor moves to the merged chapter.
    if (current != id && current != nextId && !m_page.chapters->StoreTextBox())
        return false;
    QString stored;
    QString text;
    QString next;
    if (!Report(kMerge, m_store.ReadChapterText(novelId, id, stored)) ||
        !Report(kMerge, m_page.chapters->ChapterText(id, text)) ||
        !Report(kMerge, m_page.chapters->ChapterText(nextId, next)))
        return false;

    if (const FileResult kept = m_page.history->KeepAsDeleted(row + 1, next); !kept)
        return Report(
            kMerge,
            FileResult::Failure(kept.path, QStringLiteral("无法在历史版本中保留下一章的文本（%1），"
                                                          "为免丢失，章节未合并")
                                               .arg(kept.message)));
    const QString name = ChapterItem::Name(m_page.list->Item(row));
    const QString nextItem = m_page.list->Item(row + 1);
    if (const FileResult merged =
            m_store.WriteChapterFile(novelId, id, name, ChapterSplit::Merged(text, next));
        !merged) {
        m_page.history->ForgetDeleted(nextId);
        return Report(kMerge, merged);
    }
    m_page.list->Remove(row + 1);
    if (const FileResult listed = m_page.chapters->WriteChapterList(); !listed) {
        m_page.list->Insert(row + 1, nextItem);
        m_page.list->Select(row);
        m_page.history->ForgetDeleted(nextId);
        // The editor still holds the chapter's unsaved text, if any, to be saved as usual.
        return Report(kMerge,
                      Undone(listed, m_store.WriteChapterFile(novelId, id, name, stored).ok));
    }
    // Its text is in the merged chapter and in the history: a file left behind loses nothing.
    Report(kMerge, m_store.DeleteChapterFile(novelId, nextId));
    m_page.chapters->ShowRewritten(row, {id, nextId});
    return true;
}
