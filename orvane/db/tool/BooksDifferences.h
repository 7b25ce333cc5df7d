#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <QStringList>

// The totals the trial balance reads that have parted from what they total, named as a
// bookkeeper knows them: the company's name, the account number (cost centre.object) and
// description, the month or year and the company's financial periods, with the ids after them
// for whoever mends the rows. Check reports them; repair says what it mended.
namespace dbtool {

// A kind of total: its table and period column, and what each of its rows must add up to.
struct TotalsKind {
    QString table;
    QString period;
    // A statement of one row per source row of company `%1` (or of every company when the
    // condition is left out): the account as a, the period as p, the company as c, the amount.
    QString (*source)(int companyId);
};
// The schema version from which a correction's replaced lines stay, flagged deleted, and the
// month totals count the live lines only.
constexpr int FirstVersionWithLiveLines = 6;
const TotalsKind& MonthTotals(int schemaVersion);   // each the sum of the journal lines of its month

const TotalsKind& YearTotals();    // each the sum of the month totals of its calendar year

// The statement of the totals of `kind` that differ from their source: a, p, c, `source sum`
// and difference (the total less its source). `companyId` 0: every company.
QStringList DifferingTotalsLines(const TotalsKind& kind, int companyId);

// One line each, best known names first, at most `limit` and a count of the rest.
QStringList DifferingTotalsNamed(db::Connection& connection, const TotalsKind& kind, int companyId = 0,
                                 int limit = 20);

} // namespace dbtool
