#include "novel/WordMatcher.h"

#include <algorithm>
#include <map>
#include <queue>

namespace
{

bool IsLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

QChar CWordMatcher::Fold(QChar c)
{
    char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        u = char16_t(u - 0xFF01 + 0x21);
    else if (u == 0x3000)
        u = u' ';
    if (u < 0x80)
        return QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    // Han characters, the most common by far, have no case.
    if (u >= 0x3400 && u <= 0x9FFF)
        return QChar(u);
    return QChar(u).toCaseFolded();
}

bool CWordMatcher::IsSeparator(QChar folded)
{
    const char16_t u = folded.unicode();
    if (u < 0x80)
        return u > 0x20 ? !folded.isLetterOrNumber() : (u == u' ' || u == u'\t');
    if (u >= 0x3400 && u < 0xA000)
        return false;
    // The middle dot, general punctuation (dashes, ellipsis, curly quotes, zero-width marks),
    // CJK signs and brackets but not the ideographic iteration and zero marks, vertical and
    // small forms, the byte order mark and half-width CJK signs.
    return u == 0x00A0 || u == 0x00B7 || (u >= 0x2000 && u <= 0x206F) ||
           (u >= 0x3001 && u <= 0x303F && u != 0x3005 && u != 0x3006 && u != 0x3007) ||
           (u >= 0xFE10 && u <= 0xFE6F) || u == 0xFEFF || (u >= 0xFF5F && u <= 0xFF65) ||
           (u >= 0x2190 && u <= 0x27BF) || (u >= 0x25A0 && u <= 0x25FF);
}

CWordMatcher::CWordMatcher(const QStringList& words, bool skipSeparators)
    : m_rootNext(0x10000, 0), m_used(0x10000, false), m_skipSeparators(skipSeparators)
{
    // The trie, built with maps, then laid out flat for the scan.
    std::vector<std::map<char16_t, int>> children(1);
    std::vector<Node> nodes(1);
    for (int w = 0; w < words.size(); ++w) {
        int node = 0;
        int length = 0;
        for (const QChar raw : words[w]) {
            const QChar c = Fold(raw);
            if ((m_skipSeparators && IsSeparator(c)) || IsLineEnd(c))
                continue;
            m_used[c.unicode()] = true;
            const auto found = children[node].find(c.unicode());
            if (found != children[node].end()) {
                node = found->second;
            } else {
                const int added = int(nodes.size());
                children[node].emplace(c.unicode(), added);
                children.emplace_back();
                nodes.emplace_back();
                node = added;
            }
            ++length;
        }
        // The first of equal words wins, so an earlier list overrides a later one.
        if (length > 0 && nodes[node].word < 0) {
            nodes[node].word = w;
            nodes[node].length = length;
            m_maxLength = std::max(m_maxLength, length);
        }
    }
    for (size_t n = 0; n < nodes.size(); ++n) {
        nodes[n].firstChild = int(m_edges.size());
        nodes[n].childCount = int(children[n].size());
        for (const auto& [c, to] : children[n])
            m_edges.push_back({c, to});
    }
    m_nodes = std::move(nodes);
    for (const auto& [c, to] : children[0])
        m_rootNext[c] = to;

    // Fail links breadth first; each node's output link names the nearest word that ends
    // where it does and is shorter than its own.
    std::queue<int> pending;
    for (const auto& [c, to] : children[0]) {
        m_nodes[to].fail = 0;
        pending.push(to);
    }
    while (!pending.empty()) {
        const int node = pending.front();
        pending.pop();
        const int fail = m_nodes[node].fail;
        m_nodes[node].output = m_nodes[fail].word >= 0 ? fail : m_nodes[fail].output;
        for (const auto& [c, to] : children[node]) {
            m_nodes[to].fail = node == 0 ? 0 : Next(fail, c);
            pending.push(to);
        }
    }
}

int CWordMatcher::Child(int node, char16_t c) const
{
    const Node& n = m_nodes[node];
    const Edge* begin = m_edges.data() + n.firstChild;
    const Edge* end = begin + n.childCount;
    // Most nodes below the root have a child or two: a look at each beats a binary search.
    if (n.childCount <= 8) {
        for (const Edge* edge = begin; edge != end; ++edge) {
            if (edge->c == c)
                return edge->to;
        }
        return -1;
    }
    const Edge* found =
        std::lower_bound(begin, end, c, [](const Edge& e, char16_t value) { return e.c < value; });
    return found != end && found->c == c ? found->to : -1;
}

int CWordMatcher::Next(int state, char16_t c) const
{
    if (!m_used[c])
        return 0;
    while (state != 0) {
        const int to = Child(state, c);
        if (to >= 0)
            return to;
        state = m_nodes[state].fail;
    }
    return m_rootNext[c];
}

QList<CWordMatcher::Match> CWordMatcher::Find(QStringView text) const
{
    QList<Match> found;
    if (IsEmpty())
        return found;
    // Where in the text each of the last characters fed to the automaton stands, so that a
    // word found across separators gets its real start; a power of two, so a mask wraps it.
    size_t ring = 1;
    while (ring < size_t(m_maxLength))
        ring <<= 1;
    const size_t mask = ring - 1;
    std::vector<qsizetype> fed(ring, 0);
    size_t fedCount = 0;
    int state = 0;
    int separators = 0;
    const auto add = [&](int node, qsizetype end) {
        const Node& n = m_nodes[node];
        const qsizetype start = fed[(fedCount - size_t(n.length)) & mask];
        found.append({start, end - start, n.word});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        // Han characters, most of a novel, need neither folding nor the separator test.
        if (c < 0x3400 || c >= 0xA000) {
            const QChar folded = Fold(QChar(c));
            if (IsLineEnd(folded)) {
                state = 0;
                separators = 0;
                continue;
            }
            if (m_skipSeparators && IsSeparator(folded)) {
                if (state != 0 && ++separators > kMaxSeparators)
                    state = 0;
                continue;
            }
            c = folded.unicode();
        }
        separators = 0;
        state = Next(state, c);
        if (state == 0)
            continue;
        fed[fedCount & mask] = i;
        ++fedCount;
        if (m_nodes[state].word >= 0)
            add(state, i + 1);
        for (int out = m_nodes[state].output; out > 0; out = m_nodes[out].output)
            add(out, i + 1);
    }
    if (found.size() < 2)
        return found;
    // Leftmost first, the longest of those that start together, then nothing that overlaps.
    // Words that neither overlap nor nest come in that order already.
    const auto before = [](const Match& a, const Match& b) {
        return a.position != b.position ? a.position < b.position : a.length > b.length;
    };
    if (!std::is_sorted(found.begin(), found.end(), before))
        std::sort(found.begin(), found.end(), before);
    const auto overlaps = [](const Match& a, const Match& b) {
        return b.position < a.position + a.length;
    };
    if (std::adjacent_find(found.cbegin(), found.cend(), overlaps) == found.cend())
        return found;
    QList<Match> kept;
    qsizetype end = 0;
    for (const Match& match : std::as_const(found)) {
        if (match.position < end)
            continue;
        kept.append(match);
        end = match.position + match.length;
    }
    return kept;
}
