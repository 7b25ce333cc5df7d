// The setup registers' commands on the main window. The registers are not part of the program
// yet: the commands do nothing.

#include "orvane/main/Main.h"

void TfrmMain::acCompaniesExecute() {}
void TfrmMain::acCostCentresExecute() {}
void TfrmMain::acFinancialYearsExecute() {}
void TfrmMain::lblFinancialPeriodClick() {}
void TfrmMain::btnAccountsClick() {}
