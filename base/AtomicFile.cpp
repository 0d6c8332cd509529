#include "base/AtomicFile.h"

#include "base/TextCodec.h"

#include <QFile>
#include <QSaveFile>

FileResult WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered: with Qt's write buffer a failed flush inside commit() goes unnoticed and a
    // truncated file replaces the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileResult::Failure(path, file.errorString());
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString error = file.errorString();
            file.cancelWriting();
            return FileResult::Failure(path, error);
        }
        written += n;
    }
    // commit() syncs and renames; only then is the old content gone.
    if (!file.commit())
        return FileResult::Failure(path, file.errorString());
    return FileResult::Success();
}

FileResult WriteTextFile(const QString& path, const QString& text)
{
    return WriteWholeFile(path, TextCodec::Encode(text));
}

FileResult ReadWholeFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileResult::Failure(path, file.errorString());
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return FileResult::Failure(path, file.errorString());
    }
    return FileResult::Success();
}
