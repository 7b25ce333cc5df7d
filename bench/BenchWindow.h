#pragma once

#include <QString>

class TfrmMain;

// What the benchmarks that drive a real main window share: its settings file, the filter bar
// set as a user sets it, and message boxes that print instead of waiting for a click.
namespace bench {

// Writes "Orvane Accounting.ini" in `folder` for a window on the bench server's `database`,
// reached as root through the Unix socket `socket`. Returns the file's path.
QString writeWindowSettings(const QString& folder, const QString& socket, const QString& database);

// Chooses a company (0 for "All"), a year and a period in the filter bar, running
// RefreshFilters after each choice as the bar's lists do. Throws db::DbError when the bar did
// not take the choice (an id it does not list).
void chooseFilters(TfrmMain& w, int company, int year, int period);

// Message boxes print their text to stderr and answer yes: a benchmark has nobody to click.
void printMessages();

} // namespace bench
