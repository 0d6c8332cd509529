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

    // A missing file is an empty library; malformed lines load as they split.
    void LoadNovelIndex();
    FileResult SaveNovelIndex() const;

    // Appends a row stamped now and saves. A name that cannot be stored is refused.
    FileResult AddNovelRow(const QString& name, const QString& id,
                           const QDateTime& now = QDateTime::currentDateTime());
    // Appends a complete record and saves (the backup brings its own stamps).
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

    QString m_path;
    QList<NovelRecord> m_records;
};
