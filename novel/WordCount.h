#pragma once

#include <QString>
#include <QStringView>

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

// The rule's name in data/goal.ini, and back; an unknown name reads as NonBlank.
QString RuleName(Rule rule);
Rule RuleFromName(QStringView name);

} // namespace WordCount
