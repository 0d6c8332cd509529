#pragma once

#include <QString>

// Takes the first file out of a downloaded ZIP archive (libzip). The file is written into
// intoFolder (ending with "/"; the archive's folder when empty) under the name stored in the
// archive, which must be a plain file name: an entry name with folders, "..", or a folder entry
// is refused. The file gets the entry's modification time and no execute permission.
// 0 with extractedPath set, 1 on any failure (nothing left behind).
int UnpackFirstEntry(const QString& archivePath, QString& extractedPath,
                     const QString& intoFolder = QString());
