#pragma once

#include <QByteArray>
#include <QString>

// The end of a package job of the transfer dialog: the first file of the downloaded archive is
// unpacked into a folder of its own under scratchParent (ending with "/"), so that jobs running
// at once never meet, and, when its MD5 equals digest (letter case ignored) and, for a
// file that could run, its signature verifies with publisherKey, copied over target. The
// unpacked file is deleted; the archive stays. Returns whether target was replaced.
bool InstallPackage(const QString& archive, const QString& digest, const QString& target,
                    const QString& scratchParent, const QByteArray& publisherKey);
