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
    Result result;
    if (row < 0 || row >= index.Count()) {
        result.file = FileResult::Failure(index.IndexPath(), QStringLiteral("没有这一行"));
        return result;
    }
    const NovelRecord source = index.Record(row);
    result.newId = NovelIds::MakeNovelId(
        now, [&](const QString& id) { return store.NovelExists(id) || index.RowOf(id) >= 0; });
    // A partial copy would pass for a complete backup, so a failed copy leaves nothing behind.
    result.file = store.CopyNovelFolder(source.Id(), result.newId);
    if (!result.file) {
        store.DeleteNovelFolder(result.newId);
        return result;
    }
    // The row is added only once the index holding it is saved; without it the copy would be a
    // folder no row leads to.
    const QString stamp = CNovelIndex::FormatTimestamp(now);
    result.file =
        index.AppendNovelRecord({BackupName(source.Name(), now), result.newId, stamp, stamp});
    if (!result.file)
        store.DeleteNovelFolder(result.newId);
    return result;
}

} // namespace NovelBackup
