#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// One window per library: the window that holds a library listens on a local socket named
// after its program folder, and a later start of the same library asks it to come forward
// instead of opening a second window that would write the same index.
class CInstanceChannel : public QObject
{
    Q_OBJECT
public:
    // programFolder ends with "/".
    explicit CInstanceChannel(const QString& programFolder, QObject* parent = nullptr);
    // Stops listening and removes the socket.
    ~CInstanceChannel() override;

    // A client that neither asks nor goes within this time is let go.
    static constexpr int kIdleMs = 2000;

    // The socket's full path: in the user's own runtime folder, named by a digest of the
    // library's real path, so that neither a long path, another spelling of it nor another
    // user gets in the way. Empty when the user has no folder of their own to put it in.
    static QString ServerName(const QString& programFolder);
    // Asks the window of this library to come forward; false when none of this user's answers.
    static bool AskToComeForward(const QString& programFolder, int timeoutMs = 3000);

    // Starts listening; a socket left by a window that was killed is replaced. Only this
    // user's processes are heard, one short request each.
    bool Listen();

signals:
    void comeForwardRequested();

private:
    void OnConnection();
    // Reads one request from a connection and answers it.
    void Serve(int socket);

    QString m_name;
    int m_listener = -1;
    QSocketNotifier* m_listening = nullptr;
};
