#pragma once

#include "base/FileResult.h"
#include "base/TextLines.h"

#include <QString>
#include <QStringList>

// Reader of key files: a line "[KEY]" followed by its value line, or by a list of value lines
// closed by an end marker. Lines beginning with "//" are skipped where a value is looked for.
// Every look-up starts from the top, so one object answers any number of them in any order.
class CKeyFile
{
public:
    // A missing file reads as an empty text with success; one that cannot be read fails and
    // reads as empty too, so every value then falls back to its default.
    FileResult Load(const QString& path);
    void SetText(const QString& text);

    // The value after the first line equal to key (ASCII case ignored), or "" when missing.
    QString GetValue(const QString& key);
    // Whether a line equal to key (ASCII case ignored) is present.
    bool HasKey(const QString& key);
    // The entries between beginKey and the first line equal to endMarker (case-sensitive) or
    // the end of the text; at most max of them.
    QStringList GetList(const QString& beginKey, const QString& endMarker, int max);

private:
    CTextLines m_lines;
};
