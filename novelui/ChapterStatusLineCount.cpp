#include "novelui/ChapterStatusLineCount.h"

#include "base/TextCodec.h"

#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <climits>

namespace
{

// Past this many edited ranges a walk through the text finds them sooner.
constexpr int kMaxEditedRanges = 64;

// The figures kept on one paragraph: its text's always, its lines while they belong to the
// present generation of counts (lines < 0: not laid out). Each figure is in its total while the
// paragraph keeps it, and leaves it when the paragraph drops it or is deleted.
class CBlockFigures : public QTextBlockUserData
{
public:
    using TextFigures = CChapterLineCount::TextFigures;

    CBlockFigures(std::shared_ptr<CChapterLineCount::Totals> totals, int lines,
                  const TextFigures& text)
        : m_totals(std::move(totals)), m_generation(m_totals->generation), m_lines(lines),
          m_text(text)
    {
        if (m_lines >= 0)
            m_totals->lines += m_lines;
        Add(1);
    }
    ~CBlockFigures() override
    {
        if (Current())
            m_totals->lines -= m_lines;
        Add(-1);
    }
    bool Current() const { return m_lines >= 0 && m_generation == m_totals->generation; }
    const TextFigures& Text() const { return m_text; }

private:
    void Add(int sign)
    {
        m_totals->paragraphs += sign;
        m_totals->text.bytes += sign * m_text.bytes;
        m_totals->text.nonBlank += sign * m_text.nonBlank;
        m_totals->text.words += sign * m_text.words;
    }

    std::shared_ptr<CChapterLineCount::Totals> m_totals;
    qint64 m_generation;
    int m_lines;
    TextFigures m_text;
};

CChapterLineCount::TextFigures FiguresOf(const QTextBlock& block)
{
    QString text = block.text();
    // A line break inside a paragraph is a line end in the file.
    text.replace(QChar::LineSeparator, u'\n');
    return {TextCodec::FileByteCount(text), WordCount::Count(text, WordCount::Rule::NonBlank),
            WordCount::Count(text, WordCount::Rule::Words)};
}

bool SameWrapping(const QTextOption& a, const QTextOption& b)
{
    return a.wrapMode() == b.wrapMode() && a.flags() == b.flags() &&
           a.tabStopDistance() == b.tabStopDistance() && a.tabs() == b.tabs() &&
           a.textDirection() == b.textDirection();
}

} // namespace

CChapterLineCount::CChapterLineCount(QPlainTextEdit* box)
    : m_box(box), m_totals(std::make_shared<Totals>()), m_walkAt(box->document())
{
}

void CChapterLineCount::ContentsChanged(int position, int charsAdded)
{
    QTextDocument* document = m_box->document();
    QTextBlock first = document->findBlock(position);
    QTextBlock last = document->findBlock(position + charsAdded);
    if (!first.isValid())
        first = document->lastBlock();
    if (!last.isValid())
        last = document->lastBlock();
    // A new text altogether (a chapter shown): drop everything at once rather than paragraph
    // by paragraph.
    if (first == document->firstBlock() && last == document->lastBlock()) {
        // Paragraphs of a text just set have no figures; an edit of the whole text (one long
        // paragraph) drops what they kept.
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (block.userData())
                block.setUserData(nullptr);
        }
        ForgetAll();
        return;
    }
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.setUserData(nullptr);
        m_uncounted += block.length();
        if (block == last)
            break;
    }
    // Typing goes on in one paragraph: its range is there already (its ends may have moved
    // within their paragraphs, as text typed at a range's start pushes the start on).
    if (!m_edited.isEmpty()) {
        const QTextCursor& previous = m_edited.last();
        if (document->findBlock(previous.selectionStart()).position() <= first.position() &&
            document->findBlock(previous.selectionEnd()).position() >= last.position())
            return;
    }
    if (m_edited.size() >= kMaxEditedRanges) {
        m_edited.clear();
        m_walk = true;
        m_walkAt.setPosition(0);
        return;
    }
    QTextCursor range(document);
    range.setPosition(first.position());
    range.setPosition(last.position(), QTextCursor::KeepAnchor);
    m_edited.append(range);
}

qsizetype CChapterLineCount::Uncounted()
{
    FollowLayout();
    return m_uncounted;
}

void CChapterLineCount::FollowLayout()
{
    // As the box's document layout lays a paragraph out: the viewport's width less the
    // document's margins, no limit without a width.
    const QTextDocument* document = m_box->document();
    const QFont font = document->defaultFont();
    const QTextOption option = document->defaultTextOption();
    const int width = m_box->viewport()->width();
    // A box with no width is on a page in the background, which shows nothing: the counts for
    // the width it had stay for when it comes back.
    if (width <= 0 && m_layoutTaken)
        return;
    qreal lineWidth = width > 0 ? qreal(width) : qreal(INT_MAX);
    lineWidth -= 2 * document->documentMargin();
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        lineWidth -= QFontMetrics(font).horizontalAdvance(QChar(0x21B5));
    if (m_layoutTaken && lineWidth == m_lineWidth && font == m_font &&
        SameWrapping(option, m_option))
        return;
    m_layoutTaken = true;
    m_lineWidth = lineWidth;
    m_unbounded = width <= 0 || option.wrapMode() == QTextOption::NoWrap;
    m_font = font;
    m_option = option;
    ForgetAll();
}

void CChapterLineCount::ForgetAll()
{
    // The counts kept stay on their paragraphs, but no longer count.
    ++m_totals->generation;
    m_totals->lines = 0;
    m_walk = true;
    m_walkAt.setPosition(0);
    m_edited.clear();
    m_uncounted = m_box->document()->characterCount();
}

bool CChapterLineCount::IsCounted(const QTextBlock& block) const
{
    const auto* kept = static_cast<const CBlockFigures*>(block.userData());
    return kept && kept->Current();
}

bool CChapterLineCount::CountBlock(QTextBlock& block, const QDeadlineTimer& deadline)
{
    if (IsCounted(block))
        return true;
    if (deadline.hasExpired())
        return false;
    // The text's figures outlive a new width or font; only the lines are laid out anew.
    const auto* kept = static_cast<const CBlockFigures*>(block.userData());
    const TextFigures text = kept ? kept->Text() : FiguresOf(block);
    block.setUserData(new CBlockFigures(m_totals, CountLines(block), text));
    return true;
}

void CChapterLineCount::CountText(QTextBlock& block)
{
    if (!block.userData())
        block.setUserData(new CBlockFigures(m_totals, -1, FiguresOf(block)));
}

qsizetype CChapterLineCount::WithoutFigures() const
{
    return m_box->document()->blockCount() - m_totals->paragraphs;
}

CChapterLineCount::TextFigures CChapterLineCount::Figures()
{
    QTextDocument* document = m_box->document();
    const auto complete = [&] { return m_totals->paragraphs == document->blockCount(); };
    // The paragraphs edits touched first: after typing they are all that lacks figures.
    for (const QTextCursor& range : std::as_const(m_edited)) {
        if (complete())
            break;
        const QTextBlock last = document->findBlock(range.selectionEnd());
        for (QTextBlock block = document->findBlock(range.selectionStart()); block.isValid();
             block = block.next()) {
            CountText(block);
            if (block == last)
                break;
        }
    }
    if (!complete()) {
        for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
            CountText(block);
    }
    TextFigures figures = m_totals->text;
    figures.bytes += 2 * qMax(0, document->blockCount() - 1);
    return figures;
}

int CChapterLineCount::CountLines(const QTextBlock& block) const
{
    if (!block.isVisible())
        return 0;
    const QString text = block.text();
    // Without a width only a line separator inside the paragraph breaks it.
    if (m_unbounded && !text.contains(QChar::LineSeparator))
        return 1;
    QTextLayout layout(text, m_font);
    layout.setTextOption(m_option);
    layout.beginLayout();
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(m_lineWidth);
        ++lines;
    }
    layout.endLayout();
    return qMax(1, lines);
}

bool CChapterLineCount::Count(const QDeadlineTimer& deadline, int& lines)
{
    FollowLayout();
    QTextDocument* document = m_box->document();
    while (!m_edited.isEmpty()) {
        QTextCursor& range = m_edited.first();
        const QTextBlock last = document->findBlock(range.selectionEnd());
        for (QTextBlock block = document->findBlock(range.selectionStart()); block.isValid();
             block = block.next()) {
            if (!CountBlock(block, deadline)) {
                const int end = range.selectionEnd();
                range.setPosition(block.position());
                range.setPosition(end, QTextCursor::KeepAnchor);
                return false;
            }
            if (block == last)
                break;
        }
        m_edited.removeFirst();
    }
    if (m_walk) {
        for (QTextBlock block = document->findBlock(m_walkAt.position()); block.isValid();
             block = block.next()) {
            if (!CountBlock(block, deadline)) {
                m_walkAt.setPosition(block.position());
                return false;
            }
        }
        m_walk = false;
    }
    m_uncounted = 0;
    lines = int(qBound(qint64(0), m_totals->lines, qint64(INT_MAX)));
    return true;
}
