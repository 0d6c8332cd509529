#pragma once

#include "cloud/BackupRun.h"
#include "online/WebDav.h"

#include <QString>

// The stored settings and password turned into what a backup or a restore needs. Used by the
// window and the command line alike.
namespace CloudAccount
{
// False, with problem set for the writer, when backup is not set up or the password cannot be
// read.
bool Load(const QString& programFolder, DavAccount& account, BackupOptions& options,
          QString& problem);
// This machine and its user as other machines see them in the server's lock.
QString MachineName();
QString UserName();
} // namespace CloudAccount
