#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One window per library: the window that holds a library listens on a local socket named
// after its program folder, and a later start of the same library asks it to come forward
// instead of opening a second window that would write the same index.
class CInstanceChannel : public QObject
{
    Q_OBJECT
public:
    // programFolder ends with "/".
    explicit CInstanceChannel(const QString& programFolder, QObject* parent = nullptr);

    // The socket's name: a digest of the folder and the user, so that neither a long path nor
    // another user's window gets in the way.
    static QString ServerName(const QString& programFolder);
    // Asks the window of this library to come forward; false when none answers.
    static bool AskToComeForward(const QString& programFolder, int timeoutMs = 3000);

    // Starts listening; a socket left by a window that was killed is replaced.
    bool Listen();

signals:
    void comeForwardRequested();

private:
    void OnConnection();

    QString m_name;
    QLocalServer* m_server;
};
