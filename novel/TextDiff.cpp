/*
 * Compares two texts line by line: the lines they share at both ends are cut off, and only the
 * middle is searched for a longest common subsequence. Head, middle and tail are appended in that
 * order, so the result reads from top to bottom. An empty text counts as one empty line, since
 * split gives one part for it.
 */
#include "novel/TextDiff.h"

#include <QStringList>
#include <vector>

namespace
{

// Beyond this many cells the table would take too long and too much memory: the differing
// middle is then shown as removed and added whole.
constexpr qsizetype kMaxCells = qsizetype(4) * 1024 * 1024;

} // namespace

namespace TextDiff
{

QList<Line> Lines(const QString& before, const QString& after)
{
    const QStringList a = before.split(u'\n');
    const QStringList b = after.split(u'\n');
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    // Both bounds leave out the head, so no line is matched twice: for "a" against "a\na" the head
    // takes 1 line, tail stays 0 and one "a" is Added.
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const qsizetype n = a.size() - head - tail;
    const qsizetype m = b.size() - head - tail;

    QList<Line> lines;
    for (qsizetype i = 0; i < head; ++i)
        lines.append({Op::Same, a[i]});
    if ((n + 1) * (m + 1) > kMaxCells) {
        for (qsizetype i = 0; i < n; ++i)
            lines.append({Op::Removed, a[head + i]});
        for (qsizetype j = 0; j < m; ++j)
            lines.append({Op::Added, b[head + j]});
    } else {
        // Longest common subsequence of the middle lines, read from the end.
        std::vector<int> table(size_t((n + 1) * (m + 1)), 0);
        // Row n and column m stay 0, so the fill below needs no bounds check at i + 1 or j + 1.
        const auto at = [&](qsizetype i, qsizetype j) -> int& {
            return table[size_t(i * (m + 1) + j)];
        };
        for (qsizetype i = n - 1; i >= 0; --i) {
            for (qsizetype j = m - 1; j >= 0; --j)
                at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1
                                                      : qMax(at(i + 1, j), at(i, j + 1));
        }
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[head + i] == b[head + j]) {
                lines.append({Op::Same, a[head + i]});
                ++i;
                ++j;
            } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
                // A tie goes to removal, so a replaced line shows as Removed and then Added.
                lines.append({Op::Removed, a[head + i]});
                ++i;
            } else {
                lines.append({Op::Added, b[head + j]});
                ++j;
            }
        }
    }
    for (qsizetype i = a.size() - tail; i < a.size(); ++i)
        lines.append({Op::Same, a[i]});
    return lines;
}

} // namespace TextDiff
