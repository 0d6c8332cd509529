/*
 * Counts the characters or words of a text in one walk over its UTF-16 units, and does so for a
 * list of chapters. CountChapters reads each text through the store and hands it to Count; the
 * rule picks the branch taken there. The remaining pair turns a rule into its stored name and
 * back.
 */
#include "novel/WordCount.h"

#include "base/WorkProgress.h"
#include "novel/ChinesePunctuation.h"
#include "novel/NovelStore.h"

#include <QChar>

namespace
{

bool IsBlank(char32_t c)
{
    // QChar::isSpace covers the ideographic space U+3000, which a Chinese text indents with.
    return QChar::isSpace(c) || c == 0xFEFF || c == 0x200B;
}

} // namespace

namespace WordCount
{

qsizetype Count(QStringView text, Rule rule)
{
    qsizetype count = 0;
    bool inRun = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        // A high surrogate without its partner stays a character of its own, so broken text
        // neither reads past the end nor swallows the next unit.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (rule == Rule::NonBlank) {
            // The common case first: one compare for every CJK character.
            if ((c > 0x3000 && c != 0xFEFF) || !IsBlank(c))
                ++count;
            continue;
        }
        // Under Words, "Qt6 小说" gives 3: one for the run "Qt6", one for each Chinese character. A
        // Chinese character ends a run, and so does punctuation: "3.14" counts 2.
        if (ChinesePunctuation::IsHan(c)) {
            ++count;
            inRun = false;
        } else if (QChar::isLetterOrNumber(c)) {
            if (!inRun)
                ++count;
            inRun = true;
        } else {
            inRun = false;
        }
    }
    return count;
}

QString RuleName(Rule rule)
{
    return rule == Rule::Words ? QStringLiteral("words") : QStringLiteral("nonblank");
}

// Blanks around the name are dropped, but case matters: "Words" reads as NonBlank.
Rule RuleFromName(QStringView name)
{
    return name.trimmed() == u"words" ? Rule::Words : Rule::NonBlank;
}

QHash<QString, qsizetype> CountChapters(const CNovelStore& store, const QString& novelId,
                                        const QStringList& chapterIds, Rule rule,
                                        CWorkProgress* progress)
{
    QHash<QString, qsizetype> counts;
    counts.reserve(chapterIds.size());
    CWorkProgress::SetTotal(progress, chapterIds.size());
    for (const QString& id : chapterIds) {
        // Chapters not reached before a cancel have no entry, which tells them from those that
        // counted 0.
        if (CWorkProgress::Cancelled(progress))
            break;
        // Fresh for each chapter, so no text is carried over from the one before.
        QString text;
        store.ReadChapterText(novelId, id, text);
        counts.insert(id, Count(text, rule));
        CWorkProgress::Advance(progress);
    }
    return counts;
}

} // namespace WordCount
