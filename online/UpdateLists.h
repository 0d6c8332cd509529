#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CInetTransfer;

// The two file lists of the server configuration (data/main.htm): the first replaces files of
// the program folder whose digest differs, the second installs missing files. Each run writes
// its log (data/update.txt, data/update2.txt).
namespace UpdateLists
{

struct Context {
    QString programFolder;  // ends with "/"
    QString programsFolder; // ends with "/": what PROGRESS_PATH stands for
    QByteArray publisherKey;
    CInetTransfer* transfer = nullptr;
};

// The log lines; written with CR LF after each.
QString StartedText();
QString DownloadingText(const QString& listedPath);
QString LengthText(qint64 bytes);
QString SucceededText(const QString& listedPath);
QString FailedText(const QString& listedPath);
QString FinishedText();

// Whether an entry's address names a ZIP package: the first list's rule (".zip" at the end or
// anywhere, or "qx1") and the second's (ending with ".zip" in lower case).
bool IsFirstListPackage(const QString& url);
bool IsSecondListPackage(const QString& url);

// Processes the first list of data/main.htm, appending to log, and writes data/update.txt.
void ApplyFileList(const Context& context, QStringList& log);
// Processes the second list and writes data/update2.txt; nothing when the list is missing.
void ApplyInstallList(const Context& context);

// Writes the log lines, each followed by CR LF.
bool WriteLog(const QString& path, const QStringList& log);

} // namespace UpdateLists
