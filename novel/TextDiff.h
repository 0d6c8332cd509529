#pragma once

#include <QList>
#include <QString>

// The lines two texts share and the lines only one of them has, in reading order, for showing
// an earlier version against the current text.
namespace TextDiff
{

enum class Op { Same, Removed, Added };

struct Line {
    Op op;
    QString text;
};

// Removed lines are only in before, added lines only in after. Texts are "\n"-separated.
QList<Line> Lines(const QString& before, const QString& after);

} // namespace TextDiff
