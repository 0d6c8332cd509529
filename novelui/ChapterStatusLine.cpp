#include "novelui/ChapterStatusLine.h"

#include "base/TextCodec.h"
#include "novelui/ChapterEditor.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextDocument>

namespace
{

// Laid out at once: about a millisecond of text.
constexpr qsizetype kCountNowChars = 2000;
// Given their figures at once: far less than walking a long text.
constexpr qsizetype kFiguresNowParagraphs = 200;
// One slice of a long count: short enough that typing never waits for it.
constexpr int kSliceMs = 4;
// A long count begins once the text it counts has been painted, which it must not delay.
constexpr int kFirstSliceDelayMs = 30;

} // namespace

CChapterStatusLine::CChapterStatusLine(QPlainTextEdit* text, QWidget* parent)
    : QLabel(parent), m_text(text), m_viewport(text->viewport()), m_lines(text)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(300);
    connect(&m_pause, &QTimer::timeout, this, &CChapterStatusLine::UpdateStatusLine);
    connect(&m_slices, &QTimer::timeout, this, &CChapterStatusLine::CountSlice);
    connect(text->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) {
                m_lines.ContentsChanged(position, charsAdded);
            });
    // The text wraps anew at another width or in another font.
    text->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

QString CChapterStatusLine::Format(int lines, qsizetype bytes)
{
    const QString count = lines < 0 ? QStringLiteral("…") : QString::number(lines);
    return QStringLiteral("本章节共: %1 行, %2 字节(Bytes)").arg(count).arg(bytes);
}

void CChapterStatusLine::UpdateStatusLine()
{
    m_pause.stop();
    // After typing a few paragraphs lack their figures. A text just shown lacks them all: it is
    // counted here as one walk, and its paragraphs get their figures with their lines, in
    // slices once it has been painted.
    m_bytes = m_lines.WithoutFigures() <= kFiguresNowParagraphs
                  ? m_lines.Figures().bytes
                  : TextCodec::FileByteCount(CChapterEditor::BoxText(m_text));
    if (m_lines.Uncounted() <= kCountNowChars) {
        int lines = 0;
        if (m_lines.Count(QDeadlineTimer(kSliceMs), lines)) {
            m_slices.stop();
            Show(Format(qMax(1, lines), m_bytes));
            return;
        }
    }
    // No figure of the text shown before may stand while this one is counted.
    Show(Format(-1, m_bytes));
    if (!m_slices.isActive())
        m_slices.start(kFirstSliceDelayMs);
}

qsizetype CChapterStatusLine::Words(WordCount::Rule rule)
{
    return m_lines.Figures().Words(rule);
}

void CChapterStatusLine::SetNotice(const QString& notice, const QString& detail)
{
    m_notice = notice;
    setToolTip(detail);
    Show(m_figures);
}

void CChapterStatusLine::Show(const QString& figures)
{
    m_figures = figures;
    setText(m_notice.isEmpty() ? figures : m_notice + QStringLiteral("　") + figures);
}

void CChapterStatusLine::ScheduleUpdate()
{
    m_pause.start();
}

void CChapterStatusLine::CountSlice()
{
    int lines = 0;
    if (!m_lines.Count(QDeadlineTimer(kSliceMs), lines)) {
        // The rest whenever the program has nothing else to do.
        m_slices.setInterval(0);
        return;
    }
    m_slices.stop();
    m_bytes = m_lines.Figures().bytes;
    Show(Format(qMax(1, lines), m_bytes));
}

bool CChapterStatusLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::FontChange)
        ScheduleUpdate();
    // Compared, never asked: the box may be going, its viewport with it.
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            ScheduleUpdate();
    }
    return QLabel::eventFilter(watched, event);
}
