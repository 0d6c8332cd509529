#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here: written whole to a temporary file beside the
// target, flushed and renamed over it, so a crash leaves either the old or the new content. A
// target that is a symbolic link, a folder, a pipe or a device is refused, never replaced.
FileResult WriteWholeFile(const QString& path, const QByteArray& bytes);

// As WriteWholeFile without waiting for the disk, for a file the program can make again from
// others (a cache): a crash may leave the old content, the new one or nothing usable, so its
// readers check what they read.
FileResult WriteCacheFile(const QString& path, const QByteArray& bytes);

// As WriteWholeFile, for a file that holds a secret: the file has mode 0600 from the moment its
// temporary file exists, also when it replaces a file that others could read.
FileResult WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes);

// Encodes the text for a file (GB18030) and writes it as above. Line ends are written as held.
FileResult WriteTextFile(const QString& path, const QString& text);

// A write cut short by a crash or a kill leaves its temporary file beside the target, named
// ".scribora-unfinished-" and eight letters or digits. Removes such regular files in folder (not
// below it); anything else, links included, is left alone. Gives the number removed. Call it only
// while holding the library, so that another running writer's file is never taken.
int RemoveUnfinishedWrites(const QString& folder);

// Refuses a path below root (a folder of the program's) that passes through a symbolic link or
// "..", so that nothing the program writes there lands elsewhere. Parts that do not exist yet
// are fine.
FileResult CheckNoLinkBelow(const QString& root, const QString& path);

// No file the program reads comes near this; a larger one is damaged or not ours.
constexpr qint64 kMaxReadBytes = qint64(256) * 1024 * 1024;

enum class Links { Follow, Refuse };

// Reads a whole regular file of at most kMaxReadBytes. A missing file gives an empty text and a
// result with missing set; a FIFO, device, socket, folder or larger file is an error, and is
// never opened in a way that could block. With Links::Refuse a symbolic link is an error too.
FileResult ReadWholeFile(const QString& path, QByteArray& bytes, Links links = Links::Follow);
