#include "novel/NovelIndex.h"

#include "app/AtomicFile.h"
#include "app/TextLines.h"
#include "novel/NovelNames.h"

#include <iterator>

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
    // Lines and fields are views into the loaded text: of a row only the four fields it keeps
    // are copied, and those copies are most of the cost of loading a large library.
    QStringView line;
    while (file.NextLine(line) == 0) {
        // A blank line (even a leading one) is no record; it would show as a nameless novel.
        if (line.isEmpty())
            continue;
        // As CFieldArray::Split would cut it: fields between TABs, empty ones kept; those past
        // the fourth are not looked at.
        NovelRecord& r = records.emplaceBack();
        QString* const fields[] = {&r.name, &r.id, &r.created, &r.modified};
        std::size_t next = 0;
        for (QStringView field : line.tokenize(u'\t')) {
            *fields[next] = field.toString();
            if (++next == std::size(fields))
                break;
        }
        // Most novels were never renamed: both stamps can share one string.
        if (r.modified == r.created)
            r.modified = r.created;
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
        for (const QString* field : {&r.name, &r.id, &r.created, &r.modified}) {
            text += *field;
            text += u'\t';
        }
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
    if (!NovelNames::IsStorable(record.name))
        return RefusedName(record.name);
    NovelRecord stored = record;
    stored.name = NovelNames::Normalized(record.name);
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
        if (r.id != id || r.name == stored)
            continue;
        r.name = stored;
        r.modified = FormatTimestamp(now);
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
        if (m_records[row].id == id)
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
        return r.name;
    case IdColumn:
        return r.id;
    case CreatedColumn:
        return r.created;
    case ModifiedColumn:
        return r.modified;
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
