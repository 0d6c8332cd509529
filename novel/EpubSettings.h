#pragma once

#include "base/FileResult.h"

#include <QString>

// What an EPUB export remembers between runs, in data/epub.ini: "[AUTHOR]" and the author's
// name on the next line.
struct EpubSettings {
    QString author;

    // programFolder ends with "/". An empty author where the file or the value is missing.
    static EpubSettings Read(const QString& programFolder);
    FileResult Write(const QString& programFolder) const;

    // The name as one line without blanks around it, as it is stored and put into a book.
    static QString CleanAuthor(QStringView author);
};
