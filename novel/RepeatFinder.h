#pragma once

#include <QList>
#include <QStringView>
#include <vector>

// Repetition a reader notices: the same word of 2 to 6 Chinese characters again within a short
// distance, and paragraphs in a row that open with the same words. Words are runs of Chinese
// characters: punctuation and other characters end them and are never part of a repeat.
class CRepeatFinder
{
public:
    static constexpr int kMinWord = 2;
    static constexpr int kMaxWord = 6;

    struct Repeat {
        qsizetype position; // of the later occurrence
        qsizetype length;
        qsizetype earlier; // position of the occurrence it repeats
    };

    CRepeatFinder();

    // A word whose later occurrence begins at most distance characters after the earlier one
    // ends; the longest such word at each place, and nothing inside one already reported. Not
    // reported: a word right after itself (研究研究, 哈哈哈哈: doubling is a form, not a slip)
    // and the most common two-character words (他们, 没有 ...), which every page repeats.
    QList<Repeat> RepeatedWords(QStringView text, int distance);

    // Paragraphs in a row (blank lines between them do not count) whose first Chinese
    // characters, after the indent and an opening quote, are the same for at least kMinWord
    // characters: the later paragraph's opening, up to kMaxWord characters.
    static QList<Repeat> RepeatedOpenings(QStringView text);

private:
    // The last position of each character, counted on across the texts scanned so far.
    std::vector<qint64> m_last;
    qint64 m_base = 0;
};
