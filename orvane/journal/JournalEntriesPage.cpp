// The journal entry page of the main window. The list and the entry editor are not part of the
// program yet: the page stays empty and its button does nothing.

#include "orvane/main/Main.h"

void TfrmMain::RefreshFilterstsJournalEntries() {}

void TfrmMain::btnNewJournalEntryClick() {}
