#include "online/ZipUnpack.h"

#include "base/TextCodec.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <zip.h>

namespace
{

struct ArchiveClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

bool IsPlainEntryName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           name != QLatin1String(".") && !name.contains(QLatin1String("..")) &&
           !name.contains(u':') && !name.contains(QChar(0));
}

constexpr int kChunkBytes = 10240;

} // namespace

int UnpackFirstEntry(const QString& archivePath, QString& extractedPath, const QString& intoFolder)
{
    int error = 0;
    std::unique_ptr<zip_t, ArchiveClose> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error));
    if (!archive || zip_get_num_entries(archive.get(), 0) < 1)
        return 1;
    // Names without the UTF-8 flag were written in the system code page of a Windows machine;
    // libzip would read those as CP437, so they are taken raw and decoded as GB18030. A flagged
    // name reads the same raw and strict.
    const char* rawName = zip_get_name(archive.get(), 0, ZIP_FL_ENC_RAW);
    const char* strictName = zip_get_name(archive.get(), 0, ZIP_FL_ENC_STRICT);
    if (!rawName || !strictName)
        return 1;
    const QByteArray raw(rawName);
    const QString name =
        raw == QByteArray(strictName) ? QString::fromUtf8(raw) : TextCodec::Decode(raw);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), 0, 0, &stat) != 0)
        return 1;
    if (!IsPlainEntryName(name))
        return 1;

    QString folder = intoFolder.isEmpty() ? QFileInfo(archivePath).absolutePath() : intoFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString target = folder + name;
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(archivePath).absoluteFilePath())
        return 1;

    std::unique_ptr<zip_file_t, EntryClose> entry(zip_fopen_index(archive.get(), 0, 0));
    if (!entry)
        return 1;
    // A link or folder of that name is replaced by a new file, never written through.
    QFile::remove(target);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return 1;
    bool ok = true;
    char buffer[kChunkBytes];
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer, kChunkBytes);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got > 0 && out.write(buffer, got) != got) {
            ok = false;
            break;
        }
        if (got < kChunkBytes)
            break;
    }
    // A damaged entry shows only when it is closed (its checksum).
    if (zip_fclose(entry.release()) != 0)
        ok = false;
    if (ok && (stat.valid & ZIP_STAT_MTIME))
        out.setFileTime(QDateTime::fromSecsSinceEpoch(stat.mtime),
                        QFileDevice::FileModificationTime);
    out.close();
    if (!ok) {
        QFile::remove(target);
        return 1;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    extractedPath = target;
    return 0;
}
