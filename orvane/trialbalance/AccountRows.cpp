/*
 * Turns the listed accounts into grid rows in one pass, with a hash from object and cost centre
 * number to the row already made for that pair. Merged rows are then sorted, since the company a
 * row shows can change during the pass.
 */
#include "AccountRows.h"

#include <QHash>
#include <QPair>

#include <algorithm>

QList<TBAccountRow> AccountRowsOf(const QList<TBAccount>& accounts, bool merge)
{
    QList<TBAccountRow> rows;
    QHash<QPair<int, int>, int> rowOf;   // (object number, cost centre number) -> row
    for (const TBAccount& account : accounts) {
        const QPair<int, int> key{account.objectNumber, account.costCentreNumber};
        // Without `merge` the lookup counts as failed, so each account gets a row.
        const auto found = merge ? rowOf.constFind(key) : rowOf.constEnd();
        if (found == rowOf.constEnd()) {
            rowOf.insert(key, int(rows.size()));
            rows.append({account, {account.id}});
            continue;
        }
        TBAccountRow& row = rows[*found];
        row.accountIds << account.id;
        // Accounts of company 3, then 1, share a row that shows company 1.
        if (account.companyId < row.shown.companyId)
            row.shown = account;
    }
    if (merge) {
        // A row stands where its shown account would stand: by company, then cost centre number.
        std::stable_sort(rows.begin(), rows.end(), [](const TBAccountRow& a, const TBAccountRow& b) {
            if (a.shown.companyId != b.shown.companyId)
                return a.shown.companyId < b.shown.companyId;
            return a.shown.costCentreNumber < b.shown.costCentreNumber;
        });
    }
    return rows;
}
