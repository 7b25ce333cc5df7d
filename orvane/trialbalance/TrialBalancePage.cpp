// The trial balance page of the main window. Its computation is not part of the program yet:
// the page stays empty.

#include "orvane/main/Main.h"

void TfrmMain::RefreshFilterstsTrialBalance() {}
