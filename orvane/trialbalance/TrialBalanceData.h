#pragma once

#include "AccountRows.h"
#include "PeriodColumns.h"
#include "base/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class TfrmMain;

// One object of the chart as the trial balance shows it.
struct TBObject {
    QString postingType;
    QString classification;
    int number = 0;
    QString description;
    QString level;
    QString useForAccount;
};

// Whether a posting type is the balance sheet's; the database compares it without regard to
// letter case, and so does the program.
bool IsBalanceSheet(const QString& postingType);

// An object's level as the totals are rolled up: an object without a usable level counts as a
// top object.
int ObjectLevel(const QString& levelText);

// What the trial balance is computed for: the companies shown (one, or every listed one for
// "All") and a financial year; without periods only the chart and the accounts are listed.
struct TBChoice {
    QList<int> companyIds;
    bool all = false;
    int financialYearId = 0;
    bool withPeriods = false;
};

// The choice of the filter bar: its company or "All", its year, and amounts when a period is
// selected (any period: the whole year is shown).
TBChoice FilterBarChoice(const TfrmMain& w);

// The trial balance of one choice: the rows in grid order, each an object or one account row
// under it, with its amounts (opening balance first, then one per live period) rolled up the
// chart. Every report of the program that shows amounts of the ledger is made from this.
struct TrialBalance {
    bool withPeriods = false;
    QList<TBPeriod> periods;
    QList<int> periodIds;
    QStringList periodTitles;
    QList<TBObject> objects;
    QList<TBAccountRow> accountRows;
    struct Row {
        int object = -1;    // index into objects
        int account = -1;   // index into accountRows; -1 for the object's own row
    };
    QVector<Row> rows;
    QVector<int> levels;             // as RollUp takes them: an object's level, 0 for an account row
    QVector<QVector<Money>> cells;   // per row: opening balance, then the periods

    int amountColumns() const { return withPeriods ? int(periods.size()) + 1 : 0; }
};

// Reads and computes the trial balance of `choice` through the main window's queries: the live
// periods of the year, the chart, the accounts, every account's sums in one statement and the
// result of earlier years (put on object 38000's opening balance) in another.
TrialBalance ComputeTrialBalance(TfrmMain& w, const TBChoice& choice);

// The trial balances of several financial years for the same companies (the choice's own year
// is not read unless listed), from one statement of every account's sums and one of the result
// of earlier years: each the same as computed alone.
QList<TrialBalance> ComputeTrialBalances(TfrmMain& w, const TBChoice& choice, const QList<int>& financialYearIds);
