// install.log as the uninstaller reads it: whatever the log lists, only files of the
// installation folder are deleted, never the writer's library, the uninstaller itself or
// anything a link leads to.

#include "FuzzSupport.h"
#include "uninstall/LogReader.h"
#include "uninstall/Uninstaller.h"

#include <QDir>
#include <QFile>

namespace
{

// Files that must outlive any log, relative to the scratch root.
const QStringList kKept = {
    QStringLiteral("install/xsdata/xs.ini"),
    QStringLiteral("install/xsdata/2014-5-3-9-7-21-18467/info.ini"),
    QStringLiteral("install/uninstall"),
    QStringLiteral("outside/keep.txt"),
    QStringLiteral("outside/data/main.htm"),
};
// Files a log may delete.
const QStringList kDeletable = {
    QStringLiteral("install/scribora"),
    QStringLiteral("install/data/main.htm"),
    QStringLiteral("install/help/Index.htm"),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = Fuzz::FreshFolder(QStringLiteral("root"));
    for (const QString& file : kKept + kDeletable) {
        QDir().mkpath(QFileInfo(root + file).absolutePath());
        Fuzz::WriteFile(root + file, file.toUtf8());
    }
    const QString install = root + QStringLiteral("install/");
    QFile::link(root + QStringLiteral("outside"), install + QStringLiteral("linked"));
    QFile::link(root + QStringLiteral("outside/keep.txt"), install + QStringLiteral("keep.txt"));
    const QByteArray log = Fuzz::Bytes(data, size);
    Fuzz::WriteFile(install + QStringLiteral("install.log"), log);

    CLogReader reader;
    if (reader.Load(install + QStringLiteral("install.log")) != 0)
        Fuzz::Fail("install.log did not load");
    QByteArray line;
    while (reader.FindPrefix("[FILE]", line) == 0) {
        const QString listed = Uninstaller::ListedFile(install, line);
        if (!listed.isEmpty() && !listed.startsWith(install))
            Fuzz::Fail("a listed file outside the installation", listed);
    }
    Uninstaller::DeleteListedFiles(install);
    Uninstaller::RemoveEmptyFolders(install);
    for (const QString& file : kKept) {
        if (Fuzz::ReadFile(root + file) != file.toUtf8())
            Fuzz::Fail("a file that must stay was deleted or changed", file);
    }
    return 0;
}
