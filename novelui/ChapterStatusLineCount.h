#pragma once

#include "novel/WordCount.h"

#include <QFont>
#include <QList>
#include <QTextCursor>
#include <QTextOption>
#include <memory>

class QDeadlineTimer;
class QPlainTextEdit;
class QTextBlock;

// The number of lines a plain text box shows its text in, a wrapped paragraph counting as the
// lines it takes. Each paragraph is laid out as the box lays it out, at the box's width and in
// its font, and its count is kept on the paragraph until the paragraph changes or the box's
// width, font or wrapping do; the total follows every count kept, added or dropped. After an
// edit only the paragraphs it touched are laid out again, and nothing walks the whole text.
// Counting stops at a deadline and goes on where it stopped, so a new text can be counted a
// slice at a time.
//
// Each paragraph also keeps its figures of the text itself (its bytes in the file and its 字数
// by either rule), which no layout changes; their totals follow every edit as the lines do, so
// the figures of a long chapter after typing cost what the typed paragraphs cost, not what the
// chapter does.
class CChapterLineCount
{
public:
    explicit CChapterLineCount(QPlainTextEdit* box);

    // From the document's contentsChange: drops the counts of the paragraphs an edit touched.
    void ContentsChanged(int position, int charsAdded);
    // Characters whose paragraphs have no count at the box's present layout, about.
    qsizetype Uncounted();
    // Counts until every paragraph has its count or the deadline passes: true with the total
    // when done, false to be called again.
    bool Count(const QDeadlineTimer& deadline, int& lines);

    struct TextFigures {
        // In the file: encoded, each paragraph break written as CR LF.
        qint64 bytes = 0;
        qint64 nonBlank = 0;
        qint64 words = 0;
        qint64 Words(WordCount::Rule rule) const
        {
            return rule == WordCount::Rule::Words ? words : nonBlank;
        }
    };
    // The figures of the whole text, taking only the paragraphs that have none yet: after an
    // edit those it touched, after a new text all of them.
    TextFigures Figures();
    // How many paragraphs have no figures yet (Count gives them along with the lines).
    qsizetype WithoutFigures() const;

    // Shared by the counter and the counts kept on the paragraphs, which the document may
    // delete after the counter.
    struct Totals {
        qint64 lines = 0;
        qint64 generation = 0;
        // Of the paragraphs that keep figures, whatever the generation of their lines.
        qint64 paragraphs = 0;
        TextFigures text;
    };

private:
    // Takes the box's width, font and wrapping; when they changed, every count is dropped.
    void FollowLayout();
    void ForgetAll();
    bool IsCounted(const QTextBlock& block) const;
    // Counts the paragraph unless it has its count; false when the deadline came first.
    bool CountBlock(QTextBlock& block, const QDeadlineTimer& deadline);
    int CountLines(const QTextBlock& block) const;
    // Gives the paragraph figures of its text if it has none, without laying it out.
    void CountText(QTextBlock& block);

    QPlainTextEdit* m_box;
    std::shared_ptr<Totals> m_totals;
    // Every paragraph may lack a count, and a walk through them all goes on from here.
    bool m_walk = true;
    QTextCursor m_walkAt;
    // The paragraphs edits left without a count, as ranges that move with later edits.
    QList<QTextCursor> m_edited;
    qsizetype m_uncounted = 0;
    // The layout the counts are for.
    bool m_layoutTaken = false;
    qreal m_lineWidth = 0;
    bool m_unbounded = false;
    QFont m_font;
    QTextOption m_option;
};
