#pragma once

#include "cloud/BackupManifest.h"
#include "online/WebDav.h"

#include <QStringList>

class CSyncState;

// The versions a backup folder holds, read the same way by backup, pruning and restore.
namespace ServerVersions
{
// Version names, oldest first. A folder without versions/ gives none (missing set).
DavReply List(CWebDav& dav, QStringList& names, bool* missing = nullptr);
// A version's manifest: this machine's copy when it has one, else fetched and kept. A manifest
// that cannot be read gives DavError::Other with the reason.
DavReply Fetch(CWebDav& dav, const CSyncState& state, const QString& version,
               BackupManifest& manifest);
// The newest version that is not a conflict version and whose manifest reads, or an empty name.
DavReply Latest(CWebDav& dav, const CSyncState& state, const QStringList& names,
                BackupManifest& manifest);
} // namespace ServerVersions
