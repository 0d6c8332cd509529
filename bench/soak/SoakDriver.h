#pragma once

#include "ProcessTreeMemory.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <array>
#include <functional>

class CPageServer;
class CMainFrame;
class CWebPage;

struct SoakSettings {
    enum Kind { WebTab, BlankTab, EditorTab, KindCount };

    QString pagePath;     // the served page of the web page tabs
    QString pageTitle;    // its document's title
    QStringList novelIds; // the library's novels, opened in turn by the editor tabs
    std::array<int, KindCount> tabs{500, 500, 500}; // of each kind, in this order
    int settleMs = 5000;   // event loop left to run before the settled figure
    QList<pid_t> excluded; // helpers of the benchmark, not part of the program
};

// Drives a running program from inside its event loop: measures the process tree once the main
// page and the web engine are up, opens and closes tabs of each kind one after the other (web
// pages from a local server, blank web pages, editor pages of the library's novels), each
// waited for until it has loaded, and measures again at the end and once the program settled.
// Waits poll conditions on short timer ticks, so that every step goes back to the event loop as
// a user's clicks would (deferred deletions, renderer messages, repaints).
class CSoakDriver : public QObject
{
    Q_OBJECT
public:
    CSoakDriver(CMainFrame* frame, CPageServer& server, const SoakSettings& settings,
                QObject* parent = nullptr);

    void Start();
    // The figures, one line each as "name: ..."; complete once finished(true) was emitted.
    const QStringList& Figures() const { return m_figures; }

signals:
    void finished(bool ok);

private slots:
    void OnLoadingChanged();

private:
    static constexpr int KindCount = SoakSettings::KindCount;

    void WaitFor(const QString& what, int timeoutMs, std::function<bool()> ready,
                 std::function<void()> then);
    void Poll();
    void CatchMessageBoxes();
    void Settle(std::function<void(const TreeMemory&)> then);
    bool SettledSample();
    void NextTab();
    void OpenTab();
    void CloseTab();
    bool PageLoaded(const QUrl& url, const QString& title);
    bool EditorShown(const QString& novelId) const;
    QObject* EnginePage(CWebPage* page);
    void Checkpoint();
    TreeMemory Measure() const;
    QList<ProcessMemory> MeasureEach() const;
    void ShowEachProcess() const;
    void Progress(const QString& label, const TreeMemory& memory) const;
    void Fail(const QString& why);
    void Finish();

    CMainFrame* m_frame;
    CPageServer& m_server;
    SoakSettings m_settings;

    QTimer m_poll;
    QTimer m_boxWatch;
    QElapsedTimer m_waitClock;
    QString m_waitingFor;
    int m_timeoutMs = 0;
    std::function<bool()> m_ready;
    std::function<void()> m_then;
    bool m_failed = false;

    int m_kind = SoakSettings::WebTab;
    int m_done = 0;
    QPointer<CWebPage> m_page;
    QPointer<QObject> m_enginePage;
    bool m_loaded = false;

    QElapsedTimer m_sampleClock;
    QElapsedTimer m_settleClock;
    TreeMemory m_lastSample;
    int m_calmSamples = 0;

    QElapsedTimer m_soakClock;
    double m_soakSeconds = 0;
    double m_settleSeconds = 0;
    TreeMemory m_start;
    TreeMemory m_end;
    TreeMemory m_settled;
    QList<ProcessMemory> m_startEach;
    QList<ProcessMemory> m_settledEach;
    // Per kind, at its 100th and at its last tab: the growth while the kind repeats.
    TreeMemory m_kindFirst[KindCount];
    TreeMemory m_kindLast[KindCount];
    QStringList m_figures;
};
