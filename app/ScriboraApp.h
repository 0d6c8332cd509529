#pragma once

#include <memory>

class CMainFrame;

// The application: start-up in a fixed order (program folder, data folder, shared fonts, frame
// settings, the main frame with its main page) and the exit step that hands a downloaded
// program to the outside updater.
class CScriboraApp
{
public:
    CScriboraApp();
    ~CScriboraApp();

    // Sets what must be set before QApplication exists (GL sharing for the web engine, the
    // fonts of web pages).
    static void PrepareProcess();

    bool InitInstance();
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    std::unique_ptr<CMainFrame> m_frame;
};
