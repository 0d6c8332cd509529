#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class CBackgroundWork;

// The library's backups to WebDAV while the window runs: one at a time, on a worker thread, so
// that typing never waits for the network. A backup starts when the writer asks (立即备份) or a
// few minutes after a save when automatic backup is on; what it is doing is told through
// statusChanged for the main page's status line, never in a modal box. Closing the program
// stops a running backup at its next step: nothing local is touched, and the server keeps no
// half version.
class CCloudBackup : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Running, Done, Failed };
    // How long after a save an automatic backup starts.
    static constexpr int kAutoDelayMs = 3 * 60 * 1000;

    // One per program folder (ends with "/"), shared by every page.
    static CCloudBackup* ForFolder(const QString& programFolder);
    CCloudBackup(const QString& programFolder, QObject* parent);
    ~CCloudBackup() override;

    // Starts a backup unless one runs; false (with the reason in the status) when backup is not
    // set up.
    bool BackupNow();
    // A save happened: with automatic backup on, a backup follows kAutoDelayMs after the last
    // save.
    void NoteSaved();
    void Stop();
    bool IsRunning() const;
    State CurrentState() const { return m_state; }
    QString StatusText() const { return m_status; }
    // The full message of the last backup, for a tooltip.
    QString Details() const { return m_details; }
    bool AutoPending() const { return m_auto.isActive(); }
    void SetAutoDelay(int ms) { m_auto.setInterval(ms); }
    CBackgroundWork* Work() const { return m_work; }

signals:
    void statusChanged();
    // After each backup, with its outcome in words.
    void finished(bool ok);

private:
    void SetStatus(State state, const QString& text, const QString& details = {});

    QString m_programFolder;
    CBackgroundWork* m_work;
    QTimer m_auto;
    State m_state = State::Idle;
    QString m_status;
    QString m_details;
};
