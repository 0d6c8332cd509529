#pragma once

#include <QObject>

class IBrowserEngine;

// Loads the browser engine plugin once, after the main window is first shown, and tells the
// pages waiting for it. The plugin stays loaded for the life of the process.
class CBrowserLoader : public QObject
{
    Q_OBJECT
public:
    static CBrowserLoader& Instance();

    IBrowserEngine* Engine() const { return m_engine; }
    // Why web pages cannot be shown; empty while the engine loads or once it has.
    QString FailureReason() const { return m_failure; }
    // Loads the plugin from plugins/ beside the program; false (and a warning) when it cannot.
    bool Load();
    // The plugin file the program looks for.
    static QString PluginPath();

signals:
    void engineReady();
    void engineFailed();

private:
    CBrowserLoader() = default;

    IBrowserEngine* m_engine = nullptr;
    bool m_tried = false;
    QString m_failure;
};
