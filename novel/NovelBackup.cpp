#include "novel/NovelBackup.h"

#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"

namespace NovelBackup
{

QString BackupName(const QString& name, const QDateTime& when)
{
    const qsizetype mark = name.indexOf(QStringLiteral("(备份"));
    const QString base = mark > 0 ? name.left(mark) : name;
    const QDate d = when.date();
    const QTime t = when.time();
    return base + QStringLiteral("(备份%1年%2月%3日%4时%5分)")
                      .arg(d.year(), 4, 10, QLatin1Char('0'))
                      .arg(d.month(), 2, 10, QLatin1Char('0'))
                      .arg(d.day(), 2, 10, QLatin1Char('0'))
                      .arg(t.hour(), 2, 10, QLatin1Char('0'))
                      .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

Result BackupNovel(CNovelIndex& index, CNovelStore& store, int row, const QDateTime& now)
{
    if (row < 0 || row >= index.Count()) {
        Result result;
        result.file = FileResult::Failure(index.IndexPath(), QStringLiteral("没有这一行"));
        return result;
    }
    const NovelRecord source = index.Record(row);
    const Result copied = CopyNovel(
        store, [&](const QString& id) { return index.RowOf(id) >= 0; }, source.Id(), now);
    return AddBackupRow(index, store, source.Name(), copied, now);
}

Result CopyNovel(CNovelStore& store, const std::function<bool(const QString&)>& taken,
                 const QString& sourceId, const QDateTime& now, CWorkProgress* progress)
{
    Result result;
    result.newId = NovelIds::MakeNovelId(
        now, [&](const QString& id) { return store.NovelExists(id) || (taken && taken(id)); });
    // A partial copy would pass for a complete backup, so a failed copy leaves nothing behind.
    result.file = store.MarkImporting(result.newId);
    if (result.file)
        result.file = store.CopyNovelFolder(sourceId, result.newId, progress);
    if (!result.file)
        store.DeleteNovelFolder(result.newId);
    return result;
}

Result AddBackupRow(CNovelIndex& index, CNovelStore& store, const QString& sourceName,
                    const Result& copied, const QDateTime& now)
{
    Result result = copied;
    if (!result.file)
        return result;
    // The row is added only once the index holding it is saved; without it the copy would be a
    // folder no row leads to.
    const QString stamp = CNovelIndex::FormatTimestamp(now);
    if (index.RowOf(result.newId) >= 0)
        result.file = FileResult::Failure(index.IndexPath(),
                                          QStringLiteral("小说编号已被占用，请重新备份。"));
    else
        result.file =
            index.AppendNovelRecord({BackupName(sourceName, now), result.newId, stamp, stamp});
    if (!result.file)
        store.DeleteNovelFolder(result.newId);
    else
        store.UnmarkImporting(result.newId);
    return result;
}

} // namespace NovelBackup
