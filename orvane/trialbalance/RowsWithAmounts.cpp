// "Hide rows without amounts" on the trial balance page: the grid's cells stay as computed,
// only rows leave the view, so every figure stays the same; the export leaves out what is out
// of view.

#include "RowsWithAmounts.h"

#include "RollUp.h"
#include "base/Money.h"
#include "orvane/main/Main.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>

QVector<bool> RowsShownWithAmounts(const QVector<int>& levels, const QVector<bool>& hasAmount)
{
    const QVector<int> parents = ParentRows(levels);
    QVector<bool> shown = hasAmount;
    shown.resize(levels.size());
    // A parent stands above its rows, so walking upwards reaches every row before its parent.
    for (qsizetype r = shown.size() - 1; r >= 0; --r)
        if (shown[r] && parents[r] >= 0)
            shown[parents[r]] = true;
    return shown;
}

void TfrmMain::chkHideRowsWithoutAmountsClick()
{
    // Without a period the grid has no amounts to judge a row by, so every row stays.
    const bool hiding = chkHideRowsWithoutAmounts->isChecked() && sgTB->colCount() > TB.OpeningBalance;
    const int rows = sgTB->rowCount();
    QVector<int> levels;
    QVector<bool> hasAmount;
    for (int r = 1; r < rows; ++r) {
        const QString level = sgTB->cell(TB.Level, r).trimmed();
        levels << (level.isEmpty() ? 0 : qMax(1, level.toInt()));
        bool any = false;
        for (int c = TB.OpeningBalance; c < sgTB->colCount() && !any; ++c) {
            // A cell that reads as no amount at all is kept in view rather than taken for zero.
            const std::optional<Money> amount = Money::parse(sgTB->cell(c, r));
            any = !amount || !amount->isZero();
        }
        hasAmount << any;
    }
    const QVector<bool> shown = RowsShownWithAmounts(levels, hasAmount);
    sgTB->setUpdatesEnabled(false);
    for (int r = 1; r < rows; ++r)
        sgTB->setGridRowHidden(r, hiding && !shown[r - 1]);
    sgTB->setUpdatesEnabled(true);
}
