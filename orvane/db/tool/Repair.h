#pragma once

#include "DatabaseTool.h"

// orvane-database repair: sets every month total the trial balance reads to the sum of its
// journal lines, and every year total to the sum of its month totals, one company at a time,
// each company in one transaction that holds the company's numbering as a journal save does, so
// users may go on working: a save of that company waits until the company is mended, and one of
// another company is not held at all. What it changed is said company by company, named as
// check names it. Lines without their journal entry header are left as they are (check names
// them): a line cannot be given back the entry it lost.
namespace dbtool {

// The companies mended. Refuses a database not at the schema's latest version (run upgrade first).
int repairTotals(db::Connection& connection, int latestVersion, const Say& say);

// A cluster's row locks hold on their own node only, so the company's numbering held on one node
// does not keep out saves made through the others: there repair needs the program stopped.
void refuseRepairOnBusyCluster(db::Connection& connection);

} // namespace dbtool
