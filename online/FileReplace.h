#pragma once

#include <QString>

// Puts a copy of source in place of target at once: written beside target and renamed over it,
// so a reader sees the old or the new file, never half of one. executable gives the copy
// execute permission. Returns whether the copy is in place.
bool ReplaceFileWithCopy(const QString& source, const QString& target, bool executable);
