#pragma once

#include <QString>

// The program folder: the folder that holds data/ and xsdata/. It is the folder of the running
// executable unless SCRIBORA_HOME names another. Ends with "/". Start-up resolves it once and
// hands it to everything that opens a file.
QString GetModuleFolder();

// As GetModuleFolder, and makes that folder the current directory, for programs started from it.
QString EnterModuleFolder();

// The folder of the running executable, ending with "/". Works before QCoreApplication exists.
QString ExecutableFolder();

// Where the program's plugins live: plugins/ beside the executable, ending with "/".
QString PluginFolder();

// Creates every folder along an absolute path up to its last "/"; a path that names a folder
// must end with "/" for that folder to be made. Backslashes count as "/". False for a relative
// path (nothing is created). Failures of single folders show up when the caller writes its file.
bool CreateFolderPath(const QString& path);

// Where programs are installed for this user: $ProgramFiles when set, else ~/.local/opt/.
// Ends with "/".
QString GetProgramFilesFolder();

// A path from a list written for Windows, with its backslashes turned into "/".
QString ToSlashes(QString path);
