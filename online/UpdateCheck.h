#pragma once

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class CInetTransfer;

// The update check of each program start: on its own thread, after a short wait, it fetches the
// server configuration into data/main.htm, signals that the configuration download is over
// (successful or not), and then brings program files up to date from the two lists in it.
class CUpdateCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int kProgramVersion = 100;
    static constexpr int kStartDelayMs = 2000;

    struct Settings {
        QString programFolder;  // ends with "/"
        QString programsFolder; // ends with "/"
        QString updateServer;   // absolute address without trailing slash
        QByteArray publisherKey;
        int startDelayMs = kStartDelayMs;
    };

    explicit CUpdateCheck(const Settings& settings, QObject* parent = nullptr);
    // Stops a check still running and waits for its thread.
    ~CUpdateCheck() override;

    // Starts the thread; once per object.
    void Start();
    // Asks the thread to end soon (the wait and any transfer end early) and waits for it.
    void Stop();
    // Whether the thread has ended (or never started).
    bool IsFinished() const { return m_finished.load(); }

    // The day's random number, from data/randid.txt, or a new one written there for today.
    static int GetDailyRandomId(const QString& programFolder, const QDate& today);
    static QString ConfigurationUrl(const QString& updateServer, int randomId);
    // Stores the answer as data/main.htm when it holds "[HTML_END]" after its first character.
    static bool StoreConfiguration(const QString& programFolder, const QByteArray& answer);

signals:
    // The configuration download has ended, whatever its outcome. Emitted on the check's thread.
    void configurationDone();
    // The whole check has ended. Emitted on the check's thread.
    void finished();

private:
    void Run();
    bool WaitBeforeStart();

    Settings m_settings;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::atomic<bool> m_finished{true};
    CInetTransfer* m_transfer = nullptr; // guarded by m_mutex while the thread runs
};
