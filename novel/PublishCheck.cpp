/*
 * Searches chapter text for listed sensitive words, typos, repeated wording and layout errors, and
 * reports them in text order with line numbers. CheckText handles a single text and CheckNovel a
 * range of a novel's chapters; both go through Check, where each enabled rule appends its findings
 * to one list as sorted runs that are then merged. The word matchers are built once in the
 * constructor and report a word by its index, so the lists kept beside them must stay in the same
 * order.
 */
#include "novel/PublishCheck.h"

#include "base/WorkProgress.h"
#include "novel/ChapterItem.h"
#include "novel/ChinesePunctuation.h"
#include "novel/NovelStore.h"
#include "novel/RepeatFinder.h"

#include <algorithm>
#include <array>

namespace
{

// Keeps one entry per typo in the same order, because AddTypos uses the index of a matched word to
// look up its correction. Filtering or sorting here would pair words with the wrong corrections.
QStringList Wrongs(const QList<CheckLists::Typo>& typos)
{
    QStringList words;
    words.reserve(typos.size());
    for (const CheckLists::Typo& typo : typos)
        words.append(typo.wrong);
    return words;
}

// What in a paragraph the punctuation rules can act on, so that a paragraph with none of it
// (most of a novel written with Chinese marks) costs one look at each character.
enum Marks : quint8 { kWidthMark = 1, kQuoteMark = 2, kPairedMark = 4 };

// One byte for each UTF-16 code unit, so a lookup needs no bounds check. The table is filled on
// the first call and shared afterwards.
const std::array<quint8, 0x10000>& MarkTable()
{
    static const std::array<quint8, 0x10000> table = [] {
        std::array<quint8, 0x10000> marks{};
        for (char16_t c = 0x21; c < 0x7F; ++c) {
            if (!ChinesePunctuation::FullWidthOf(QChar(c)).isNull())
                marks[c] |= kWidthMark;
        }
        // "--" becomes a Chinese dash.
        marks[u'-'] |= kWidthMark;
        // A straight quote may need both replacing and pairing, so it carries both bits: 2 | 4 =
        // 6.
        for (const char16_t c : {u'"', u'\''})
            marks[c] |= kQuoteMark | kPairedMark;
        for (const ChinesePunctuation::Pair& pair : ChinesePunctuation::Pairs()) {
            marks[pair.open.unicode()] |= kPairedMark;
            marks[pair.close.unicode()] |= kPairedMark;
        }
        for (const char16_t c : {u'“', u'”', u'‘', u'’'})
            marks[c] |= kQuoteMark;
        return marks;
    }();
    return table;
}

// Gives the union of the bits of all characters; 0 lets AddLayout skip the width, quote and
// pairing rules for the paragraph.
quint8 MarksIn(QStringView paragraph)
{
    const std::array<quint8, 0x10000>& table = MarkTable();
    quint8 marks = 0;
    for (const QChar c : paragraph)
        marks |= table[c.unicode()];
    return marks;
}

// The range must lie within text. The matched characters are copied, so the finding does not
// depend on the view; line is set later by Check and the chapter fields by CheckNovel.
CheckFinding Finding(QStringView text, qsizetype position, qsizetype length, CheckCategory category,
                     const QString& suggestion)
{
    CheckFinding finding;
    finding.position = position;
    finding.length = length;
    finding.category = category;
    finding.text = text.sliced(position, length).toString();
    finding.suggestion = suggestion;
    return finding;
}

} // namespace

// A rule that is switched off gets a matcher with no words.
CPublishCheck::CPublishCheck(const PublishCheckOptions& options, const CheckLists::Lists& lists)
    : m_options(options), m_lists(lists),
      m_sensitive(options.sensitive ? lists.sensitive : QStringList(), true),
      m_typos(options.typos ? Wrongs(lists.typos) : QStringList(), false)
{
    // Made for every listed word, so that a match's word index finds its hint directly.
    for (const QString& word : lists.sensitive)
        m_sensitiveHints.append(QStringLiteral("词表：") + word);
    m_options.repeatDistance = std::clamp(options.repeatDistance, PublishCheckOptions::kMinDistance,
                                          PublishCheckOptions::kMaxDistance);
}

QString CPublishCheck::CategoryName(CheckCategory category)
{
    switch (category) {
    case CheckCategory::Sensitive:
        return QStringLiteral("敏感词");
    case CheckCategory::Typo:
        return QStringLiteral("错别字");
    case CheckCategory::Repetition:
        return QStringLiteral("重复");
    case CheckCategory::Layout:
        break;
    }
    // Layout is returned after the switch so that every path gives a name; without a default case,
    // a compiler can warn about a category added later.
    return QStringLiteral("排版");
}

void CPublishCheck::AddSensitive(QStringView text, QList<CheckFinding>& found) const
{
    // The length of a match is that of the passage in the text, so the passage itself is compared
    // with the listed word. An exact match gets an empty suggestion.
    for (const CWordMatcher::Match& match : m_sensitive.Find(text)) {
        // Written apart or in other forms, the hint names the listed word.
        const bool asListed =
            text.sliced(match.position, match.length) == QStringView(m_lists.sensitive[match.word]);
        found.append(Finding(text, match.position, match.length, CheckCategory::Sensitive,
                             asListed ? QString() : m_sensitiveHints[match.word]));
    }
}

void CPublishCheck::AddTypos(QStringView text, QList<CheckFinding>& found) const
{
    for (const CWordMatcher::Match& match : m_typos.Find(text))
        found.append(Finding(text, match.position, match.length, CheckCategory::Typo,
                             m_lists.typos[match.word].right));
}

// Adds two runs, since the repeated openings start again from the top of the text. The boundary
// between them goes into runs here; Check appends the one after the second.
void CPublishCheck::AddRepeats(QStringView text, CRepeatFinder& repeats, QList<CheckFinding>& found,
                               QList<qsizetype>& runs) const
{
    for (const CRepeatFinder::Repeat& repeat :
         repeats.RepeatedWords(text, m_options.repeatDistance)) {
        // The characters between the two occurrences: a two-character word at 10 and again at 15
        // gives 15 - (10 + 2) = 3.
        const qsizetype between = repeat.position - (repeat.earlier + repeat.length);
        // The usual distances have their hint made once: a repetitive novel has many.
        static const QStringList kHints = [] {
            QStringList hints;
            for (int i = 0; i <= 200; ++i)
                hints.append(QStringLiteral("与前文相隔 %1 字").arg(i));
            return hints;
        }();
        // The list covers 0 to 200; from 201 on the hint is built on the spot.
        found.append(Finding(text, repeat.position, repeat.length, CheckCategory::Repetition,
                             between < kHints.size()
                                 ? kHints[between]
                                 : QStringLiteral("与前文相隔 %1 字").arg(between)));
    }
    runs.append(found.size());
    for (const CRepeatFinder::Repeat& repeat : CRepeatFinder::RepeatedOpenings(text))
        found.append(Finding(text, repeat.position, repeat.length, CheckCategory::Repetition,
                             QStringLiteral("与上一段开头相同")));
}

void CPublishCheck::AddLayout(QStringView text, QList<CheckFinding>& found) const
{
    static const QString kIndent = QStringLiteral("　　");
    // With <= the text after a final line break, or an empty text, still counts as a paragraph;
    // the last step sets start to size + 1 and ends the loop.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView paragraph = text.sliced(start, end - start);
        qsizetype indent = 0;
        // isSpace also accepts tabs, ASCII spaces and the full-width space, so the indent is
        // measured whatever it is made of.
        while (indent < paragraph.size() && paragraph[indent].isSpace())
            ++indent;
        const qsizetype first = found.size();
        // Blank paragraphs get no findings.
        if (indent < paragraph.size()) {
            // Exactly two full-width spaces pass; three are reported as a finding of length 3.
            // Without an indent the finding covers the first character, two units long for a
            // surrogate pair so that it is not split.
            if (paragraph.first(indent) != kIndent) {
                // The wrong indent, or the first character where none is.
                const qsizetype length =
                    indent > 0 ? indent : (paragraph[0].isHighSurrogate() ? 2 : 1);
                // A high surrogate that ends the paragraph alone would make the length 2 with only
                // one unit left, hence the limit.
                found.append(Finding(text, start, qMin(length, paragraph.size()),
                                     CheckCategory::Layout,
                                     QStringLiteral("段首应空两个全角空格")));
            }
            const quint8 marks = MarksIn(paragraph);
            if (marks & kWidthMark) {
                for (const ChinesePunctuation::Edit& edit :
                     ChinesePunctuation::WidthEdits(paragraph))
                    found.append(Finding(text, start + edit.position, edit.length,
                                         CheckCategory::Layout, edit.replacement));
            }
            QList<ChinesePunctuation::Edit> quotes;
            // The edits are used only when QuoteEdits returns true. Their positions count from the
            // paragraph, so start is added, as for the other rules.
            if ((marks & kQuoteMark) && ChinesePunctuation::QuoteEdits(paragraph, quotes)) {
                for (const ChinesePunctuation::Edit& edit : quotes)
                    found.append(Finding(text, start + edit.position, edit.length,
                                         CheckCategory::Layout, edit.replacement));
            }
            if (marks & kPairedMark) {
                for (const qsizetype at : ChinesePunctuation::UnpairedMarks(paragraph))
                    found.append(Finding(text, start + at, 1, CheckCategory::Layout,
                                         QStringLiteral("没有配对的引号或括号")));
            }
        }
        // The rules each go in order; together, in order within the paragraph.
        std::stable_sort(
            found.begin() + first, found.end(),
            [](const CheckFinding& a, const CheckFinding& b) { return a.position < b.position; });
        start = end + 1;
    }
}

void CPublishCheck::Check(QStringView text, CRepeatFinder& repeats,
                          QList<CheckFinding>& found) const
{
    // Findings before this index belong to chapters checked earlier and must not be moved or
    // renumbered.
    const qsizetype begin = found.size();
    // Each step adds its findings in text order: merging the runs puts the chapter's in order.
    QList<qsizetype> runs{begin};
    if (m_options.sensitive) {
        AddSensitive(text, found);
        runs.append(found.size());
    }
    if (m_options.typos) {
        AddTypos(text, found);
        runs.append(found.size());
    }
    if (m_options.repetition) {
        AddRepeats(text, repeats, found, runs);
        runs.append(found.size());
    }
    if (m_options.layout) {
        AddLayout(text, found);
        runs.append(found.size());
    }
    const auto earlier = [](const CheckFinding& a, const CheckFinding& b) {
        return a.position < b.position;
    };
    // The first run is already in order, so merging starts with the second. With runs {5, 8, 8,
    // 12} the first pass merges an empty run and the next joins 5..8 with 8..12. The merge is
    // stable: at equal positions the findings of the rule that ran first stay first.
    for (qsizetype run = 2; run < runs.size(); ++run)
        std::inplace_merge(found.begin() + begin, found.begin() + runs[run - 1],
                           found.begin() + runs[run], earlier);
    // Findings in text order, so the line count runs on from one to the next.
    int line = 1;
    qsizetype counted = 0;
    for (auto finding = found.begin() + begin; finding != found.end(); ++finding) {
        for (; counted < finding->position; ++counted)
            line += text[counted] == u'\n';
        finding->line = line;
    }
}

QList<CheckFinding> CPublishCheck::CheckText(QStringView text) const
{
    CRepeatFinder repeats;
    QList<CheckFinding> found;
    Check(text, repeats, found);
    return found;
}

// Cancelling returns the findings made so far. A chapter that cannot be read is added to failures,
// if given, and the others are still checked.
QList<CheckFinding> CPublishCheck::CheckNovel(const CNovelStore& store, const QString& novelId,
                                              const QHash<QString, QString>& open,
                                              const Scope& scope, QList<FileResult>* failures,
                                              CWorkProgress* progress) const
{
    QList<CheckFinding> found;
    const auto failed = [failures](const FileResult& result) {
        if (!result && failures)
            failures->append(result);
        return !result;
    };
    QStringList items;
    if (failed(store.ReadChapterList(novelId, items)))
        return found;
    // Chapter numbers start at 1, and a last of 0 or less means the end of the list: with 12
    // chapters, first 3 and last 0 check 3 to 12, a total of 10. A first beyond last checks
    // nothing.
    const int first = std::max(1, scope.first);
    const int last = scope.last > 0 ? std::min<int>(scope.last, int(items.size())) : items.size();
    CWorkProgress::SetTotal(progress, scope.onlyOpen ? open.size() : std::max(0, last - first + 1));
    CRepeatFinder repeats;
    for (int number = first; number <= last; ++number) {
        if (CWorkProgress::Cancelled(progress))
            return found;
        const QString& item = items[number - 1];
        const QString id = ChapterItem::Id(item);
        const auto shown = open.constFind(id);
        // Passed over before Advance, because the total counts only open chapters in this case.
        if (scope.onlyOpen && shown == open.constEnd())
            continue;
        CWorkProgress::Advance(progress);
        QString text;
        // The text from the editor takes precedence, and the file is then not read.
        if (shown != open.constEnd())
            text = *shown;
        else if (failed(store.ReadChapterText(novelId, id, text)))
            continue;
        const QString name = ChapterItem::Name(item);
        const qsizetype begin = found.size();
        Check(text, repeats, found);
        // Check knows only the text, so the chapter is filled in here. begin is an index because
        // appending can move the list's storage and invalidate iterators.
        for (auto finding = found.begin() + begin; finding != found.end(); ++finding) {
            finding->chapterId = id;
            finding->chapterNumber = number;
            finding->chapterName = name;
        }
    }
    return found;
}
