#include "novel/NovelIndex.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"
#include "novel/NovelNames.h"

namespace
{

// The lines of the file as byte ranges, split as CTextLines splits text: a line ends at CR or
// LF and a run of them is one break. CR and LF never occur inside a GB18030 character.
template <typename Each> void ForEachByteLine(const QByteArray& bytes, const Each& each)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        qsizetype end = at;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        each(QByteArrayView(data + at, end - at));
        while (end < size && (data[end] == '\r' || data[end] == '\n'))
            ++end;
        at = end;
    }
}

bool IsBlankLine(QStringView line)
{
    return TrimBlanksKeepingTabs(line).isEmpty();
}

} // namespace

CNovelIndex::CNovelIndex(const QString& indexPath, QObject* parent)
    : QAbstractTableModel(parent), m_path(indexPath),
      m_loaded(FileResult::Failure(indexPath, QStringLiteral("书库索引尚未读取，不能写入")))
{
}

QString CNovelIndex::FormatTimestamp(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

FileResult CNovelIndex::LoadNovelIndex()
{
    QByteArray bytes;
    const FileResult read = ReadWholeFile(m_path, bytes);
    QList<NovelRecord> records;
    bool exact = true;
    const QString text = TextCodec::Decode(bytes, &exact);
    if (exact) {
        // Lines are views into the decoded text; a row copies its line once, into its record.
        CTextLines lines;
        lines.SetText(text);
        QStringView line;
        while (lines.NextRawLine(line)) {
            // A blank line (even a leading one) is no record; it would show as a nameless novel.
            if (!IsBlankLine(line))
                records.append(NovelRecord::FromIndexLine(line));
        }
    } else {
        // Some line reads differently from its bytes (a GBK euro sign): line by line, and such
        // a line keeps its bytes for writing back.
        ForEachByteLine(bytes, [&](QByteArrayView lineBytes) {
            bool lineExact = true;
            const QString line = TextCodec::Decode(lineBytes, &lineExact);
            if (!IsBlankLine(line))
                records.append(NovelRecord::FromIndexLine(
                    line, lineExact ? QByteArray() : lineBytes.toByteArray()));
        });
    }
    beginResetModel();
    m_records = read ? std::move(records) : QList<NovelRecord>();
    endResetModel();
    m_edited = false;
    if (read) {
        m_loaded = read;
        m_unedited = std::move(bytes);
        return read;
    }
    m_unedited.clear();
    m_loaded = FileResult::Failure(
        m_path, QStringLiteral("书库索引无法读取（%1），为保护书库不写入").arg(read.message));
    return m_loaded;
}

FileResult CNovelIndex::Writable() const
{
    return m_loaded ? FileResult::Success() : m_loaded;
}

QByteArray CNovelIndex::FileBytes(const NovelRecord* appended) const
{
    if (!m_edited && !appended)
        return m_unedited;
    QByteArray bytes;
    bytes.reserve(m_unedited.size() + 128);
    // Rows that encode as they read go through the encoder together, the others as their bytes.
    QString pending;
    const auto add = [&](const NovelRecord& r) {
        if (r.LineBytes().isNull()) {
            pending += r.IndexLine();
            pending += QLatin1String("\r\n");
            return;
        }
        bytes += TextCodec::Encode(pending);
        pending.clear();
        bytes += r.LineBytes();
        bytes += "\r\n";
    };
    for (const NovelRecord& r : m_records)
        add(r);
    if (appended)
        add(*appended);
    bytes += TextCodec::Encode(pending);
    return bytes;
}

void CNovelIndex::MarkEdited()
{
    m_edited = true;
    m_unedited.clear();
}

FileResult CNovelIndex::SaveNovelIndex() const
{
    if (FileResult writable = Writable(); !writable)
        return writable;
    return WriteWholeFile(m_path, FileBytes(nullptr));
}

FileResult CNovelIndex::RefusedName(const QString& name) const
{
    return FileResult::Failure(m_path, QStringLiteral("小说名称不能保存：%1").arg(name));
}

NovelRecord CNovelIndex::Stored(const NovelRecord& record) const
{
    return NovelRecord(NovelNames::Normalized(record.NameView()), record.Id(), record.Created(),
                       record.Modified());
}

FileResult CNovelIndex::AddNovelRow(const QString& name, const QString& id, const QDateTime& now)
{
    if (FileResult writable = Writable(); !writable)
        return writable;
    if (!NovelNames::IsStorable(name))
        return RefusedName(name);
    const QString stamp = FormatTimestamp(now);
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    m_records.append(Stored({name, id, stamp, stamp}));
    endInsertRows();
    MarkEdited();
    return SaveNovelIndex();
}

FileResult CNovelIndex::AppendNovelRecord(const NovelRecord& record)
{
    if (FileResult writable = Writable(); !writable)
        return writable;
    if (!NovelNames::IsStorable(record.NameView()))
        return RefusedName(record.Name());
    const NovelRecord stored = Stored(record);
    if (FileResult written = WriteWholeFile(m_path, FileBytes(&stored)); !written)
        return written;
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    m_records.append(stored);
    endInsertRows();
    MarkEdited();
    return FileResult::Success();
}

CNovelIndex::UpdateResult CNovelIndex::UpdateNovelRow(const QString& id, const QString& name,
                                                      const QDateTime& now)
{
    UpdateResult result;
    if (result.write = Writable(); !result.write)
        return result;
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
        MarkEdited();
        emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
        result.changed = true;
        result.write = SaveNovelIndex();
        break;
    }
    return result;
}

FileResult CNovelIndex::DeleteNovelRow(int row)
{
    if (FileResult writable = Writable(); !writable)
        return writable;
    if (row < 0 || row >= Count())
        return FileResult::Failure(m_path, QStringLiteral("没有这一行"));
    beginRemoveRows(QModelIndex(), row, row);
    m_records.removeAt(row);
    endRemoveRows();
    MarkEdited();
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
