#include "cloud/BackupManifest.h"

#include "base/TextCodec.h"
#include "novel/NovelIds.h"

#include <QRandomGenerator>

namespace
{

const char kHeader[] = "SCRIBORA BACKUP 1";

QString Field(QString text)
{
    // A field never holds the separators of the format.
    text.replace(u'\t', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool IsMd5(const QString& text)
{
    if (text.size() != 32)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

bool Digits(QStringView text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QString NovelNameIn(const QList<ManifestNovel>& novels, const QString& id)
{
    for (const ManifestNovel& novel : novels)
        if (novel.id == id)
            return novel.name;
    return {};
}

QString BackupManifest::NovelName(const QString& id) const
{
    return NovelNameIn(novels, id);
}

QList<ManifestFile> BackupManifest::NovelFiles(const QString& id) const
{
    QList<ManifestFile> out;
    for (const ManifestFile& file : files)
        if (BackupLayout::NovelOfPath(file.path) == id)
            out << file;
    return out;
}

QByteArray BackupManifest::Serialize() const
{
    QString text = QLatin1String(kHeader) + QStringLiteral("\r\n");
    text += QStringLiteral("version\t%1\r\n").arg(Field(version));
    text += QStringLiteral("machine\t%1\r\n").arg(Field(machine));
    text += QStringLiteral("user\t%1\r\n").arg(Field(user));
    text += QStringLiteral("created\t%1\r\n").arg(created.toUTC().toString(Qt::ISODate));
    if (!conflicts.isEmpty())
        text += QStringLiteral("conflict\t%1\r\n").arg(conflicts.join(u','));
    for (const ManifestNovel& novel : novels)
        text += QStringLiteral("novel\t%1\t%2\r\n").arg(Field(novel.id), Field(novel.name));
    // Thousands of lines: appended piece by piece rather than formatted.
    text.reserve(text.size() + files.size() * 110);
    for (const ManifestFile& file : files) {
        text += QLatin1String("file\t");
        text += Field(file.path);
        text += u'\t';
        text += QString::number(file.size);
        text += u'\t';
        text += file.md5;
        text += u'\t';
        text += Field(file.holder);
        text += QLatin1String("\r\n");
    }
    text += QStringLiteral("end\t%1\r\n").arg(files.size());
    return TextCodec::Encode(text);
}

bool BackupManifest::Parse(const QByteArray& bytes, BackupManifest& manifest, QString* error)
{
    manifest = BackupManifest{};
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QStringList lines = TextCodec::Decode(bytes).split(QStringLiteral("\r\n"));
    if (lines.isEmpty() || lines.first() != QLatin1String(kHeader))
        return fail(QStringLiteral("不是备份清单"));
    bool ended = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (ended) {
            if (!line.isEmpty() || i != lines.size() - 1)
                return fail(QStringLiteral("清单结尾之后还有内容"));
            continue;
        }
        const QStringList f = line.split(u'\t');
        const QString& key = f.first();
        if (key == QLatin1String("version") && f.size() == 2) {
            manifest.version = f[1];
        } else if (key == QLatin1String("machine") && f.size() == 2) {
            manifest.machine = f[1];
        } else if (key == QLatin1String("user") && f.size() == 2) {
            manifest.user = f[1];
        } else if (key == QLatin1String("created") && f.size() == 2) {
            manifest.created = QDateTime::fromString(f[1], Qt::ISODate).toUTC();
        } else if (key == QLatin1String("conflict") && f.size() == 2) {
            manifest.conflicts = f[1].split(u',', Qt::SkipEmptyParts);
        } else if (key == QLatin1String("novel") && f.size() == 3) {
            if (!NovelIds::IsNovelId(f[1]))
                return fail(QStringLiteral("清单中有无效的小说编号"));
            manifest.novels << ManifestNovel{f[1], f[2]};
        } else if (key == QLatin1String("file") && f.size() == 5) {
            bool number = false;
            const qint64 size = f[2].toLongLong(&number);
            if (!number || size < 0 || !IsMd5(f[3]) || !BackupLayout::IsVersionName(f[4]) ||
                !BackupLayout::IsSafeLibraryPath(f[1]))
                return fail(QStringLiteral("清单第 %1 行无法读取").arg(i + 1));
            manifest.files << ManifestFile{f[1], size, f[3], f[4]};
        } else if (key == QLatin1String("end") && f.size() == 2) {
            if (f[1].toLongLong() != manifest.files.size())
                return fail(QStringLiteral("清单不完整"));
            ended = true;
        } else {
            return fail(QStringLiteral("清单第 %1 行无法读取").arg(i + 1));
        }
    }
    if (!ended)
        return fail(QStringLiteral("清单不完整"));
    if (!BackupLayout::IsVersionName(manifest.version))
        return fail(QStringLiteral("清单没有有效的版本名"));
    return true;
}

namespace BackupLayout
{

QString NewVersionName(const QDateTime& utc, bool conflict)
{
    QString name = utc.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                   QStringLiteral("-%1").arg(QRandomGenerator::global()->bounded(0x10000), 4, 16,
                                             QLatin1Char('0'));
    if (conflict)
        name += QStringLiteral("-conflict");
    return name;
}

bool IsVersionName(const QString& name)
{
    // "YYYYMMDD-HHMMSS-xxxx", then "-conflict" or nothing; read for every line of a manifest.
    const QStringView view(name);
    if (view.size() != 20 && !(view.size() == 29 && view.endsWith(u"-conflict")))
        return false;
    if (!Digits(view.sliced(0, 8)) || view[8] != u'-' || !Digits(view.sliced(9, 6)) ||
        view[15] != u'-')
        return false;
    for (const QChar c : view.sliced(16, 4))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

bool IsConflictName(const QString& name)
{
    return IsVersionName(name) && name.endsWith(QLatin1String("-conflict"));
}

QDateTime VersionTime(const QString& name)
{
    QDateTime time = QDateTime::fromString(name.left(15), QStringLiteral("yyyyMMdd-HHmmss"));
    time.setTimeSpec(Qt::UTC);
    return time;
}

QString ManifestPath(const QString& version)
{
    return VersionsFolder() + version + QStringLiteral(".txt");
}

QString HolderFolder(const QString& version)
{
    return FilesFolder() + version + u'/';
}

QString StoredFilePath(const QString& holder, const QString& md5)
{
    return HolderFolder(holder) + md5;
}

QString NovelOfPath(const QString& path)
{
    if (!path.startsWith(LibraryPrefix()))
        return {};
    const QString rest = path.mid(LibraryPrefix().size());
    const int slash = rest.indexOf(u'/');
    return slash > 0 ? rest.left(slash) : QString();
}

bool IsSafeLibraryPath(const QString& path)
{
    if (!path.startsWith(LibraryPrefix()) || path.contains(u'\\') || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.mid(LibraryPrefix().size()).split(u'/');
    if (parts.size() > 2)
        return false;
    for (const QString& part : parts)
        if (part.isEmpty() || part.startsWith(u'.'))
            return false;
    // A file in a novel's folder: the folder must be a well-formed novel id.
    return parts.size() == 1 || NovelIds::IsNovelId(parts.first());
}

} // namespace BackupLayout
