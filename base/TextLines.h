#pragma once

#include "base/FileResult.h"

#include <QString>

// Reads a text file line by line (a run of CR and LF is one break, lines come back trimmed of
// ASCII blanks) and doubles as a line accumulator for building a text in memory.
class CTextLines
{
public:
    virtual ~CTextLines() = default;

    // 0 on success; 1 when the file cannot be opened (the text is then empty). The text ends at
    // the first NUL byte of the file.
    int Load(const QString& path);
    void SetText(const QString& text);
    void Rewind() { m_position = 0; }

    // Each returns 0 with the line in out, or 1 at the end of the text (out unchanged).
    int NextLine(QString& out);
    // As above without copying: out views the loaded text and stays valid until the text is
    // next loaded, set or appended to.
    int NextLine(QStringView& out);
    // Reads on to the line equal to key, ignoring the case of ASCII letters.
    int FindLine(const QString& key, QString& out);
    // Reads on to the next line that does not begin with "//".
    int NextValueLine(QString& out);

    void AppendLine(const QString& line);
    FileResult Save(const QString& path) const;

    const QString& Text() const { return m_text; }
    int Length() const { return static_cast<int>(m_length); }

private:
    QString m_text;
    qsizetype m_length = 0;
    qsizetype m_position = 0;
};

// Removes the blanks a line may carry (space, tab, CR, LF, vertical tab, form feed). Unlike
// QString::trimmed it keeps the ideographic space, which is part of a Chinese text.
QString TrimAsciiBlanks(QStringView text);
