// Orvane: opens the database connection from the settings and says whether it could.

#include "platform/data/Connection.h"
#include "shared/Settings.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane Accounting"));
    try {
        const Settings settings = Settings::fromProgramFolder();
        auto connection = db::Connection::openMariaDb(settings.database());
        QMessageBox::information(nullptr, QStringLiteral("Orvane Accounting"),
                                 QStringLiteral("Connected to the database."));
        return 0;
    } catch (const SettingsError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvane Accounting"), e.message());
    } catch (const db::DbError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvane Accounting"), e.message());
    }
    return 1;
}
