#pragma once

#include <QColor>

#include <optional>

class StringGrid;

// The fill of an object row of the trial balance by its level: greys, darkest at level 1 and
// lighter with depth; levels beyond 5 keep the grid's own background.
std::optional<QColor> LevelShade(int level);

// Has the trial balance grid's cells painted by TfrmMain::sgTBDrawCell (once per grid).
void InstallTrialBalanceShading(StringGrid* grid);
