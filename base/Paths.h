#pragma once

#include <QString>

// The program folder: the folder that holds data/ and xsdata/. It is the folder of the running
// executable unless SCRIBORA_HOME names another. Always ends with "/".
QString GetModuleFolder();

// As GetModuleFolder, and makes that folder the current directory so that relative paths such
// as "data/main.htm" resolve under it.
QString EnterModuleFolder();

// Creates every folder along an absolute path up to its last "/"; a path that names a folder
// must end with "/" for that folder to be made. Backslashes count as "/". Returns 0, or 1 for a
// relative path (nothing is created). Failures of single folders show up when the caller
// writes its file.
int CreateFolderPath(const QString& path);

// Where programs are installed for this user: $ProgramFiles when set, else ~/.local/opt/.
// Always ends with "/".
QString GetProgramFilesFolder();

// A path from a list written for Windows, with its backslashes turned into "/".
QString ToSlashes(QString path);
