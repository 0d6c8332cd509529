#pragma once

#include "base/FileResult.h"
#include "novel/NovelRecord.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

// The library index, xsdata/xs.ini: one row per novel in the order they were added, rewritten
// whole after every change. It is the model behind the novel list.
class CNovelIndex : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, EditColumn, DeleteColumn, IdColumn, CreatedColumn, ModifiedColumn };
    static constexpr int kColumnCount = 6;

    struct UpdateResult {
        bool changed = false;
        FileResult write;
    };

    explicit CNovelIndex(const QString& indexPath, QObject* parent = nullptr);

    // A missing file is an empty library; malformed lines load as they split. Until a load has
    // succeeded every write is refused, so a library that could not be read is never written
    // over: a failed load says why, and so does every write after it.
    FileResult LoadNovelIndex();
    // Rows that were not edited are written as they were read; an index not edited at all since
    // it was loaded is written back byte for byte.
    FileResult SaveNovelIndex() const;

    // Appends a row stamped now and saves; the row stays even when the save fails. A name that
    // cannot be stored is refused.
    FileResult AddNovelRow(const QString& name, const QString& id,
                           const QDateTime& now = QDateTime::currentDateTime());
    // Saves the rows with a complete record appended (the backup brings its own stamps), and
    // adds the row only when that save succeeded.
    FileResult AppendNovelRecord(const NovelRecord& record);
    // Renames the first row with this id whose name differs, stamps its modified time and
    // saves; nothing is written when no row changes.
    UpdateResult UpdateNovelRow(const QString& id, const QString& name,
                                const QDateTime& now = QDateTime::currentDateTime());
    FileResult DeleteNovelRow(int row);

    static QString FormatTimestamp(const QDateTime& time);

    int Count() const { return static_cast<int>(m_records.size()); }
    const NovelRecord& Record(int row) const { return m_records[row]; }
    int RowOf(const QString& id) const;
    QString IndexPath() const { return m_path; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    FileResult RefusedName(const QString& name) const;
    // Success when the file may be written, else why not.
    FileResult Writable() const;
    NovelRecord Stored(const NovelRecord& record) const;
    QByteArray FileBytes(const NovelRecord* appended) const;
    void MarkEdited();

    QString m_path;
    QList<NovelRecord> m_records;
    // Failure until a load succeeds.
    FileResult m_loaded;
    // The file as loaded, while no row has changed since.
    QByteArray m_unedited;
    bool m_edited = false;
};
