/*
 * Prepares a real main window for a benchmark run without a user: connection settings in an ini
 * file, filter choices made through the window's own combo boxes, and message boxes answered by a
 * callback.
 */
#include "BenchWindow.h"

#include "orvane/main/Main.h"
#include "platform/data/DbError.h"
#include "platform/ui/ComboId.h"
#include "shared/gui/Boodskap.h"

#include <QComboBox>
#include <QSettings>

#include <cstdio>

namespace bench {

QString writeWindowSettings(const QString& folder, const QString& socket, const QString& database)
{
    const QString path = folder + QStringLiteral("/Orvane Accounting.ini");
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Database/Server"), socket);
    ini.setValue(QStringLiteral("Database/Database"), database);
    ini.setValue(QStringLiteral("Database/User_Name"), QStringLiteral("root"));
    ini.setValue(QStringLiteral("Database/Password"), QString());
    ini.setValue(QStringLiteral("Database/TlsMode"), QStringLiteral("off"));
    ini.setValue(QStringLiteral("Digest/ShortPepperCore"), QStringLiteral("abcd1234"));
    ini.setValue(QStringLiteral("Digest/LongPepperCore"), QStringLiteral("abcd efghij123"));
    ini.setValue(QStringLiteral("Web/HelpSiteBaseAddress"), QStringLiteral("https://help.example.test"));
    ini.setValue(QStringLiteral("Web/BibleSiteBaseAddress"), QStringLiteral("https://bible.example.test"));
    // Writes the values out before the path is handed back for reading.
    ini.sync();
    return path;
}

void chooseFilters(TfrmMain& w, int company, int year, int period)
{
    selectComboId(w.cbCompany, company);
    w.RefreshFilters();
    // Company, year, period: each is chosen in a bar already refreshed for the choices before it.
    selectComboId(w.cbFinancialYear, year);
    w.RefreshFilters();
    selectComboId(w.cbFinancialPeriod, period);
    w.RefreshFilters();
    // Compared after the last refresh, so a choice that a later refresh changed is caught too.
    if (comboId(w.cbCompany) != company || comboId(w.cbFinancialYear) != year || comboId(w.cbFinancialPeriod) != period)
        throw db::DbError(QStringLiteral("the filter bar did not take the benchmark's choice"));
}

void printMessages()
{
    // Returning at once keeps a message from stalling the run.
    setMessageResponder([](const QString&, const QString& text, bool) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return true;
    });
}

} // namespace bench
