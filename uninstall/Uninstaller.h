#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The steps of an uninstall, apart from the dialog. installFolder ends with "/". Every step
// passes over what it cannot remove, silently.
namespace Uninstaller
{

// The product name used in shortcut names, the uninstall entry and the report.
QString ProductName();

// The file that an install.log line "[FILE] path" names, resolved inside installFolder, or an
// empty string when the line names nothing this program may delete: a path that is absolute
// or climbs out with "..", the uninstaller itself, the writer's library, a folder, a missing
// file, or a line longer than the format allows.
QString ListedFile(const QString& installFolder, const QByteArray& line);

// Deletes the files that installFolder's install.log lists; the number deleted.
int DeleteListedFiles(const QString& installFolder);
// Removes the program's folders that are empty, in order.
void RemoveEmptyFolders(const QString& installFolder);
// Removes the desktop entries that stand for the shortcuts and the uninstall entry.
void RemoveShortcuts();

// The desktop entries, in the order they are removed.
QStringList ShortcutFiles();
QString MenuFolder();

// The maker's web site from installFolder's data/server.ini, or the built-in address.
QString WebSite(const QString& installFolder);
// The address that receives the uninstall report.
QByteArray ReportUrl(const QString& webSite);

} // namespace Uninstaller
