#pragma once

#include <QString>
#include <functional>

class CWorkProgress;

// Long work of the command line, run on a worker thread while this thread shows how far it is:
// on standard error when that is a terminal (a bar and a percentage, a few times a second,
// erased at the end), nothing at all when it is a file or a pipe, so that scripts and logs stay
// clean. Ctrl+C, a termination request or log-out cancels the work, which leaves nothing
// half-done.
namespace TerminalProgress
{

// label names the work on the line ("导入", "导出"); fd is where the line goes.
void Run(const QString& label, const std::function<void(CWorkProgress&)>& work, int fd = 2);

// The line shown for this progress, without its leading carriage return.
QString Line(const QString& label, qint64 done, qint64 total);

} // namespace TerminalProgress
