// The least a Qt Widgets program does before a user can act: start, show one window, and say
// "ready" on its standard output once the window is shown and the event loop runs. What the
// program's own start is measured against (bench_compare's start measure); it links Qt Widgets
// alone.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &app, [] {
        std::printf("ready\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
