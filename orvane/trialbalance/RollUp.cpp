/*
 * Turns the rows' levels into parent links in one pass, then climbs those links from each row with
 * an amount, adding the row's own amounts to its ancestors.
 */
#include "RollUp.h"

#include <QHash>

QVector<int> ParentRows(const QVector<int>& levels)
{
    QVector<int> parents(levels.size(), -1);
    QHash<int, int> lastRowOfLevel;
    int lastObjectRow = -1;
    for (int r = 0; r < levels.size(); ++r) {
        const int level = levels[r];
        if (level == 0) {
            parents[r] = lastObjectRow;
            continue;
        }
        if (level > 1)
            parents[r] = lastRowOfLevel.value(level - 1, -1);
        lastRowOfLevel[level] = r;
        lastObjectRow = r;
    }
    return parents;
}

QVector<QVector<Money>> RollUp(const QVector<int>& levels, const QVector<QVector<Money>>& own)
{
    const QVector<int> parents = ParentRows(levels);
    QVector<QVector<Money>> cells = own;
    for (int r = 0; r < own.size(); ++r) {
        bool any = false;
        for (const Money& m : own[r])
            any = any || !m.isZero();
        if (!any)
            continue;
        // Adds from `own`, not from `cells`, so amounts already rolled into a row are not passed
        // up a second time.
        for (int up = parents.value(r, -1); up >= 0; up = parents[up])
            for (int c = 0; c < own[r].size(); ++c)
                cells[up][c] += own[r][c];
    }
    return cells;
}
