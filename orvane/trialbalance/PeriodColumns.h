#pragma once

#include "base/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

// How journal lines are shared out over the amount columns of the trial balance: the opening
// balance (column 0 here) and one column per live period of the year (1 to n, in period
// number order).

struct TBPeriod {
    int number = 0;
    QDate start;
    QDate end;   // inclusive
};

// The dates at which the column a line counts in can change. Segment i holds the dates before
// boundaries[i] and, for i > 0, from boundaries[i - 1] on; every date in a segment counts in
// the same columns, so the database can sum by segment and the program share the sums out.
// Lines on or after the last boundary count nowhere.
struct PeriodSegments {
    QList<QDate> boundaries;
    // Per segment, the amount columns its lines count in: 0 for a date before the first
    // period's start, p for a date within the p-th period (both ends included). A gap between
    // periods has none; overlapping periods share a segment's lines, as a date inside two
    // periods counts in both.
    QList<QList<int>> columns;
};

// The segments of a year's live periods, in period number order. Empty for no periods.
PeriodSegments SegmentPeriods(const QList<TBPeriod>& periods);

// The segments of several years read together, each year with columns of its own: year y's
// opening balance is column `firstColumns[y]`, its periods the columns after it, as
// SegmentPeriods numbers them for the year alone. So one statement serves the trial balances of
// a year and the year before it, each exactly as it would be computed alone. A year without
// periods has no columns (its first column is that of the next year).
PeriodSegments SegmentYears(const QList<QList<TBPeriod>>& years, QList<int>* firstColumns = nullptr);

// One row of the grouped amounts: the sum of an account's lines dated within one segment.
struct SegmentSum {
    int accountId = 0;
    int segment = 0;
    Money amount;
};

// Each account's amounts per column, opening balance first. Lines before the year count in the
// opening balance only for the accounts in `balanceSheetAccounts`: the income statement starts
// every year at 0. An account without lines is absent (all zeros).
// With several years, `openingColumns` are the columns of their opening balances.
QHash<int, QVector<Money>> PivotIntoColumns(const QList<SegmentSum>& sums, const PeriodSegments& segments,
                                            int periodCount, const QSet<int>& balanceSheetAccounts,
                                            const QList<int>& openingColumns = {0});
