#pragma once

#include <QString>

class QTextStream;

// The command line's backup to WebDAV, with the settings the window stored: a backup, the list
// of the server's versions, and a restore. The caller holds the library. Exit codes as the rest
// of the command line: 0 done, 1 failed, 2 arguments not understood.
namespace CloudCommands
{
int Backup(const QString& programFolder, QTextStream& out, QTextStream& err);
int ListBackups(const QString& programFolder, QTextStream& out, QTextStream& err);
// version empty: the newest; novel empty: the whole library (only into a library without
// novels).
int Restore(const QString& programFolder, const QString& version, const QString& novel,
            QTextStream& out, QTextStream& err);
} // namespace CloudCommands
