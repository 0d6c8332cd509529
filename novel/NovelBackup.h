#pragma once

#include "base/FileResult.h"

#include <QDateTime>
#include <QString>
#include <functional>

class CNovelIndex;
class CNovelStore;
class CWorkProgress;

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
// BackupNovel in two steps, for a worker thread: the copy, under an id that neither the store
// nor taken (the ids of the index's rows when the backup began) holds; then, on the index's
// thread, the row. Until its row is in, the copy is marked as unfinished, so that one cut short
// by a kill is removed at the next start. progress counts files; a cancel leaves no copy.
Result CopyNovel(CNovelStore& store, const std::function<bool(const QString&)>& taken,
                 const QString& sourceId, const QDateTime& now, CWorkProgress* progress = nullptr);
// Adds the row of a copy CopyNovel made of the novel named sourceName; on failure removes the
// copy. copied.file tells how the copy went.
Result AddBackupRow(CNovelIndex& index, CNovelStore& store, const QString& sourceName,
                    const Result& copied, const QDateTime& now);

} // namespace NovelBackup
