#include "novelui/WordCountField.h"

#include "base/BackgroundWork.h"
#include "novel/ChapterItem.h"
#include "novel/GoalTracker.h"
#include "novel/NovelStore.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterListBox.h"
#include "novelui/ChapterStatusLine.h"

#include <QLocale>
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
}

void CWordCountField::Attach(const CChapterEditor* chapters, const QString& novelId)
{
    m_chapters = chapters;
    if (novelId != m_novelId) {
        m_work->Abandon();
        m_counts.clear();
    }
    m_novelId = novelId;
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
    if (!id.isEmpty() && id == m_chapterId)
        m_tracker->AddWords(count - m_count);
    m_chapterId = id;
    m_count = count;
    if (!id.isEmpty())
        m_counts.insert(id, count);
    AddUpNovel();
    ShowFigures();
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
    setText(QStringLiteral("本章 %1 字  %2  %3")
                .arg(numbers.toString(m_count), novel, m_tracker->ProgressText()));
}
