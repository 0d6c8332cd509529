#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

class CNovelStore;
class CWorkProgress;

// 字数 as serial platforms count it. Counting walks the whole text, so callers that follow
// typing count once typing pauses.
namespace WordCount
{

enum class Rule {
    // Every character that is not white space (a pair of surrogates is one character).
    NonBlank,
    // Each Chinese character, plus each run of Latin letters or digits once; punctuation and
    // other symbols are not counted.
    Words,
};

qsizetype Count(QStringView text, Rule rule);

// The figures of these chapters of a novel, read through the store, by chapter id; a chapter
// that cannot be read counts 0. For a worker thread with a store of its own: progress counts
// chapters, and a cancel returns what was counted so far.
QHash<QString, qsizetype> CountChapters(const CNovelStore& store, const QString& novelId,
                                        const QStringList& chapterIds, Rule rule,
                                        CWorkProgress* progress = nullptr);

// The rule's name in data/goal.ini, and back; an unknown name reads as NonBlank.
QString RuleName(Rule rule);
Rule RuleFromName(QStringView name);

} // namespace WordCount
