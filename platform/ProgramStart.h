#pragma once

#include <QString>

// Starting outside programs, as ShellExecute "open" did for a program file.
namespace ProgramStart
{

// Starts the program detached, without arguments, in the current folder. Only a regular file
// with execute permission is started. Returns whether it started.
bool StartProgram(const QString& path);

} // namespace ProgramStart
