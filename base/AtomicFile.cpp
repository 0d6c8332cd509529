#include "base/AtomicFile.h"

#include "base/FileNames.h"
#include "base/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char16_t kLinkRefused[] = u"是符号链接，不读取";
const char16_t kTooLarge[] = u"文件大于 256 MiB，不读取";
// Every temporary file of a write starts with this; nothing of a writer's carries it.
const char kUnfinishedMark[] = ".scribora-unfinished-";

QString UnfinishedWriteName()
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QLatin1String(kUnfinishedMark);
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(int(sizeof kDigits - 1))]);
    return name;
}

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

// permissions < 0: a new file gets the usual ones (umask), a replaced file keeps its own.
FileResult WriteWhole(const QString& path, const QByteArray& bytes, int permissions, bool sync)
{
    const QByteArray target = EncodeFileName(path);
    struct stat st {
    };
    const bool exists = ::lstat(target.constData(), &st) == 0;
    // Replacing a link would change a file elsewhere, or the link the writer made; a device or
    // pipe would be replaced by a file.
    if (exists && S_ISLNK(st.st_mode))
        return FileResult::Failure(path, QStringLiteral("是符号链接，为免改动别处的文件，不写入"));
    if (exists && !S_ISREG(st.st_mode))
        return FileResult::Failure(path,
                                   QStringLiteral("不是普通文件（文件夹、管道或设备），不写入"));

    const int slash = path.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = EncodeFileName(folder + UnfinishedWriteName());
        // Created new, never through a link; the umask applies as to any new file.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    permissions < 0 ? 0666 : permissions);
        if (fd < 0 && errno != EEXIST)
            return FileResult::SystemFailure(path, errno);
    }
    if (fd < 0)
        return FileResult::SystemFailure(path, EEXIST);

    int error = 0;
    // A replaced file keeps the permissions the writer gave it; fixed ones are set before a byte
    // is written, whatever the umask took away.
    if (permissions >= 0 ? ::fchmod(fd, mode_t(permissions)) != 0
                         : exists && ::fchmod(fd, st.st_mode & 07777) != 0)
        error = errno;
    for (qsizetype written = 0; !error && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
        else
            written += n;
    }
    // Only a file that reached the disk whole may replace the old one.
    if (!error && sync && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return FileResult::SystemFailure(path, error);
    }
    return FileResult::Success();
}

} // namespace

FileResult WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    return WriteWhole(path, bytes, -1, true);
}

FileResult WriteCacheFile(const QString& path, const QByteArray& bytes)
{
    return WriteWhole(path, bytes, -1, false);
}

FileResult WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    return WriteWhole(path, bytes, 0600, true);
}

int RemoveUnfinishedWrites(const QString& folder)
{
    static const QRegularExpression kUnfinished(
        QStringLiteral("^") + QRegularExpression::escape(QLatin1String(kUnfinishedMark)) +
        QStringLiteral("[A-Za-z0-9]{8}$"));
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!kUnfinished.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        struct stat st;
        // Only a regular file the program could have left; a link is never followed or removed.
        if (::lstat(EncodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

FileResult CheckNoLinkBelow(const QString& root, const QString& path)
{
    const QString base = root.endsWith(u'/') ? root : root + u'/';
    if (!path.startsWith(base))
        return FileResult::Failure(path, QStringLiteral("不在程序的文件夹里，不写入"));
    const QStringList parts = path.mid(base.size()).split(u'/', Qt::SkipEmptyParts);
    QString walked = base;
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return FileResult::Failure(path, QStringLiteral("路径含有“..”，不写入"));
        walked += part;
        struct stat st;
        if (::lstat(EncodeFileName(walked).constData(), &st) != 0)
            break; // what does not exist yet is made by the program itself
        if (S_ISLNK(st.st_mode))
            return FileResult::Failure(walked,
                                       QStringLiteral("是符号链接，为免改动别处的文件，不写入"));
        walked += u'/';
    }
    return FileResult::Success();
}

FileResult WriteTextFile(const QString& path, const QString& text)
{
    return WriteWholeFile(path, TextCodec::Encode(text));
}

FileResult ReadWholeFile(const QString& path, QByteArray& bytes, Links links)
{
    bytes.clear();
    const QByteArray native = EncodeFileName(path);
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
