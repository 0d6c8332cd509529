/*
 * Finds and replaces a pattern in single texts and collects its matches across a whole novel. The
 * constructor settles once whether the pattern is usable, and an invalid search finds nothing.
 * Find yields ordered matches that do not overlap; Replacements and ReplaceAll build on them, and
 * AddHits turns them into hits with a line number and an excerpt for SearchNovel. Width folding
 * swaps one character for one, so positions found in the folded copy are used directly on the
 * unfolded text.
 */
#include "novel/NovelSearch.h"

#include "base/WorkProgress.h"
#include "novel/ChapterItem.h"

namespace
{

// U+FF01 to U+FF5E lie in the same order as ASCII 0x21 to 0x7E, so one shift maps them all: U+FF21
// gives 0x41, the letter A.
QChar FoldChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFF01 + 0x21));
    if (u == 0x3000)
        return QChar(u' ');
    return c;
}

// A full-width sign in a pattern stands for its half-width form as text, never as an operator.
QString FoldPattern(QStringView pattern)
{
    QString folded;
    folded.reserve(pattern.size());
    for (const QChar c : pattern) {
        // A sign changed by folding gets a backslash: U+FF08 becomes \( and matches a bracket
        // instead of opening a group. Letters and digits stay bare, since \d or \1 would mean
        // something else.
        const QChar f = FoldChar(c);
        if (f != c && !f.isLetterOrNumber() && f != u' ')
            folded.append(u'\\');
        folded.append(f);
    }
    return folded;
}

// Of a long line, the part shown begins a little before the match, or earlier when the line
// ends soon after it, so the part is as long as it may be.
constexpr qsizetype kShownBefore = 60;

qsizetype ShownLineStart(const QString& text, qsizetype lineStart, qsizetype lineEnd,
                         qsizetype position)
{
    if (lineEnd - lineStart <= SearchHit::kShownLine)
        return lineStart;
    // In a line of 1000 characters a match at 500 is shown from 440. For a match at 950, starting
    // at 890 would leave only 110 characters, so the start moves back to 800 and all 200 are used.
    qsizetype start = qMax(lineStart, position - kShownBefore);
    start = qMax(lineStart, qMin(start, lineEnd - SearchHit::kShownLine));
    // Never half a character beyond the basic plane.
    if (start > lineStart && text[start].isLowSurrogate())
        ++start;
    return start;
}

qsizetype ShownLineEnd(const QString& text, qsizetype start, qsizetype lineEnd)
{
    // If the cut would split a surrogate pair, the excerpt ends one unit earlier.
    qsizetype end = qMin(lineEnd, start + SearchHit::kShownLine);
    if (end < lineEnd && end > start && text[end - 1].isHighSurrogate())
        --end;
    return end;
}

} // namespace

CNovelSearch::CNovelSearch(const SearchOptions& options) : m_options(options)
{
    // m_valid is still false on this return, so Find gives no matches. The literal search relies
    // on that: an empty needle would never move it forward.
    if (options.pattern.isEmpty()) {
        m_error = QStringLiteral("请输入要查找的内容");
        return;
    }
    if (!options.regularExpression) {
        m_needle = options.foldWidth ? FoldWidth(options.pattern) : options.pattern;
        m_valid = true;
        return;
    }
    QRegularExpression::PatternOptions flags = QRegularExpression::MultilineOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    m_expression.setPattern(options.foldWidth ? FoldPattern(options.pattern) : options.pattern);
    m_expression.setPatternOptions(flags);
    m_valid = m_expression.isValid();
    if (!m_valid)
        m_error = QStringLiteral("正则表达式有误：%1（第 %2 个字符）")
                      .arg(m_expression.errorString())
                      .arg(m_expression.patternErrorOffset() + 1);
}

QString CNovelSearch::FoldWidth(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = FoldChar(text[i]);
    return folded;
}

QList<SearchMatch> CNovelSearch::Find(const QString& text) const
{
    QList<SearchMatch> matches;
    if (!m_valid)
        return matches;
    const QString haystack = m_options.foldWidth ? FoldWidth(text) : text;
    if (!m_options.regularExpression) {
        const Qt::CaseSensitivity cs =
            m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The search resumes after the whole needle, so matches never overlap: "aa" in "aaaa" is
        // found at 0 and 2, not at 1.
        for (qsizetype at = haystack.indexOf(m_needle, 0, cs); at >= 0;
             at = haystack.indexOf(m_needle, at + m_needle.size(), cs))
            matches.append({at, m_needle.size()});
        return matches;
    }
    QRegularExpressionMatchIterator it = m_expression.globalMatch(haystack);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // An empty match marks a place, not text: there is nothing to show or replace.
        if (match.capturedLength() > 0)
            matches.append({match.capturedStart(), match.capturedLength()});
    }
    return matches;
}

// Gives one entry per match in the same order, which ReplaceAll pairs by index. text must be the
// one the matches were found in.
QStringList CNovelSearch::Replacements(const QString& text, const QList<SearchMatch>& matches,
                                       const QString& replacement) const
{
    QStringList out;
    if (!m_options.regularExpression) {
        for (qsizetype i = 0; i < matches.size(); ++i)
            out.append(replacement);
        return out;
    }
    const QString haystack = m_options.foldWidth ? FoldWidth(text) : text;
    for (const SearchMatch& found : matches) {
        // Matches carry only position and length, so the expression is run again to get its
        // groups. Passing the whole haystack with an offset, not a slice, lets look-behind and ^
        // see what comes before the match.
        const QRegularExpressionMatch match =
            m_expression.match(haystack, found.position, QRegularExpression::NormalMatch,
                               QRegularExpression::AnchorAtOffsetMatchOption);
        QString expanded;
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            const QChar c = replacement[i];
            if (c == u'\\' && i + 1 < replacement.size()) {
                const QChar next = replacement[++i];
                if (next.isDigit()) {
                    // Taken from the writer's text, not its width-folded copy.
                    const int n = next.digitValue();
                    // A group that does not exist or took no part in the match adds nothing; for
                    // the latter capturedStart is -1.
                    if (match.hasMatch() && n <= m_expression.captureCount() &&
                        match.capturedStart(n) >= 0)
                        expanded += text.mid(match.capturedStart(n), match.capturedLength(n));
                } else if (next == u'n') {
                    expanded += u'\n';
                } else if (next == u't') {
                    expanded += u'\t';
                } else {
                    expanded += next;
                }
                continue;
            }
            expanded += c;
        }
        out.append(expanded);
    }
    return out;
}

QString CNovelSearch::ReplaceAll(const QString& text, const QString& replacement, int* count) const
{
    const QList<SearchMatch> matches = Find(text);
    if (count)
        *count = int(matches.size());
    if (matches.isEmpty())
        return text;
    const QStringList replacements = Replacements(text, matches, replacement);
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    // Copies the gap before each match, then its replacement. Replacing b by X in "abcab" joins
    // "a", "X", "ca", "X" and an empty rest. Matches out of order would make a slice length
    // negative.
    for (qsizetype i = 0; i < matches.size(); ++i) {
        result.append(QStringView(text).sliced(at, matches[i].position - at));
        result.append(replacements[i]);
        at = matches[i].position + matches[i].length;
    }
    result.append(QStringView(text).sliced(at));
    return result;
}

void CNovelSearch::AddHits(const QString& text, const QString& chapterId,
                           const QString& chapterName, Notebook notebook,
                           QList<SearchHit>& hits) const
{
    const QList<SearchMatch> matches = Find(text);
    // Matches come in order, so the line count and the line's end run on from one match to the
    // next: the text is walked once, however many matches share a line.
    int line = 1;
    qsizetype lineStart = 0;
    qsizetype lineEnd = -1;
    qsizetype counted = 0;
    for (const SearchMatch& match : matches) {
        for (; counted < match.position; ++counted) {
            if (text[counted] == u'\n') {
                ++line;
                lineStart = counted + 1;
            }
        }
        // A match that starts on the line end itself has lineEnd equal to its position and belongs
        // to the line it closes. Of a match across lines, the hit shows only the first line.
        if (lineEnd < match.position) {
            lineEnd = text.indexOf(u'\n', match.position);
            if (lineEnd < 0)
                lineEnd = text.size();
        }
        SearchHit hit{chapterId, chapterName, notebook, match, line, {}, false, false};
        const qsizetype shownStart = ShownLineStart(text, lineStart, lineEnd, match.position);
        const qsizetype shownEnd = ShownLineEnd(text, shownStart, lineEnd);
        hit.line = text.mid(shownStart, shownEnd - shownStart);
        hit.lineCutBefore = shownStart > lineStart;
        hit.lineCutAfter = shownEnd < lineEnd;
        hits.append(std::move(hit));
    }
}

QList<SearchHit> CNovelSearch::SearchNovel(const CNovelStore& store, const QString& novelId,
                                           const QHash<QString, QString>& open,
                                           QList<FileResult>* failures,
                                           CWorkProgress* progress) const
{
    QList<SearchHit> hits;
    if (!m_valid)
        return hits;
    const auto failed = [failures](const FileResult& result) {
        if (!result && failures)
            failures->append(result);
        return !result;
    };
    QStringList items;
    if (failed(store.ReadChapterList(novelId, items)))
        return hits;
    CWorkProgress::SetTotal(progress, items.size() + kNotebookCount);
    for (const QString& item : items) {
        if (CWorkProgress::Cancelled(progress))
            return hits;
        CWorkProgress::Advance(progress);
        const QString id = ChapterItem::Id(item);
        // An open text stands in for the file, which is then not read at all, so hits and their
        // positions fit what the editor shows.
        const auto shown = open.constFind(id);
        if (shown != open.constEnd()) {
            AddHits(*shown, id, ChapterItem::Name(item), Notebook::Story, hits);
            continue;
        }
        QString text;
        if (!failed(store.ReadChapterText(novelId, id, text)))
            AddHits(text, id, ChapterItem::Name(item), Notebook::Story, hits);
    }
    // The cast relies on the notebooks being numbered from 0 to kNotebookCount - 1. Their hits
    // have an empty chapter id and name.
    for (int i = 0; i < kNotebookCount; ++i) {
        if (CWorkProgress::Cancelled(progress))
            return hits;
        CWorkProgress::Advance(progress);
        const auto which = static_cast<Notebook>(i);
        QString text;
        if (!failed(store.ReadNotebook(novelId, which, text)))
            AddHits(text, QString(), QString(), which, hits);
    }
    return hits;
}
