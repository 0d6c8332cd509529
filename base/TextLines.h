#pragma once

#include "base/FileResult.h"

#include <QString>
#include <QStringView>

// Reads a text line by line: a line ends at CR or LF, a run of CR and LF is one break, and lines
// come back trimmed of blanks. TAB is never trimmed, since it separates the fields of a line.
class CTextLines
{
public:
    // Decodes the whole file (NUL and damaged bytes kept, see TextCodec). A missing file reads as
    // an empty text with success; a file that exists and cannot be read fails, text empty.
    FileResult Load(const QString& path);
    // For a key file that arrives in memory rather than from a file.
    void SetText(const QString& text);
    void Rewind();

    // Each gives the next line in out, or false at the end of the text (out unchanged).
    bool NextLine(QString& out);
    // As above without copying: out views the text and stays valid until it is next loaded or
    // set.
    bool NextLine(QStringView& out);
    // The line as it stands between its breaks, untrimmed.
    bool NextRawLine(QStringView& out);
    // Reads on to the line equal to key, ignoring TABs around it and the case of ASCII letters.
    bool FindLine(const QString& key, QString& out);
    // Reads on to the next line that does not begin with "//" (TABs around it ignored).
    bool NextValueLine(QString& out);

private:
    QString m_text;
    qsizetype m_position = 0;
    // Where the next CR and LF stand at or after m_position (size when there is none). Each is
    // searched for again only once passed, so reading every line costs one pass whatever the
    // line ends are.
    qsizetype m_nextCr = -1;
    qsizetype m_nextLf = -1;
};

// Removes the ASCII white space a value may carry (space, tab, CR, LF, vertical tab, form
// feed). Unlike QString::trimmed it keeps the ideographic space, which is part of a Chinese text.
QString TrimAsciiBlanks(QStringView text);

// As TrimAsciiBlanks, but keeps TABs: for lines whose fields are separated by TAB.
QStringView TrimBlanksKeepingTabs(QStringView text);
