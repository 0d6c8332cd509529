#pragma once

#include "tools/CodeSigner.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <zip.h>

// Fixtures of the online tests: ZIP packages made with libzip, digests, and programs signed with
// a throwaway key made for the test.
namespace OnlineFixtures
{

inline QByteArray Md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// A ZIP archive whose entries are given as (raw name, content) in order.
inline QByteArray MakeZip(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("made.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const auto& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.second.constData(),
                                                 zip_uint64_t(entry.second.size()), 0);
        if (!source || zip_file_add(archive, entry.first.constData(), source,
                                    ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(dir.filePath(QStringLiteral("made.zip")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray MakeZip(const QByteArray& name, const QByteArray& content)
{
    return MakeZip({{name, content}});
}

// The bytes with the signature of the key appended.
inline QByteArray Signed(const QByteArray& bytes, const QByteArray& privatePem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tosign"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    if (!CodeSigner::SignFile(path, privatePem))
        return {};
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A small program (shell script) that writes "ran" into markerPath.
inline QByteArray Script(const QString& markerPath)
{
    return "#!/bin/sh\necho ran > '" + QFile::encodeName(markerPath) + "'\nexit 0\n";
}

} // namespace OnlineFixtures
