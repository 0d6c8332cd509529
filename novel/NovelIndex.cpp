#include "novel/NovelIndex.h"

#include "base/AtomicFile.h"
#include "base/TextLines.h"
#include "novel/NovelNames.h"

CNovelIndex::CNovelIndex(const QString& indexPath, QObject* parent)
    : QAbstractTableModel(parent), m_path(indexPath)
{
}

QString CNovelIndex::FormatTimestamp(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void CNovelIndex::LoadNovelIndex()
{
    CTextLines file;
    file.Load(m_path);
    QList<NovelRecord> records;
    // Lines and fields are views into the loaded text; a row copies them once, into its record.
    QStringView line;
    while (file.NextLine(line) == 0) {
        // A blank line (even a leading one) is no record; it would show as a nameless novel.
        if (!line.isEmpty())
            records.append(NovelRecord::FromIndexLine(line));
    }
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

FileResult CNovelIndex::SaveNovelIndex() const
{
    QString text;
    text.reserve(m_records.size() * 64);
    for (const NovelRecord& r : m_records) {
        text += r.IndexLine();
        text += QLatin1String("\r\n");
    }
    return WriteTextFile(m_path, text);
}

FileResult CNovelIndex::RefusedName(const QString& name) const
{
    return FileResult::Failure(m_path, QStringLiteral("invalid novel name: %1").arg(name));
}

FileResult CNovelIndex::AddNovelRow(const QString& name, const QString& id, const QDateTime& now)
{
    const QString stamp = FormatTimestamp(now);
    return AppendNovelRecord({name, id, stamp, stamp});
}

FileResult CNovelIndex::AppendNovelRecord(const NovelRecord& record)
{
    const QStringView name = record.NameView();
    if (!NovelNames::IsStorable(name))
        return RefusedName(name.toString());
    const NovelRecord stored(NovelNames::Normalized(name), record.Id(), record.Created(),
                             record.Modified());
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    m_records.append(stored);
    endInsertRows();
    return SaveNovelIndex();
}

CNovelIndex::UpdateResult CNovelIndex::UpdateNovelRow(const QString& id, const QString& name,
                                                      const QDateTime& now)
{
    UpdateResult result;
    if (!NovelNames::IsStorable(name)) {
        result.write = RefusedName(name);
        return result;
    }
    const QString stored = NovelNames::Normalized(name);
    for (int row = 0; row < Count(); ++row) {
        NovelRecord& r = m_records[row];
        if (!r.HasId(id) || r.NameView() == stored)
            continue;
        r = NovelRecord(stored, r.Id(), r.Created(), FormatTimestamp(now));
        emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
        result.changed = true;
        result.write = SaveNovelIndex();
        break;
    }
    return result;
}

FileResult CNovelIndex::DeleteNovelRow(int row)
{
    if (row < 0 || row >= Count())
        return FileResult::Failure(m_path, QStringLiteral("no such row"));
    beginRemoveRows(QModelIndex(), row, row);
    m_records.removeAt(row);
    endRemoveRows();
    return SaveNovelIndex();
}

int CNovelIndex::RowOf(const QString& id) const
{
    for (int row = 0; row < Count(); ++row) {
        if (m_records[row].HasId(id))
            return row;
    }
    return -1;
}

int CNovelIndex::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int CNovelIndex::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CNovelIndex::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || role != Qt::DisplayRole)
        return QVariant();
    const NovelRecord& r = m_records[index.row()];
    switch (index.column()) {
    case NameColumn:
        return r.Name();
    case IdColumn:
        return r.Id();
    case CreatedColumn:
        return r.Created();
    case ModifiedColumn:
        return r.Modified();
    default:
        return QVariant();
    }
}

QVariant CNovelIndex::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char16_t* const kTitles[kColumnCount] = {u"小说名称", u"编辑小说", u"删除小说",
                                                          u"标记",     u"创建时间", u"修改时间"};
    if (section < 0 || section >= kColumnCount)
        return QVariant();
    return QString::fromUtf16(kTitles[section]);
}
