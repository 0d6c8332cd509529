#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The program run without a window, for writers who script their publishing: import a TXT
// novel into the library, export a novel to a TXT file, check a novel before publishing, back
// the library up to a WebDAV server and restore from it, or list the options. Exit codes: 0 done (a check found nothing), 1 failed (the reason on the
// error stream), 2 the arguments are not understood, 3 a check found something.
namespace CommandLine
{

// Whether the arguments (without the program name) are for the command line: any argument that
// looks like an option and is not one of Qt's, so that a mistyped option is refused rather
// than opening the window. Without such arguments the program opens its window as always.
bool Wanted(const QStringList& arguments);

// arguments include the program name; programFolder ends with "/".
int Run(const QStringList& arguments, const QString& programFolder, QTextStream& out,
        QTextStream& err);

} // namespace CommandLine
