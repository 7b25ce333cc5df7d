// Orvane: the accounting program. One main window; every other window is a dialog it opens.

#include "orvane/main/Startup.h"
#include "shared/AppTitle.h"
#include "shared/NoOpensslConfig.h"
#include "shared/VersionOption.h"
#include "shared/gui/RunHandler.h"
#include "shared/gui/WindowParts.h"

#include <QApplication>

namespace {

// Errors that escape a handler reach one default error box and the program goes on.
class OrvaneApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        RunHandler([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    ReadNoOpensslConfiguration();
    if (PrintVersionWhenAsked(argc, argv, "Orvane", ORVANE_VERSION))
        return 0;
    OrvaneApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setFont(DesignFont());
    const std::unique_ptr<TfrmMain> window = StartUp(Settings::fromProgramFolder());
    if (!window)
        return 1;
    window->show();
    return app.exec();
}
