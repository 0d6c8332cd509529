#pragma once

#include <QByteArray>
#include <QString>

// At exit a newer program downloaded to data/scribora is handed to the outside updater.
namespace UpdateHandOver
{

// True when data/scribora exists under the folder, its bytes differ from scribora's and it
// carries the publisher's signature. One that differs without the signature is deleted, so it
// can never be handed over.
bool IsUpdatePending(const QString& programFolder, const QByteArray& publisherKey);

// Starts the updater "zorvex" of the folder with the argument "update", detached, in that
// folder. Only a regular executable file is started. Returns whether it started.
bool StartUpdater(const QString& programFolder);

} // namespace UpdateHandOver
