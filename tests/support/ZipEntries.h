#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The entries of a ZIP archive held in memory, read with libzip as a reading program would, so
// that tests look into what the program packed rather than into its own reader.
namespace ZipEntries
{

struct Entry {
    QString name;
    QByteArray bytes;
    bool stored = false;
};

// In the archive's order; empty when it is not a readable archive.
QList<Entry> Read(const QByteArray& archive);

// The bytes of the entry of this name; empty when there is none.
QByteArray Bytes(const QList<Entry>& entries, const QString& name);

} // namespace ZipEntries
