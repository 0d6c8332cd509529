#pragma once

#include "base/FileResult.h"

#include <QDateTime>
#include <QString>

class CNovelIndex;
class CNovelStore;

// Copies a novel as a new novel of the same library: new id, copies of its files, and a row
// named after the source with the time of the backup.
namespace NovelBackup
{

// The source name without an earlier backup suffix, followed by "(备份YYYY年MM月DD日HH时MM分)".
QString BackupName(const QString& name, const QDateTime& when);

struct Result {
    FileResult file;
    QString newId;
};

// Backs up the novel of the given row. On failure (of the copy or of the index save) no row is
// added and no copy is left.
Result BackupNovel(CNovelIndex& index, CNovelStore& store, int row,
                   const QDateTime& now = QDateTime::currentDateTime());

} // namespace NovelBackup
