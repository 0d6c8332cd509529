#include "app/ScriboraApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    CScriboraApp::PrepareProcess();
    QApplication qtApp(argc, argv);
    // Arguments change nothing: the program always opens its main window.
    CScriboraApp app;
    if (!app.InitInstance())
        return 1;
    const int code = qtApp.exec();
    app.ExitInstance();
    return code;
}
