#pragma once

#include <QString>
#include <QStringView>
#include <utility>

// One novel of the library. Its four fields share one string, in the form of its line in the
// index file, so that loading a large library costs one allocation per novel.
class NovelRecord
{
public:
    NovelRecord() : NovelRecord(QString(), QString(), QString(), QString()) {}
    NovelRecord(const QString& name, const QString& id, const QString& created,
                const QString& modified);
    // Fields between TABs, empty ones kept, missing ones empty, those past the fourth ignored.
    static NovelRecord FromIndexLine(QStringView line);

    QString Name() const { return NameView().toString(); }
    QString Id() const { return IdView().toString(); }
    QString Created() const { return CreatedView().toString(); }
    QString Modified() const { return ModifiedView().toString(); }

    // Views into the record, valid while it is neither changed nor destroyed.
    QStringView NameView() const { return Field(0, m_idAt); }
    QStringView IdView() const { return Field(m_idAt, m_createdAt); }
    QStringView CreatedView() const { return Field(m_createdAt, m_modifiedAt); }
    QStringView ModifiedView() const { return Field(m_modifiedAt, m_fields.size()); }
    // Ids are compared exactly.
    bool HasId(QStringView id) const { return IdView() == id; }

    // Every field followed by a TAB, as the record is stored (without the line end).
    const QString& IndexLine() const { return m_fields; }

private:
    // The field from its start to the TAB that ends it, which is just before the next start.
    QStringView Field(qsizetype from, qsizetype next) const
    {
        return QStringView(m_fields).sliced(from, next - 1 - from);
    }

    NovelRecord(QString fields, qsizetype idAt, qsizetype createdAt, qsizetype modifiedAt)
        : m_fields(std::move(fields)), m_idAt(idAt), m_createdAt(createdAt),
          m_modifiedAt(modifiedAt)
    {
    }

    QString m_fields;
    qsizetype m_idAt = 0;
    qsizetype m_createdAt = 0;
    qsizetype m_modifiedAt = 0;
};
