// Updater: what the user starts. Puts the last run's downloads in place, starts Orvane, and
// fetches newer program files for the next start.

#include "Updater.h"
#include "shared/AppTitle.h"
#include "shared/KeepSecretsOutOfDumps.h"
#include "shared/MainDir.h"
#include "shared/NoOpensslConfig.h"
#include "shared/VersionOption.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    ReadNoOpensslConfiguration();
    if (PrintVersionWhenAsked(argc, argv, "Updater", ORVANE_VERSION))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    KeepSecretsOutOfDumps();
    Updater updater(MainDir(true), Settings::fromProgramFolder(), startProgram,
                    [](const QString& text) { QMessageBox::critical(nullptr, AppTitle, text); });
    updater.run();
    return 0;
}
