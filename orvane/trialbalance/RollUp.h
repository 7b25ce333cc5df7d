#pragma once

#include "base/Money.h"

#include <QVector>

// Totals up the chart of objects. Rows are the grid's rows below the title row, in order:
// `levels[r]` is an object row's level, 0 for an account row; `own[r]` holds the amounts put on
// row r itself (an account's amounts, the result of earlier years on its object), all rows
// with the same number of columns.
//
// Each amount is added once to every ancestor: an account row's ancestors are the object row
// above it and that object's ancestors; the parent of an object of level k > 1 is the nearest
// object row above it of level k - 1. Returns the cells: an account row its own amounts, an
// object row its own amounts plus everything below it.
QVector<QVector<Money>> RollUp(const QVector<int>& levels, const QVector<QVector<Money>>& own);

// The row each row passes its amounts to, -1 for none (a level-1 object, or no such row above).
QVector<int> ParentRows(const QVector<int>& levels);
