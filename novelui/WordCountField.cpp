#include "novelui/WordCountField.h"

#include "base/BackgroundWork.h"
#include "novel/ChapterItem.h"
#include "novel/ChapterTargets.h"
#include "novel/GoalTracker.h"
#include "novel/NovelStore.h"
#include "novel/SessionRecorder.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterListBox.h"
#include "novelui/ChapterStatusLine.h"

#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <memory>

CWordCountField::CWordCountField(const QString& programFolder, CNovelStore& store,
                                 CChapterListBox* list, QPlainTextEdit* text,
                                 CChapterStatusLine* status, CGoalTracker* tracker, QWidget* parent)
    : QLabel(parent), m_programFolder(programFolder), m_store(store), m_list(list), m_text(text),
      m_status(status), m_tracker(tracker), m_work(new CBackgroundWork(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pause.setSingleShot(true);
    m_pause.setInterval(300);
    connect(&m_pause, &QTimer::timeout, this, &CWordCountField::UpdateNow);
    // The other chapters are read once the events waiting (the chapter's first paint among
    // them) are done: a worker reading beside that paint would slow it.
    m_countStart.setSingleShot(true);
    m_countStart.setInterval(0);
    connect(&m_countStart, &QTimer::timeout, this, &CWordCountField::StartNovelCount);
    connect(m_text, &QPlainTextEdit::textChanged, this, &CWordCountField::ScheduleUpdate);
    // Connected before the chapter editor reacts to the list: what was typed in the chapter
    // being left is counted while its text is still in the box.
    connect(m_list, &CChapterListBox::selectionChangedByUser, this, [this] {
        if (m_pause.isActive())
            UpdateNow();
    });
    connect(m_tracker, &CGoalTracker::changed, this, &CWordCountField::ShowFigures);
    connect(m_tracker, &CGoalTracker::ruleChanged, this, [this] {
        m_counts.clear();
        m_chapterId.clear();
        ScheduleNovelCount();
        UpdateNow();
    });
    m_where = CSessionRecorder::kEditor;
    CSessionRecorder* sessions = CSessionRecorder::ForFolder(m_programFolder);
    connect(this, &QObject::destroyed, sessions,
            [sessions](QObject* gone) { sessions->EndFor(gone); });
}

void CWordCountField::Attach(const CChapterEditor* chapters, const QString& novelId)
{
    if (m_chapters != chapters) {
        if (m_chapters)
            disconnect(m_chapters, nullptr, this, nullptr);
        if (chapters)
            connect(chapters, &CChapterEditor::chaptersRewritten, this, &CWordCountField::Recount);
    }
    m_chapters = chapters;
    if (novelId != m_novelId) {
        CSessionRecorder::ForFolder(m_programFolder)->EndFor(this);
        m_work->Abandon();
        m_counts.clear();
    }
    m_novelId = novelId;
    m_target = novelId.isEmpty() ? 0 : ChapterTargets::Read(m_programFolder, novelId);
    m_chapterId.clear();
    ScheduleNovelCount();
}

void CWordCountField::ScheduleNovelCount()
{
    m_novelCount = -1;
    m_countStart.start();
    ShowFigures();
}

bool CWordCountField::CountingNovel() const
{
    return m_countStart.isActive() || m_work->IsRunning();
}

void CWordCountField::StartNovelCount()
{
    if (!m_chapters || m_novelId.isEmpty())
        return;
    const QString current = m_chapters->CurrentId();
    QStringList ids;
    for (const QString& item : m_list->Items()) {
        const QString id = ChapterItem::Id(item);
        if (id != current && !m_counts.contains(id))
            ids << id;
    }
    if (ids.isEmpty()) {
        UpdateNow();
        return;
    }
    auto counts = std::make_shared<QHash<QString, qsizetype>>();
    m_novelCount = -1;
    m_work->Start(
        [counts, ids, folder = m_programFolder, novelId = m_novelId,
         rule = m_tracker->Settings().rule](CWorkProgress& progress) {
            *counts = WordCount::CountChapters(CNovelStore(folder), novelId, ids, rule, &progress);
        },
        [this, counts] {
            if (m_work->Progress().Cancelled())
                return;
            // A chapter counted here meanwhile (left after typing) has the newer figure.
            for (auto count = counts->cbegin(); count != counts->cend(); ++count)
                m_counts.insert(count.key(), m_counts.value(count.key(), count.value()));
            // With the chapter in the box as it stands now.
            UpdateNow();
        });
    ShowFigures();
}

qsizetype CWordCountField::CountOf(const QString& chapterId)
{
    const auto known = m_counts.constFind(chapterId);
    if (known != m_counts.constEnd())
        return *known;
    QString text;
    m_store.ReadChapterText(m_novelId, chapterId, text);
    const qsizetype count = WordCount::Count(text, m_tracker->Settings().rule);
    m_counts.insert(chapterId, count);
    return count;
}

void CWordCountField::UpdateNow()
{
    m_pause.stop();
    if (!m_chapters)
        return;
    const QString id = m_chapters->CurrentId();
    // The status line keeps the figures by paragraph: after typing only what changed is counted.
    const qsizetype count = id.isEmpty() ? 0 : m_status->Words(m_tracker->Settings().rule);
    // A chapter just shown sets the base; only what changes after it is the writer's typing.
    if (!id.isEmpty() && id == m_chapterId) {
        m_tracker->AddWords(count - m_count);
        CSessionRecorder::ForFolder(m_programFolder)
            ->AddWords(this, m_novelId, count - m_count, m_where);
    }
    m_chapterId = id;
    m_count = count;
    if (!id.isEmpty())
        m_counts.insert(id, count);
    AddUpNovel();
    ShowFigures();
}

void CWordCountField::Recount(const QStringList& chapterIds)
{
    // A count under way may have read these chapters before they changed.
    const bool running = m_work->IsRunning();
    if (running)
        m_work->Abandon();
    for (const QString& id : chapterIds)
        m_counts.remove(id);
    m_chapterId.clear();
    if (running)
        ScheduleNovelCount();
    UpdateNow();
}

FileResult CWordCountField::SetChapterTarget(int target)
{
    target = qBound(0, target, ChapterTargets::kMaxTarget);
    const FileResult written = ChapterTargets::Write(m_programFolder, m_novelId, target);
    if (written) {
        m_target = target;
        ShowFigures();
    }
    return written;
}

void CWordCountField::AskChapterTarget()
{
    bool ok = false;
    const int target =
        QInputDialog::getInt(window(), QStringLiteral("本章目标字数"),
                             QStringLiteral("本书每一章的目标字数（0 表示不设目标）："), m_target,
                             0, ChapterTargets::kMaxTarget, 100, &ok);
    if (!ok)
        return;
    if (const FileResult written = SetChapterTarget(target); !written)
        emit failed(QStringLiteral("保存本章目标字数"), written);
}

void CWordCountField::AddTargetAction(QMenu* menu)
{
    QAction* action =
        menu->addAction(QStringLiteral("本章目标字数…"), this, &CWordCountField::AskChapterTarget);
    action->setEnabled(!m_novelId.isEmpty());
}

void CWordCountField::AddUpNovel()
{
    // The worker's figures are on their way.
    if (CountingNovel()) {
        m_novelCount = -1;
        return;
    }
    const QString id = m_chapters ? m_chapters->CurrentId() : QString();
    m_novelCount = 0;
    for (const QString& item : m_list->Items()) {
        const QString chapterId = ChapterItem::Id(item);
        m_novelCount += chapterId == id ? m_count : CountOf(chapterId);
    }
}

void CWordCountField::ShowFigures()
{
    const QLocale numbers(QLocale::English);
    const QString novel = m_novelCount < 0
                              ? QStringLiteral("全书字数统计中…")
                              : QStringLiteral("全书 %1 字").arg(numbers.toString(m_novelCount));
    const QString chapter = m_target > 0
                                ? QStringLiteral("本章 %1/%2")
                                      .arg(numbers.toString(m_count), numbers.toString(m_target))
                                : QStringLiteral("本章 %1 字").arg(numbers.toString(m_count));
    setText(QStringLiteral("%1  %2  %3").arg(chapter, novel, m_tracker->ProgressText()));
    // A reached target is marked quietly: bold and green, no box, no sound.
    const bool reached = TargetReached();
    if (font().bold() != reached) {
        QFont marked = font();
        marked.setBold(reached);
        setFont(marked);
        setStyleSheet(reached ? QStringLiteral("color: #1e7b34;") : QString());
    }
}
