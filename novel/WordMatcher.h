#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

// Finds every word of a list in a text in one pass (Aho–Corasick over folded text), so a check
// costs the same with ten words or ten thousand. Text and words are compared folded: full-width
// letters, digits and signs as their half-width forms, the ideographic space as a space, and
// letters without case. With separators allowed, a word is also found with up to
// kMaxSeparators separator characters (spaces, punctuation, symbols, zero-width marks; see
// IsSeparator) between any two of its characters, as in "敏*感" or "敏 感"; never across a line.
class CWordMatcher
{
public:
    static constexpr int kMaxSeparators = 2;

    struct Match {
        qsizetype position;
        qsizetype length;
        int word; // index into the words given
    };

    // Empty words (also words of separators only, when they are skipped) are never found.
    CWordMatcher(const QStringList& words, bool skipSeparators);

    // Leftmost-longest matches, ascending and not overlapping, in the text's own positions.
    QList<Match> Find(QStringView text) const;
    bool IsEmpty() const { return m_nodes.size() <= 1; }

    // The character as the matcher compares it (one UTF-16 unit to one).
    static QChar Fold(QChar c);
    // A character that may stand between the characters of a word without hiding it.
    static bool IsSeparator(QChar folded);

private:
    struct Node {
        int fail = 0;
        int output = 0; // the nearest shorter word ending here (0: none)
        int word = -1;  // the word that ends at this node
        int length = 0; // its length in the characters fed to the automaton
        int firstChild = -1;
        int childCount = 0;
    };
    struct Edge {
        char16_t c;
        int to;
    };

    int Next(int state, char16_t c) const;
    int Child(int node, char16_t c) const;

    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;   // each node's children sorted by character, side by side
    std::vector<int> m_rootNext; // 65536 entries: the root's step for each character
    std::vector<bool> m_used;    // characters that occur in some word
    int m_maxLength = 1;
    bool m_skipSeparators;
};
