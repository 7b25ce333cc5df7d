// User registration and the access register on the main window. Not part of the program yet:
// the commands do nothing.

#include "orvane/main/Main.h"

void TfrmMain::acCreateUserExecute() {}
void TfrmMain::acAccessExecute() {}
