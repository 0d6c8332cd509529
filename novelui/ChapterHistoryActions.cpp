#include "novelui/ChapterHistoryActions.h"

#include "base/TextCodec.h"
#include "novel/ChapterFile.h"
#include "novel/ChapterHistory.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIds.h"
#include "novel/NovelStore.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterHistoryDlg.h"
#include "novelui/ChapterListBox.h"

#include <QMenu>
#include <QPlainTextEdit>

CChapterHistoryActions::CChapterHistoryActions(CNovelStore& store, const Page& page,
                                               QObject* parent)
    : QObject(parent), m_store(store), m_page(page)
{
    m_page.list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_page.list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("历史版本..."), this, &CChapterHistoryActions::ShowDialog);
        emit menuOpening(&menu);
        menu.exec(m_page.list->viewport()->mapToGlobal(at));
    });
}

QStringList CChapterHistoryActions::ListedIds() const
{
    QStringList ids;
    for (const QString& item : m_page.list->Items())
        ids.append(ChapterItem::Id(item));
    return ids;
}

FileResult CChapterHistoryActions::KeepAsDeleted(int row, const QString& text)
{
    CChapterHistory* history = m_store.History();
    const QStringList ids = ListedIds();
    if (!history || row < 0 || row >= ids.size())
        return FileResult::Success();
    DeletedChapter chapter;
    chapter.chapterId = ids[row];
    chapter.name = ChapterItem::Name(m_page.list->Item(row));
    chapter.row = row;
    if (row > 0)
        chapter.previousId = ids[row - 1];
    if (row + 1 < ids.size())
        chapter.nextId = ids[row + 1];
    const QByteArray bytes = TextCodec::Encode(ChapterFile::Compose(chapter.name, text));
    return history->KeepDeleted(m_page.novelId(), chapter, bytes);
}

void CChapterHistoryActions::ForgetDeleted(const QString& chapterId)
{
    if (CChapterHistory* history = m_store.History())
        history->ForgetDeleted(m_page.novelId(), chapterId);
}

void CChapterHistoryActions::DeleteChapter()
{
    const int row = m_page.list->Selected();
    if (!m_store.History() || row < 0) {
        m_page.chapters->DeleteChapter();
        return;
    }
    const QString chapterId = ChapterItem::Id(m_page.list->Item(row));
    // The text the writer saw last: the editor's, typed but unsaved lines included.
    QString text;
    const bool readable = m_page.chapters->ChapterText(chapterId, text).ok;
    // A chapter that cannot be read was never shown: there is no text of it to keep.
    if (readable) {
        if (const FileResult kept = KeepAsDeleted(row, text); !kept) {
            emit failed(QStringLiteral("删除章节"),
                        FileResult::Failure(kept.path,
                                            QStringLiteral("无法在历史版本中保留本章的文本（%1），"
                                                           "为免丢失，章节未删除")
                                                .arg(kept.message)));
            return;
        }
    }
    m_page.chapters->DeleteChapter();
    // A chapter whose file could not be deleted keeps its place and is not offered as deleted.
    if (readable && ListedIds().contains(chapterId))
        ForgetDeleted(chapterId);
}

void CChapterHistoryActions::ShowDialog()
{
    CChapterHistory* history = m_store.History();
    const QString novelId = m_page.novelId();
    if (!history || novelId.isEmpty())
        return;
    CChapterHistoryDlg dialog(*history, novelId, m_page.chapters->CurrentId(),
                              m_page.chapters->CurrentName(), m_page.text,
                              m_page.countRule ? m_page.countRule() : WordCount::Rule::NonBlank,
                              m_page.dialogParent());
    dialog.ShowDeletedChapters(
        ListedIds(), [this](const DeletedChapter& chapter) { return RestoreDeleted(chapter); });
    dialog.exec();
}

bool CChapterHistoryActions::RestoreDeleted(const DeletedChapter& chapter)
{
    CChapterHistory* history = m_store.History();
    const QString novelId = m_page.novelId();
    if (!history || novelId.isEmpty())
        return false;
    QString text;
    const FileResult read = history->ReadVersion(chapter.version, text);
    if (!read || read.missing) {
        emit failed(QStringLiteral("恢复章节"),
                    read.missing ? FileResult::Failure(read.path, QStringLiteral("文件已不存在"))
                                 : read);
        return false;
    }
    const QStringList ids = ListedIds();
    const auto taken = [&](const QString& id) {
        return ids.contains(id) || m_store.ChapterExists(novelId, id);
    };
    // Under its own id, so its versions stay its own, unless another chapter has that id now.
    QString id = chapter.chapterId;
    if (taken(id))
        id = NovelIds::MakeChapterId(QDateTime::currentDateTime(), int(ids.size()), taken);
    if (id.isEmpty()) {
        emit failed(QStringLiteral("恢复章节"),
                    FileResult::Failure(QString(), QStringLiteral("找不到可用的章节标记")));
        return false;
    }
    if (const FileResult written = m_store.WriteChapterFile(novelId, id, chapter.name, text);
        !written) {
        emit failed(QStringLiteral("恢复章节"), written);
        return false;
    }
    m_page.list->Insert(CChapterHistory::PlaceOf(chapter, ids),
                        ChapterItem::Make(chapter.name, id));
    if (const FileResult listed = m_page.chapters->WriteChapterList(); !listed)
        emit failed(QStringLiteral("保存章节列表"), listed);
    history->ForgetDeleted(novelId, chapter.chapterId);
    m_page.chapters->ShowChapter(id);
    return true;
}
