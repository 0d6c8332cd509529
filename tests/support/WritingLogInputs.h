#pragma once

#include "novel/WritingLog.h"

// Writing sessions as a serial writer's log holds them: most evenings and some mornings, a few
// days off, 20 to 150 minutes each at 600 to 3,000 字 an hour. The same seed gives the same log.
namespace WritingLogInputs
{

// About perDay sessions a day over the days up to today, oldest first, shared among novelIds.
QList<WritingSession> Sessions(const QDate& today, int days, int perDay,
                               const QStringList& novelIds, quint32 seed = 11);

} // namespace WritingLogInputs
