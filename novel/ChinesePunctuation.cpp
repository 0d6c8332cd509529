#include "novel/ChinesePunctuation.h"

#include <QVarLengthArray>
#include <algorithm>

namespace ChinesePunctuation
{

namespace
{

constexpr char16_t kDoubleOpen = u'“';
constexpr char16_t kDoubleClose = u'”';
constexpr char16_t kSingleOpen = u'‘';
constexpr char16_t kSingleClose = u'’';

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool IsAsciiLetterOrDigit(QChar c)
{
    return IsAsciiLetter(c) || (c.unicode() >= u'0' && c.unicode() <= u'9');
}

// Chinese marks: the CJK symbols (、。《》「」 and the like), the full-width forms, and the
// dash and ellipsis that Chinese text doubles.
bool IsChineseMark(char32_t c)
{
    return (c >= 0x3001 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF65) || c == 0x2014 ||
           c == 0x2026;
}

// Curly quotes serve English as well, so the text before them decides.
bool IsCurlyQuote(QChar c)
{
    return c.unicode() >= 0x2018 && c.unicode() <= 0x201D;
}

// The code point that ends at `end` (a surrogate pair read as one).
char32_t CodePointBefore(QStringView text, qsizetype end)
{
    const QChar last = text[end - 1];
    if (last.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[end - 2], last);
    return last.unicode();
}

// Whether the text before `end` ends in Chinese: a Han character or a Chinese mark, looking
// through curly quotes.
bool ChineseBefore(QStringView text, qsizetype end)
{
    while (end > 0 && IsCurlyQuote(text[end - 1]))
        --end;
    if (end == 0)
        return false;
    const char32_t c = CodePointBefore(text, end);
    return IsHan(c) || IsChineseMark(c);
}

// The end of a web address that starts at `at`, or `at` itself when none starts there. An
// address runs over printable ASCII but for the marks that quote it, so a Chinese character or a
// space ends it.
qsizetype AddressEnd(QStringView text, qsizetype at)
{
    const char16_t first = text[at].toLower().unicode();
    if ((first != u'h' && first != u'f' && first != u'w') ||
        (at > 0 && IsAsciiLetterOrDigit(text[at - 1])))
        return at;
    static const QStringView kStarts[] = {u"http://", u"https://", u"ftp://", u"www."};
    const QStringView rest = text.mid(at);
    if (std::none_of(std::begin(kStarts), std::end(kStarts), [rest](QStringView start) {
            return rest.startsWith(start, Qt::CaseInsensitive);
        }))
        return at;
    qsizetype end = at;
    auto inAddress = [](char16_t c) {
        return c > 0x20 && c < 0x7F && c != u'"' && c != u'<' && c != u'>';
    };
    while (end < text.size() && inAddress(text[end].unicode()))
        ++end;
    return end;
}

// An apostrophe inside a Latin word ("don't", "don’t") is no quote mark.
bool IsApostrophe(QStringView text, qsizetype at)
{
    return at > 0 && at + 1 < text.size() && IsAsciiLetter(text[at - 1]) &&
           IsAsciiLetter(text[at + 1]);
}

enum class Family { None, Double, Single };

Family QuoteFamily(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case kDoubleOpen:
    case kDoubleClose:
        return Family::Double;
    case u'\'':
    case kSingleOpen:
    case kSingleClose:
        return Family::Single;
    default:
        return Family::None;
    }
}

// The width rules in one pass. Marks before `emitFrom` stay as they are; the text before a mark
// decides, with the marks this pass converted counting as Chinese.
QList<Edit> WidthPass(QStringView text, qsizetype emitFrom)
{
    QList<Edit> edits;
    qsizetype convertedEnd = -1;
    auto chineseBefore = [&](qsizetype at) {
        return at == convertedEnd || ChineseBefore(text, at);
    };
    // Opening parentheses not yet closed: where, and whether full-width (or made so).
    struct Open {
        qsizetype position;
        bool fullWidth;
    };
    QVarLengthArray<Open, 8> opens;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        const qsizetype addressEnd = AddressEnd(text, i);
        if (addressEnd > i) {
            i = addressEnd;
            continue;
        }
        if (c == u'.' || c == u'-') {
            qsizetype end = i;
            while (end < size && text[end] == c)
                ++end;
            const qsizetype run = end - i;
            QString replacement;
            if (c == u'.' && run == 1)
                replacement = QStringLiteral("。");
            else if (c == u'.' && run >= 3)
                replacement = QStringLiteral("……");
            else if (c == u'-' && run >= 2)
                replacement = QStringLiteral("——");
            // A run of two dots is neither a full stop nor an ellipsis: left for the writer.
            if (!replacement.isEmpty() && end > emitFrom && chineseBefore(i)) {
                edits.append({i, run, replacement});
                convertedEnd = end;
            }
            i = end;
            continue;
        }
        if (c == u'(' || c == u'（') {
            const bool convert = c == u'(' && i >= emitFrom && chineseBefore(i);
            if (convert) {
                edits.append({i, 1, QStringLiteral("（")});
                convertedEnd = i + 1;
            }
            opens.append({i, c == u'（' || convert});
        } else if (c == u')' || c == u'）') {
            const bool hasOpen = !opens.isEmpty();
            const Open open = hasOpen ? opens.last() : Open{-1, false};
            if (hasOpen)
                opens.removeLast();
            // A closing parenthesis matches its opening one, whatever comes before it.
            if (c == u')' && i >= emitFrom && (chineseBefore(i) || open.fullWidth)) {
                if (hasOpen && !open.fullWidth) {
                    const auto at = std::lower_bound(edits.begin(), edits.end(), open.position,
                                                     [](const Edit& edit, qsizetype position) {
                                                         return edit.position < position;
                                                     });
                    edits.insert(at, {open.position, 1, QStringLiteral("（")});
                }
                edits.append({i, 1, QStringLiteral("）")});
                convertedEnd = i + 1;
            }
        } else if (i >= emitFrom) {
            const QChar full = FullWidthOf(c);
            if (!full.isNull() && chineseBefore(i)) {
                edits.append({i, 1, QString(full)});
                convertedEnd = i + 1;
            }
        }
        ++i;
    }
    return edits;
}

struct QuoteMark {
    qsizetype position;
    QChar mark;
    Family family;
};

// The quote marks of a paragraph, without apostrophes and what web addresses hold.
QVarLengthArray<QuoteMark, 16> QuoteMarks(QStringView text)
{
    QVarLengthArray<QuoteMark, 16> marks;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype addressEnd = AddressEnd(text, i);
        if (addressEnd > i) {
            i = addressEnd;
            continue;
        }
        const Family family = QuoteFamily(text[i]);
        if (family != Family::None && !IsApostrophe(text, i))
            marks.append({i, text[i], family});
        ++i;
    }
    return marks;
}

// The other mark of the pair in which `mark` is the `side` one; null when it is none.
QChar PartnerOf(QChar mark, QChar Pair::*side, QChar Pair::*other)
{
    for (const Pair& pair : Pairs()) {
        if (pair.*side == mark)
            return pair.*other;
    }
    return {};
}

} // namespace

bool IsHan(char32_t c)
{
    // The ideographic zero 〇 is written as a digit among Han characters.
    return c == 0x3007 || QChar::script(c) == QChar::Script_Han;
}

QChar FullWidthOf(QChar half)
{
    switch (half.unicode()) {
    case u',':
        return u'，';
    case u'.':
        return u'。';
    case u'!':
        return u'！';
    case u'?':
        return u'？';
    case u':':
        return u'：';
    case u';':
        return u'；';
    case u'(':
        return u'（';
    case u')':
        return u'）';
    default:
        return {};
    }
}

const QList<Pair>& Pairs()
{
    static const QList<Pair> pairs{{kDoubleOpen, kDoubleClose},
                                   {kSingleOpen, kSingleClose},
                                   {u'「', u'」'},
                                   {u'『', u'』'},
                                   {u'《', u'》'},
                                   {u'（', u'）'},
                                   {u'【', u'】'}};
    return pairs;
}

QChar ClosingOf(QChar open)
{
    return PartnerOf(open, &Pair::open, &Pair::close);
}

QChar OpeningOf(QChar close)
{
    return PartnerOf(close, &Pair::close, &Pair::open);
}

bool operator==(const Edit& a, const Edit& b)
{
    return a.position == b.position && a.length == b.length && a.replacement == b.replacement;
}

QList<Edit> WidthEdits(QStringView paragraph)
{
    return WidthPass(paragraph, 0);
}

QList<Edit> TypedWidthEdits(QStringView paragraph, qsizetype typedFrom)
{
    return WidthPass(paragraph, std::clamp<qsizetype>(typedFrom, 0, paragraph.size()));
}

bool QuoteEdits(QStringView paragraph, QList<Edit>& edits)
{
    edits.clear();
    const auto marks = QuoteMarks(paragraph);
    // By position, the first mark of a kind opens, the second closes, and so on; the pairs of
    // the two kinds must nest.
    int doubles = 0;
    int singles = 0;
    QVarLengthArray<Family, 8> open;
    QList<Edit> result;
    for (const QuoteMark& mark : marks) {
        int& seen = mark.family == Family::Double ? doubles : singles;
        const bool opening = seen++ % 2 == 0;
        if (opening) {
            open.append(mark.family);
        } else {
            if (open.isEmpty() || open.last() != mark.family)
                return false;
            open.removeLast();
        }
        const bool isDouble = mark.family == Family::Double;
        const QChar wanted = opening ? (isDouble ? kDoubleOpen : kSingleOpen)
                                     : (isDouble ? kDoubleClose : kSingleClose);
        if (mark.mark != wanted)
            result.append({mark.position, 1, QString(wanted)});
    }
    if (!open.isEmpty())
        return false;
    edits = result;
    return true;
}

QChar TypedQuote(QStringView before, QChar straight)
{
    const Family family = QuoteFamily(straight);
    if (family == Family::None || straight.unicode() > 0x7F)
        return {};
    const bool isDouble = family == Family::Double;
    bool open = false;
    for (QChar c : before) {
        if (QuoteFamily(c) != family)
            continue;
        if (c == kDoubleOpen || c == kSingleOpen)
            open = true;
        else if (c == kDoubleClose || c == kSingleClose)
            open = false;
        else
            open = !open;
    }
    if (open)
        return isDouble ? kDoubleClose : kSingleClose;
    if (before.trimmed().isEmpty() || ChineseBefore(before, before.size()))
        return isDouble ? kDoubleOpen : kSingleOpen;
    return {};
}

QList<qsizetype> UnpairedMarks(QStringView paragraph)
{
    struct Open {
        qsizetype position;
        QChar mark;
    };
    QVarLengthArray<Open, 16> open;
    QList<qsizetype> unpaired;
    // Closes the innermost open mark that `matches` accepts; the marks opened inside it have no
    // partner. False when no open mark matches.
    auto closeMatching = [&](auto matches) {
        for (qsizetype k = open.size() - 1; k >= 0; --k) {
            if (!matches(open[k].mark))
                continue;
            for (qsizetype inner = k + 1; inner < open.size(); ++inner)
                unpaired.append(open[inner].position);
            open.resize(k);
            return true;
        }
        return false;
    };
    qsizetype i = 0;
    while (i < paragraph.size()) {
        const qsizetype addressEnd = AddressEnd(paragraph, i);
        if (addressEnd > i) {
            i = addressEnd;
            continue;
        }
        const QChar c = paragraph[i];
        const Family family = QuoteFamily(c);
        if ((c == u'"' || c == u'\'') && !IsApostrophe(paragraph, i)) {
            // A straight quote closes the open quote of its kind, or else opens one.
            if (!closeMatching([family](QChar mark) { return QuoteFamily(mark) == family; }))
                open.append({i, c});
        } else if (!ClosingOf(c).isNull()) {
            open.append({i, c});
        } else if (!OpeningOf(c).isNull() && !(c == kSingleClose && IsApostrophe(paragraph, i))) {
            const QChar opening = OpeningOf(c);
            const QChar straight = family == Family::Double ? u'"' : u'\'';
            const bool quote = family != Family::None;
            if (!closeMatching(
                    [&](QChar mark) { return mark == opening || (quote && mark == straight); }))
                unpaired.append(i);
        }
        ++i;
    }
    for (const Open& mark : open)
        unpaired.append(mark.position);
    std::sort(unpaired.begin(), unpaired.end());
    return unpaired;
}

QString Apply(QStringView paragraph, const QList<Edit>& edits)
{
    QString result;
    result.reserve(paragraph.size());
    qsizetype from = 0;
    for (const Edit& edit : edits) {
        result.append(paragraph.mid(from, edit.position - from));
        result.append(edit.replacement);
        from = edit.position + edit.length;
    }
    result.append(paragraph.mid(from));
    return result;
}

} // namespace ChinesePunctuation
