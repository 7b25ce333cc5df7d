// Orvane: the accounting program. One main window; every other window is a dialog it opens.

#include "orvane/main/Main.h"
#include "shared/AppTitle.h"
#include "shared/gui/Boodskap.h"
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
    OrvaneApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    QApplication::setFont(DesignFont());
    std::unique_ptr<TfrmMain> window;
    try {
        window = std::make_unique<TfrmMain>(Settings::fromProgramFolder());
    } catch (const SettingsError& e) {
        Boodskap(e.message());
        return 1;
    } catch (const db::DbError& e) {
        Boodskap(e.message());
        return 1;
    }
    window->show();
    return app.exec();
}
