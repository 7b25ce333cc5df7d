#pragma once

#include <QList>
#include <QString>

// One account as the trial balance lists it.
struct TBAccount {
    int id = 0;
    int companyId = 0;
    QString companyName;
    int costCentreNumber = 0;
    QString costCentreDescription;
    int objectNumber = 0;
    QString accountDescription;
};

// One account row of the grid: what it shows, and the accounts whose amounts it adds up.
struct TBAccountRow {
    TBAccount shown;
    QList<int> accountIds;
};

// The account rows of the grid from the accounts in the order they are listed (company, then
// cost centre number). Without `merge` every account has its row. With `merge` the accounts
// of one cost centre number on one object share a row, however many companies they belong
// to; the row shows the names and descriptions of the company with the lowest id, so the same
// data always gives the same grid, and it stands where that company's account stands.
QList<TBAccountRow> AccountRowsOf(const QList<TBAccount>& accounts, bool merge);
