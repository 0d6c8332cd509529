#pragma once

#include "base/FileResult.h"

#include <QList>
#include <QString>
#include <QStringList>

// The word lists of the check before publishing: the writer's sensitive words and own typos
// (text files under data/, UTF-8 or GB18030), and the typo list the program ships.
namespace CheckLists
{

struct Typo {
    QString wrong;
    QString right;
};

// A writer's list as its file holds it, so that an edit is written back the same way.
struct ListFile {
    enum class Encoding { Utf8, Utf8Bom, Gb18030 };
    QString text; // with "\n" line ends
    // A new file is written as the program's other files are: GB18030 with CR LF.
    Encoding encoding = Encoding::Gb18030;
    bool crlf = true;
};

QString SensitivePath(const QString& programFolder); // data/sensitive.txt
QString TyposPath(const QString& programFolder);     // data/typos.txt

// Valid UTF-8 (with or without a byte-order mark) is read as UTF-8, anything else as GB18030.
// A missing file is an empty list and success.
FileResult ReadListFile(const QString& path, ListFile& file);
FileResult WriteListFile(const QString& path, const ListFile& file);

// One word a line; blank lines and lines starting with "#" are skipped, spaces around a word
// dropped.
QStringList SensitiveWords(const QString& text);
// "错→对" a line, skipped as above; a line without both sides, or with equal sides, is counted
// in skipped and left out.
QList<Typo> ParseTypos(const QString& text, int* skipped = nullptr);
// The list the program ships (a resource).
QList<Typo> ShippedTypos();

// Both writer's lists read from the program folder; the writer's typos come before the
// shipped ones, so that the writer's correction of a word wins. A list that cannot be read
// is reported in failures and taken as empty.
struct Lists {
    QStringList sensitive;
    QList<Typo> typos;
};
Lists Load(const QString& programFolder, QList<FileResult>* failures = nullptr);

} // namespace CheckLists
