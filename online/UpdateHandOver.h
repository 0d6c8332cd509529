#pragma once

#include <QString>

// At exit a newer program downloaded to data/scribora is handed to the outside updater.
namespace UpdateHandOver
{

// True when data/scribora exists under the folder and its bytes differ from scribora's.
bool IsUpdatePending(const QString& programFolder);

// Starts the updater "zorvex" of the folder with the argument "update", detached, in that
// folder. Only a regular executable file is started. Returns whether it started.
bool StartUpdater(const QString& programFolder);

} // namespace UpdateHandOver
