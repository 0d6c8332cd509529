#pragma once

#include <QStringList>

// Collects what page scripts send to Qt's log (console output, uncaught errors), so a test can
// check that pages stay silent. Other messages still reach the previous handler.
namespace ScriptMessages
{

void StartRecording();
void StopRecording();
QStringList& Recorded();

} // namespace ScriptMessages
