#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringView>

// One novel of the library. Its four fields are views into one string, its line in the index
// file, so that loading a large library costs one allocation per novel and a row that is not
// edited is written back as it was read.
class NovelRecord
{
public:
    NovelRecord() : NovelRecord(QString(), QString(), QString(), QString()) {}
    // A new row: every field followed by a TAB.
    NovelRecord(const QString& name, const QString& id, const QString& created,
                const QString& modified);
    // A line as read, without its line end. Blanks around the line belong to no field; TABs
    // separate the fields, empty ones kept, missing ones empty, those past the fourth ignored.
    // bytes: the line as stored, when encoding the line would not give it back.
    static NovelRecord FromIndexLine(QStringView line, QByteArray bytes = QByteArray());

    QString Name() const { return NameView().toString(); }
    QString Id() const { return IdView().toString(); }
    QString Created() const { return CreatedView().toString(); }
    QString Modified() const { return ModifiedView().toString(); }

    // Views into the record, valid while it is neither changed nor destroyed.
    QStringView NameView() const { return Field(0); }
    QStringView IdView() const { return Field(1); }
    QStringView CreatedView() const { return Field(2); }
    QStringView ModifiedView() const { return Field(3); }
    // Ids are compared exactly.
    bool HasId(QStringView id) const { return IdView() == id; }

    // The line as it is stored, without the line end.
    const QString& IndexLine() const { return m_line; }
    // The stored bytes of the line where they differ from the encoded IndexLine(), else null.
    const QByteArray& LineBytes() const { return m_bytes; }

private:
    static constexpr int kFields = 4;

    QStringView Field(int i) const
    {
        return QStringView(m_line).sliced(m_start[i], m_end[i] - m_start[i]);
    }
    NovelRecord(QString line, QByteArray bytes);
    void LocateFields();

    QString m_line;
    QByteArray m_bytes;
    // Offsets into m_line; a 256 MiB file bound keeps them within int.
    int m_start[kFields] = {};
    int m_end[kFields] = {};
};

// Its members are relocatable, so a growing list of records moves them as bytes.
Q_DECLARE_TYPEINFO(NovelRecord, Q_RELOCATABLE_TYPE);
