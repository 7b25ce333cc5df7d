// The export of the trial balance into a workbook. Not part of the program yet: the button
// does nothing.

#include "orvane/main/Main.h"

void TfrmMain::btnExportTrialBalanceClick() {}
