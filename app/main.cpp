#include "app/CommandLine.h"
#include "app/ScriboraApp.h"
#include "base/FileNames.h"
#include "base/Paths.h"
#include "platform/FontConfigLoad.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Decoded so that a file name that is not valid UTF-8 comes back to the same bytes.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << DecodeFileName(argv[i]);
    // The command line's options run without a window (and without a display); any other
    // arguments change nothing: the program opens its main window.
    if (CommandLine::Wanted(arguments)) {
        // Qt's own words in the help and in errors are Chinese too.
        CScriboraApp::UseChineseLocale();
        QCoreApplication core(argc, argv);
        CScriboraApp::InstallChineseTranslations();
        QTextStream out(stdout);
        QTextStream err(stderr);
        return CommandLine::Run(QStringList{DecodeFileName(argv[0])} + arguments, GetModuleFolder(),
                                out, err);
    }
    CScriboraApp::PrepareProcess();
    // Read while the application object is made, which needs no fonts.
    CFontConfigLoad fonts;
    QApplication qtApp(argc, argv);
    fonts.Wait();
    CScriboraApp app;
    if (!app.InitInstance())
        return app.Forwarded() ? 0 : 1;
    const int code = qtApp.exec();
    app.ExitInstance();
    return code;
}
