#include "app/Paths.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    EnterModuleFolder();
    QDir().mkpath(QStringLiteral("data"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Scribora"));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
