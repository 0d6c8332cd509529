#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here: written whole to a temporary file beside the
// target, flushed and renamed over it, so a crash leaves either the old or the new content.
FileResult WriteWholeFile(const QString& path, const QByteArray& bytes);

// Encodes the text for a file (GB18030) and writes it as above. Line ends are written as held.
FileResult WriteTextFile(const QString& path, const QString& text);

// Reads a whole file. Fails (and leaves bytes empty) when the file cannot be opened.
FileResult ReadWholeFile(const QString& path, QByteArray& bytes);
