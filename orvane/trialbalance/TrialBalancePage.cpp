// The trial balance page of the main window. Its computation and export are not part of the
// program yet: the page stays empty and the export button does nothing.

#include "orvane/main/Main.h"

void TfrmMain::RefreshFilterstsTrialBalance() {}

void TfrmMain::btnExportTrialBalanceClick() {}
