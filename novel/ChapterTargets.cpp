#include "novel/ChapterTargets.h"

#include "base/AtomicFile.h"
#include "base/TextLines.h"
#include "novel/NovelIds.h"

namespace
{

QString TargetsPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/chaptertargets.ini");
}

const QString kSection = QStringLiteral("[TARGETS]");

} // namespace

namespace ChapterTargets
{

FileResult ReadAll(const QString& programFolder, QMap<QString, int>& targets)
{
    targets.clear();
    CTextLines lines;
    const FileResult read = lines.Load(TargetsPath(programFolder));
    if (!read)
        return read;
    QStringView line;
    while (lines.NextLine(line)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QStringView id = line.first(equals).trimmed();
        bool ok = false;
        const int target = line.sliced(equals + 1).trimmed().toInt(&ok);
        // The ids become keys of a hand-editable file: only well-formed ones are taken.
        if (ok && target > 0 && target <= kMaxTarget && NovelIds::IsNovelId(id))
            targets.insert(id.toString(), target);
    }
    return read;
}

int Read(const QString& programFolder, const QString& novelId)
{
    QMap<QString, int> targets;
    ReadAll(programFolder, targets);
    return targets.value(novelId, 0);
}

FileResult Write(const QString& programFolder, const QString& novelId, int target)
{
    if (!NovelIds::IsNovelId(novelId))
        return FileResult::Failure(TargetsPath(programFolder),
                                   QStringLiteral("小说标记“%1”不是有效的标记").arg(novelId));
    QMap<QString, int> targets;
    if (const FileResult read = ReadAll(programFolder, targets); !read)
        return read;
    target = qBound(0, target, kMaxTarget);
    if (target > 0)
        targets.insert(novelId, target);
    else
        targets.remove(novelId);
    QString text = kSection + QStringLiteral("\r\n");
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        text += it.key() + u'=' + QString::number(it.value()) + QStringLiteral("\r\n");
    return WriteTextFile(TargetsPath(programFolder), text);
}

} // namespace ChapterTargets
