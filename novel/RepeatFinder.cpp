#include "novel/RepeatFinder.h"

#include "novel/ChinesePunctuation.h"

#include <QSet>
#include <QString>
#include <algorithm>

namespace
{

// Per UTF-16 unit, looked up in a table since every character of a novel is asked: a character
// beyond the basic plane ends a word like punctuation does.
const std::vector<bool>& HanTable()
{
    static const std::vector<bool> han = [] {
        std::vector<bool> table(0x10000, false);
        for (char32_t u = 0; u < 0x10000; ++u)
            table[u] = !QChar::isSurrogate(u) && ChinesePunctuation::IsHan(u);
        return table;
    }();
    return han;
}

bool IsHan(QChar c)
{
    return HanTable()[c.unicode()];
}

quint32 PairKey(QChar first, QChar second)
{
    return quint32(first.unicode()) << 16 | second.unicode();
}

// Two-character words, as pairs of characters, so that a look-up costs no string.
const QSet<quint32>& CommonWords()
{
    static const QSet<quint32> words = [] {
        QSet<quint32> set;
        const QString list = QStringLiteral(
            "我们 你们 他们 她们 它们 自己 什么 这个 那个 一个 没有 不是 就是 还是 可是 但是 因为 "
            "所以 如果 已经 知道 时候 怎么 这样 那样 这么 那么 这些 那些 一下 一些 一样 一点 起来 "
            "出来 下来 过来 上来 回来 现在 不过 只是 而且 然后 于是 的话 之后 之前 还有 也是 都是 "
            "不会 可以 不要 不能 这里 那里 哪里 他的 我的 你的 她的 这是 那是 一边 看着 说道 "
            "的时 了一 是一 有一 在这 在那 着他 着我 着她 了他 了我 了她 他说 我说 她说 地说 "
            "一声 一眼 一直 一定 这种 那种 觉得 看到 听到 只有 还要 不了 没什 有些 所有");
        for (const QStringView word : QStringView(list).split(u' ', Qt::SkipEmptyParts))
            set.insert(PairKey(word[0], word[1]));
        return set;
    }();
    return words;
}

bool IsIndent(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x3000);
}

bool IsOpeningQuote(QChar c)
{
    return c == u'“' || c == u'‘' || c == u'「' || c == u'『' || c == u'"' || c == u'\'';
}

} // namespace

CRepeatFinder::CRepeatFinder() : m_last(0x10000, -1) {}

QList<CRepeatFinder::Repeat> CRepeatFinder::RepeatedWords(QStringView text, int distance)
{
    QList<Repeat> found;
    const qsizetype size = text.size();
    if (size < 2 * kMinWord)
        return found;
    // For each Chinese character: where its run of Chinese characters ends, and where the same
    // character stood before it, so that only earlier places that can start the same word
    // are compared.
    const std::vector<bool>& han = HanTable();
    std::vector<qsizetype> runEnd(size_t(size), 0);
    for (qsizetype i = size - 1, end = size; i >= 0; --i) {
        if (!han[text[i].unicode()])
            end = i;
        runEnd[size_t(i)] = end;
    }
    // A Chinese character is one whose run does not end right there.
    const auto isHan = [&runEnd](qsizetype i) { return runEnd[size_t(i)] > i; };
    // m_last holds positions counted on from earlier texts: one before m_base is from another
    // text, so the table never needs clearing.
    std::vector<qsizetype> previous(size_t(size), -1);
    for (qsizetype i = 0; i < size; ++i) {
        if (!isHan(i))
            continue;
        qint64& last = m_last[text[i].unicode()];
        previous[size_t(i)] = last >= m_base ? qsizetype(last - m_base) : -1;
        last = m_base + i;
    }
    m_base += size;

    qsizetype covered = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!isHan(i))
            continue;
        const qsizetype longest = std::min<qsizetype>(kMaxWord, runEnd[size_t(i)] - i);
        // Nothing is reported inside a repeat already reported.
        if (longest < kMinWord || i < covered)
            continue;
        qsizetype best = 0;
        qsizetype bestAt = -1;
        for (qsizetype j = previous[size_t(i)]; j >= 0 && i - j <= distance + kMaxWord;
             j = previous[size_t(j)]) {
            const qsizetype most = std::min({longest, runEnd[size_t(j)] - j, i - j});
            qsizetype same = 1;
            while (same < most && text[j + same] == text[i + same])
                ++same;
            const qsizetype gap = i - (j + same);
            if (same < kMinWord || gap > distance || gap == 0 || same <= best)
                continue;
            if (same == 2 && CommonWords().contains(PairKey(text[i], text[i + 1])))
                continue;
            best = same;
            bestAt = j;
        }
        if (best > 0) {
            found.append({i, best, bestAt});
            covered = i + best;
        }
    }
    return found;
}

QList<CRepeatFinder::Repeat> CRepeatFinder::RepeatedOpenings(QStringView text)
{
    QList<Repeat> found;
    qsizetype previousStart = -1;
    qsizetype previousLength = 0;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        qsizetype at = lineStart;
        while (at < lineEnd && IsIndent(text[at]))
            ++at;
        if (at < lineEnd) {
            if (IsOpeningQuote(text[at]))
                ++at;
            qsizetype length = 0;
            while (at + length < lineEnd && length < kMaxWord && IsHan(text[at + length]))
                ++length;
            qsizetype same = 0;
            if (previousStart >= 0) {
                const qsizetype most = std::min(length, previousLength);
                while (same < most && text[at + same] == text[previousStart + same])
                    ++same;
            }
            if (same >= kMinWord)
                found.append({at, same, previousStart});
            previousStart = at;
            previousLength = length;
        }
        lineStart = lineEnd + 1;
    }
    return found;
}
