// The accounts register is not part of the program yet: its button does nothing.

#include "orvane/main/Main.h"

void TfrmMain::btnAccountsClick() {}
