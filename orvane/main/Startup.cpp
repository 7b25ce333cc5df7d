/*
 * Makes the main window, or shows the message of a settings, database or schema version error and
 * gives null, which main() turns into exit code 1.
 */
#include "Startup.h"

#include "orvane/db/SchemaVersion.h"
#include "shared/KeepSecretsOutOfDumps.h"
#include "shared/gui/Boodskap.h"

std::unique_ptr<TfrmMain> StartUp(const Settings& settings)
{
    KeepSecretsOutOfDumps();
    try {
        // Called only for the errors they may throw; their values are dropped.
        settings.database();
        settings.pepperCores();
        settings.helpSiteBaseAddress();
        settings.bibleSiteBaseAddress();
        return std::make_unique<TfrmMain>(settings);
    } catch (const SettingsError& e) {
        Boodskap(e.message());
    } catch (const db::DbError& e) {
        Boodskap(e.message());
    } catch (const SchemaVersionError& e) {
        Boodskap(e.message());
    }
    return nullptr;
}
