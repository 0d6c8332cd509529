#pragma once

#include "base/FileResult.h"
#include "online/WebDav.h"

#include <QString>

// Where the library is backed up, in data/cloud.ini: "[SERVER]" (the WebDAV address, http or
// https), "[USER]", "[FOLDER]" (the remote folder), "[KEEP]" (versions to keep), "[AUTO]" (1:
// back up a few minutes after a save) and "[PIN]" (a certificate key the writer trusted), each
// followed by its value on its own line. The password is never here: see SecretStore.
struct CloudSettings {
    static constexpr int kMinKeep = 1;
    static constexpr int kMaxKeep = 999;

    QString server;
    QString user;
    QString folder = QStringLiteral("Scribora");
    int keep = 30;
    bool autoBackup = false;
    // "sha256//BASE64", or empty.
    QString pinnedKey;

    // programFolder ends with "/". Defaults where the file or a value is missing or not valid;
    // loaded, when given, tells a file that exists and cannot be read.
    static CloudSettings Read(const QString& programFolder, FileResult* loaded = nullptr);
    // Refuses to replace a file that exists and cannot be read: what it holds is not known.
    FileResult Write(const QString& programFolder) const;

    // Why the address or the folder cannot be used, or "" when both can. An empty server is
    // "not set up" and answers with a text too.
    QString Problem() const;
    // The remote folder's full address: the server's address and the folder, each path segment
    // percent-encoded once, one "/" between them and at the end. Empty when Problem() is not.
    QString FolderUrl() const;
    // The folder's address with the account's password handed in; false (why in problem) when
    // the settings cannot reach a server.
    bool MakeAccount(const QString& password, DavAccount& account, QString& problem) const;

    // Whether the address sends everything unencrypted.
    static bool IsPlainHttp(const QString& server);
    // "sha256//" followed by the Base64 of 32 bytes.
    static bool IsPinnedKey(const QString& key);

    bool operator==(const CloudSettings& other) const
    {
        return server == other.server && user == other.user && folder == other.folder &&
               keep == other.keep && autoBackup == other.autoBackup && pinnedKey == other.pinnedKey;
    }
    bool operator!=(const CloudSettings& other) const { return !(*this == other); }
};
