#pragma once

#include "base/FileResult.h"

#include <QMap>
#include <QString>

// The 字数 each chapter of a novel should reach, one figure per novel, in data/chaptertargets.ini
// outside the novels' folders: "[TARGETS]", then a line "novel id=target" per novel that has
// one. A novel without a line (or with 0) has no target.
namespace ChapterTargets
{

constexpr int kMaxTarget = 1000000;

// programFolder ends with "/". Lines that do not parse are skipped; a missing or unreadable
// file reads as no targets.
int Read(const QString& programFolder, const QString& novelId);
FileResult ReadAll(const QString& programFolder, QMap<QString, int>& targets);
// Sets (0: removes) a novel's target, keeping the other novels'. A file that exists but cannot
// be read is not written over, so the others are not lost.
FileResult Write(const QString& programFolder, const QString& novelId, int target);

} // namespace ChapterTargets
