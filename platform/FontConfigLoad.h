#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the application object is
// made: the window's first text would wait about 5 ms for it otherwise. Qt's font database takes
// the configuration read here, as fontconfig keeps one for the process.
class CFontConfigLoad
{
public:
    // Starts reading; the environment (FONTCONFIG_FILE among it) must be final by now.
    CFontConfigLoad();
    ~CFontConfigLoad();
    CFontConfigLoad(const CFontConfigLoad&) = delete;
    CFontConfigLoad& operator=(const CFontConfigLoad&) = delete;

    // Waits until the configuration is read; before anything draws text or changes the
    // environment, which the reading thread looks at.
    void Wait();

private:
    std::thread m_thread;
};
