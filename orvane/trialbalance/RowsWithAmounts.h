#pragma once

#include <QVector>

// The rows of the trial balance that stay in view when rows without amounts are hidden. Rows
// are the grid's rows below the title row, in order: `levels[r]` is an object row's level, 0
// for an account row (as for RollUp); `hasAmount[r]` tells whether any amount of row r is not
// zero. A row shows when it has an amount; an object row also shows when any row under it
// shows (its accounts, its descendant objects and theirs), even when its totals make zero.
QVector<bool> RowsShownWithAmounts(const QVector<int>& levels, const QVector<bool>& hasAmount);
