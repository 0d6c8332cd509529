#include "base/AtomicFile.h"

#include "base/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char16_t kLinkRefused[] = u"是符号链接，不读取";
const char16_t kTooLarge[] = u"文件大于 256 MiB，不读取";

// What is wrong with a file of this kind and size for reading, or "" when nothing is.
QString Unreadable(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return QString::fromUtf16(kLinkRefused);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("不是普通文件（文件夹、管道或设备），不读取");
    if (st.st_size > kMaxReadBytes)
        return QString::fromUtf16(kTooLarge);
    return QString();
}

} // namespace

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

int RemoveUnfinishedWrites(const QString& folder)
{
    static const QRegularExpression kUnfinished(
        QStringLiteral("^.+\\.(ini|dat|txt|htm)\\.[A-Za-z0-9]{6}$"),
        QRegularExpression::CaseInsensitiveOption);
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!kUnfinished.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        struct stat st;
        // Only a regular file the program could have left; a link is never followed or removed.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

FileResult WriteTextFile(const QString& path, const QString& text)
{
    return WriteWholeFile(path, TextCodec::Encode(text));
}

FileResult ReadWholeFile(const QString& path, QByteArray& bytes, Links links)
{
    bytes.clear();
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening, so that a FIFO or device is never opened at all.
    struct stat st {
    };
    const int looked =
        links == Links::Refuse ? ::lstat(native.constData(), &st) : ::stat(native.constData(), &st);
    if (looked != 0) {
        const int error = errno;
        return error == ENOENT ? FileResult::Missing(path) : FileResult::SystemFailure(path, error);
    }
    if (const QString why = Unreadable(st); !why.isEmpty())
        return FileResult::Failure(path, why);
    // Non-blocking and checked again once open, in case the file was swapped in between.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return FileResult::Missing(path);
        if (error == ELOOP)
            return FileResult::Failure(path, QString::fromUtf16(kLinkRefused));
        return FileResult::SystemFailure(path, error);
    }
    FileResult result;
    if (::fstat(fd, &st) != 0) {
        result = FileResult::SystemFailure(path, errno);
    } else if (const QString why = Unreadable(st); !why.isEmpty()) {
        result = FileResult::Failure(path, why);
    } else {
        // Read to the end rather than to the size seen, and stop at the bound if it grows.
        QByteArray data;
        data.resize(qsizetype(st.st_size) + 1);
        qsizetype used = 0;
        for (;;) {
            if (used == data.size()) {
                if (data.size() > kMaxReadBytes) {
                    result = FileResult::Failure(path, QString::fromUtf16(kTooLarge));
                    break;
                }
                data.resize(qMin<qsizetype>(data.size() * 2, kMaxReadBytes + 1));
            }
            const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = FileResult::SystemFailure(path, errno);
                break;
            }
            if (n == 0)
                break;
            used += n;
        }
        if (result) {
            data.truncate(used);
            bytes = std::move(data);
        }
    }
    ::close(fd);
    return result;
}
