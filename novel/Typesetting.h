#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// How a chapter is laid out for posting.
struct TypesetOptions {
    // One blank line between paragraphs, else none.
    bool blankLine = true;
};

// How many changes of each kind typesetting makes, for a preview before anything changes.
struct TypesetCounts {
    int indents = 0;
    int blankLines = 0;
    int trailingBlanks = 0;
    int widths = 0;
    int quotes = 0;

    int Total() const { return indents + blankLines + trailingBlanks + widths + quotes; }
    TypesetCounts& operator+=(const TypesetCounts& other);
};

// A paragraph whose quotation marks cannot be paired: left as it is and shown to the writer.
struct UnpairedParagraph {
    // Counted among the paragraphs with text, from 1: the same before and after typesetting.
    int paragraph = 0;
    // The line of the text as it was given, from 1.
    int line = 0;
    QString text;
};

struct TypesetResult {
    QString text;
    bool changed = false;
    TypesetCounts counts;
    QList<UnpairedParagraph> unpaired;
};

// Lays out a chapter text ("\n"-separated paragraphs) the way web-novel sites show it: every
// paragraph indented by two full-width spaces, none or one blank line between paragraphs, no
// blanks at line ends, Chinese punctuation full-width and quotation marks paired. Typesetting a
// typeset text changes nothing.
namespace Typesetting
{

TypesetResult Typeset(QStringView text, const TypesetOptions& options);

} // namespace Typesetting
