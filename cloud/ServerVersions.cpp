/*
 * Finds the versions a server holds and loads their manifests, with the sync state as a local
 * cache. List returns the names in ascending order, and Latest relies on that order when it walks
 * them from the end and calls Fetch until a manifest reads.
 */
#include "cloud/ServerVersions.h"

#include "cloud/SyncState.h"

#include <algorithm>

namespace ServerVersions
{

DavReply List(CWebDav& dav, QStringList& names, bool* missing)
{
    names.clear();
    if (missing)
        *missing = false;
    QList<DavEntry> entries;
    DavReply reply = dav.List(BackupLayout::VersionsFolder(), entries);
    // No folder gives an empty list and no error; missing tells it from a folder without versions.
    if (reply.error == DavError::NotFound) {
        if (missing)
            *missing = true;
        return {};
    }
    if (!reply)
        return reply;
    for (const DavEntry& entry : entries) {
        if (entry.folder || !entry.name.endsWith(QLatin1String(".txt")))
            continue;
        const QString name = entry.name.chopped(4);
        if (BackupLayout::IsVersionName(name))
            names << name;
    }
    std::sort(names.begin(), names.end());
    return reply;
}

DavReply Fetch(CWebDav& dav, const CSyncState& state, const QString& version,
               BackupManifest& manifest)
{
    // A cached manifest is returned without asking the server.
    if (state.CachedManifest(version, manifest))
        return {};
    DavReply reply = dav.Get(BackupLayout::ManifestPath(version));
    if (!reply)
        return reply;
    QString why;
    // A manifest that parses but names another version is refused as well. Caching comes after
    // this check, so neither kind is kept.
    if (!BackupManifest::Parse(reply.body, manifest, &why) || manifest.version != version) {
        reply.error = DavError::Other;
        reply.message = QStringLiteral("版本 %1 的清单已损坏（%2）").arg(version, why);
        return reply;
    }
    state.CacheManifest(manifest);
    return reply;
}

DavReply Latest(CWebDav& dav, const CSyncState& state, const QStringList& names,
                BackupManifest& manifest)
{
    manifest = BackupManifest{};
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (BackupLayout::IsConflictName(*it))
            continue;
        DavReply reply = Fetch(dav, state, *it, manifest);
        if (reply)
            return reply;
        // A damaged version is passed over; an unreachable server is not.
        if (reply.error != DavError::Other)
            return reply;
    }
    // A refused Fetch may have filled manifest. An empty one with a reply free of error means that
    // no version was usable.
    manifest = BackupManifest{};
    return {};
}

} // namespace ServerVersions
