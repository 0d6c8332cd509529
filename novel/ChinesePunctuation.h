#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

// The rules of Chinese punctuation that the typing aids and the text checks share: which
// characters are Chinese, which marks pair, and how half-width marks and straight quotes become
// Chinese ones. Every rule looks at one paragraph, so callers never hand over a whole chapter.
namespace ChinesePunctuation
{

// A Chinese character in the sense of the rules: a Han ideograph (all CJK blocks and extensions).
bool IsHan(char32_t c);

// The full-width mark a half-width one becomes after a Chinese character: , . ! ? : ; ( ) give
// ，。！？：；（）; a null QChar for every other character.
QChar FullWidthOf(QChar half);

// The paired marks “” ‘’ 「」 『』 《》 （） 【】.
struct Pair {
    QChar open;
    QChar close;
};
const QList<Pair>& Pairs();
QChar ClosingOf(QChar open);  // null when open is no opening mark
QChar OpeningOf(QChar close); // null when close is no closing mark

// One change to a paragraph (a line without its line end), positions in UTF-16 units.
struct Edit {
    qsizetype position;
    qsizetype length;
    QString replacement;
};
bool operator==(const Edit& a, const Edit& b);

// The width rules on a whole paragraph: , . ! ? : ; ( ) after a Chinese character become
// full-width, "..." → "……", "--" → "——" after a Chinese character; Latin words, numbers,
// web addresses and decimal points left alone. Ascending, non-overlapping.
QList<Edit> WidthEdits(QStringView paragraph);

// The width edits that typing paragraph[typedFrom..] causes, judged by the text before it as it
// stands: marks typed earlier stay as the writer left them, except the half-width "(" that a
// converted ")" closes. Ascending, non-overlapping.
QList<Edit> TypedWidthEdits(QStringView paragraph, qsizetype typedFrom);

// Straight " ' and reversed Chinese quotes made into correct “” ‘’ pairs by position.
// False when the paragraph's quotes cannot be paired (edits then empty): reported, not guessed.
bool QuoteEdits(QStringView paragraph, QList<Edit>& edits);

// The Chinese quote that a straight " or ' typed after `before` (the paragraph up to the caret)
// becomes: the closing one while an opening one of its kind is still open, the opening one after
// Chinese text or at the paragraph's start; null when it stays straight (after Latin text, an
// apostrophe).
QChar TypedQuote(QStringView before, QChar straight);

// Positions of marks of Pairs() (and straight quotes) that have no partner in the paragraph.
QList<qsizetype> UnpairedMarks(QStringView paragraph);

// The paragraph with the edits applied.
QString Apply(QStringView paragraph, const QList<Edit>& edits);

} // namespace ChinesePunctuation
