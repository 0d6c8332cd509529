#include "novel/Typesetting.h"

#include "novel/ChinesePunctuation.h"

namespace
{

constexpr char16_t kFullSpace = 0x3000;
const QString kIndent = QString(2, QChar(kFullSpace));

// What indents a paragraph or trails it: half- and full-width spaces, no-break spaces, tabs.
bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == kFullSpace || u == 0x00A0;
}

// The width rules and then the quotes of one paragraph's text, into out (left empty when nothing
// changes); false when a mark of the paragraph has no partner: its quotes are then left as they
// are, the width changes stand (they never depend on the quotes).
bool Punctuate(QStringView content, QString& out, TypesetCounts& counts)
{
    QStringView current = content;
    QString widened;
    const QList<ChinesePunctuation::Edit> widths = ChinesePunctuation::WidthEdits(content);
    if (!widths.isEmpty()) {
        widened = ChinesePunctuation::Apply(content, widths);
        current = widened;
        counts.widths += int(widths.size());
    }
    QList<ChinesePunctuation::Edit> quotes;
    const bool paired = ChinesePunctuation::QuoteEdits(current, quotes);
    if (paired && !quotes.isEmpty()) {
        out = ChinesePunctuation::Apply(current, quotes);
        counts.quotes += int(quotes.size());
    } else if (!widths.isEmpty()) {
        out = std::move(widened);
    } else {
        out.clear();
    }
    return paired &&
           ChinesePunctuation::UnpairedMarks(out.isEmpty() ? content : QStringView(out)).isEmpty();
}

} // namespace

TypesetCounts& TypesetCounts::operator+=(const TypesetCounts& other)
{
    indents += other.indents;
    blankLines += other.blankLines;
    trailingBlanks += other.trailingBlanks;
    widths += other.widths;
    quotes += other.quotes;
    return *this;
}

namespace Typesetting
{

TypesetResult Typeset(QStringView text, const TypesetOptions& options)
{
    TypesetResult result;
    if (text.isEmpty())
        return result;
    TypesetCounts& counts = result.counts;
    QString& out = result.text;
    // Indents usually grow a little; one allocation for the whole chapter.
    out.reserve(text.size() + text.size() / 16 + 16);
    const int wanted = options.blankLine ? 1 : 0;
    int paragraph = 0;
    int lineNumber = 0;
    // Empty lines since the last paragraph, and whether the first of them held blanks.
    int empties = 0;
    bool firstEmptyBlank = false;
    QString punctuated;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.mid(start, end - start);
        start = end + 1;
        ++lineNumber;
        qsizetype first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        qsizetype last = line.size();
        while (last > first && IsBlank(line[last - 1]))
            --last;
        if (first == last) {
            if (empties++ == 0)
                firstEmptyBlank = !line.isEmpty();
            continue;
        }
        if (paragraph > 0) {
            counts.blankLines += qAbs(empties - wanted);
            // The blank line kept is the first one there was; its blanks go.
            if (wanted > 0 && empties > 0 && firstEmptyBlank)
                ++counts.trailingBlanks;
            out += wanted > 0 ? QStringLiteral("\n\n") : QStringLiteral("\n");
        } else {
            // Nothing comes before the first paragraph.
            counts.blankLines += empties;
        }
        empties = 0;
        ++paragraph;
        if (line.first(first) != kIndent)
            ++counts.indents;
        if (last < line.size())
            ++counts.trailingBlanks;
        const QStringView content = line.sliced(first, last - first);
        const bool paired = Punctuate(content, punctuated, counts);
        const QStringView typeset = punctuated.isEmpty() ? content : QStringView(punctuated);
        if (!paired)
            result.unpaired.append({paragraph, lineNumber, typeset.toString()});
        out += kIndent;
        out += typeset;
    }
    // Nor after the last.
    counts.blankLines += empties;
    result.changed = out != text;
    return result;
}

} // namespace Typesetting
