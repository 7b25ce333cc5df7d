// The trial balance page of the main window: every object of the chart in number order, each
// followed by its accounts in the chosen company (or all the user's companies), with an
// opening balance and one column per live period of the chosen year, totalled up the chart.

#include "TrialBalanceData.h"
#include "TrialBalanceShading.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/Layout.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

int integerCell(const StringGrid* grid, int col, int row)
{
    return row < 1 ? 0 : grid->cell(col, row).trimmed().toInt();
}

} // namespace

int TfrmMain::sgTBTopRow() const
{
    int top = -1;
    for (const QTableWidgetSelectionRange& range : sgTB->selectedRanges())
        top = top < 0 ? range.topRow() : qMin(top, range.topRow());
    if (top < 0)
        top = sgTB->currentRow();
    return top < 0 ? -1 : top + sgTB->fixedRows();
}

void TfrmMain::RefreshFilterstsTrialBalance()
{
    InstallTrialBalanceShading(sgTB);

    // A user who may see no company has nothing to be refused: the page shows the chart alone.
    if (cbCompany->count() > 0 && !TestAccess(QStringLiteral("trial balance"), QStringLiteral("view"))) {
        {
            const QSignalBlocker quiet(pcMain);
            pcMain->setCurrentWidget(tsWelcome);
        }
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to the trial balance."));
        return;
    }

    const int selectedRow = sgTBTopRow();
    const int selectedCol = sgTB->currentCellCol();
    const int ObjectNumber = integerCell(sgTB, TB.ObjectNumber, selectedRow);
    const int CostCentreNumber = integerCell(sgTB, TB.CostCentreNumber, selectedRow);

    const TrialBalance tb = ComputeTrialBalance(*this, FilterBarChoice(*this));
    const bool withPeriods = tb.withPeriods;
    const QList<TBPeriod>& periods = tb.periods;
    const QStringList& periodTitles = tb.periodTitles;
    const int amountColumns = tb.amountColumns();
    const QVector<QVector<Money>>& cells = tb.cells;

    // Fill the grid, each amount written once from its exact total.
    sgTB->setUpdatesEnabled(false);
    sgTB->setRowCount(1);
    sgTB->setColCount(10 + (withPeriods ? 1 + int(periods.size()) : 0));
    const QStringList titles{QStringLiteral("Posting Type"), QStringLiteral("Classification"),
                             QStringLiteral("Company Name"), QStringLiteral("Cost Centre Number"),
                             QStringLiteral("Object Number"), QStringLiteral("Cost Centre Description"),
                             QStringLiteral("Object Description"), QStringLiteral("Account Description"),
                             QStringLiteral("Level"), QStringLiteral("Use For Account")};
    const int titleCols[] = {TB.PostingType, TB.Classification, TB.CompanyName, TB.CostCentreNumber,
                             TB.ObjectNumber, TB.CostCentreDescription, TB.ObjectDescription,
                             TB.AccountDescription, TB.Level, TB.UseForAccount};
    for (int i = 0; i < 10; ++i)
        sgTB->setCell(titleCols[i], 0, titles[i]);
    if (withPeriods) {
        sgTB->setCell(TB.OpeningBalance, 0, QStringLiteral("Opening balance"));
        for (int p = 0; p < periodTitles.size(); ++p)
            sgTB->setCell(TB.OpeningBalance + 1 + p, 0, periodTitles[p]);
    }
    sgTB->setRowCount(1 + int(tb.rows.size()));
    for (int i = 0; i < tb.rows.size(); ++i) {
        const int r = i + 1;
        const TBObject& o = tb.objects[tb.rows[i].object];
        const TBAccountRow* a = tb.rows[i].account >= 0 ? &tb.accountRows[tb.rows[i].account] : nullptr;
        sgTB->setCell(TB.PostingType, r, o.postingType);
        sgTB->setCell(TB.Classification, r, o.classification);
        sgTB->setCell(TB.ObjectNumber, r, QString::number(o.number));
        sgTB->setCell(TB.ObjectDescription, r, o.description);
        sgTB->setCell(TB.UseForAccount, r, o.useForAccount);
        sgTB->setCell(TB.CompanyName, r, a ? a->shown.companyName : QString());
        sgTB->setCell(TB.CostCentreNumber, r, a ? QString::number(a->shown.costCentreNumber) : QString());
        sgTB->setCell(TB.CostCentreDescription, r, a ? a->shown.costCentreDescription : QString());
        sgTB->setCell(TB.AccountDescription, r, a ? a->shown.accountDescription : QString());
        sgTB->setCell(TB.Level, r, a ? QString() : o.level);
        for (int c = 0; c < amountColumns; ++c)
            sgTB->setCell(TB.OpeningBalance + c, r, cells[i][c].toText());
    }
    sgTB->setUpdatesEnabled(true);
    // Titles were written after the widths were restored, and periods bring titles of their own.
    WidenColumnsToTitles(sgTB);
    chkHideRowsWithoutAmountsClick();

    // Back to the row chosen before: the object row, or the account row of the same cost
    // centre number under it.
    int current = tb.rows.isEmpty() ? -1 : 1;
    if (ObjectNumber != 0) {
        for (int r = 1; r < sgTB->rowCount(); ++r) {
            if (integerCell(sgTB, TB.ObjectNumber, r) != ObjectNumber)
                continue;
            current = r;
            if (CostCentreNumber != 0) {
                for (int next = r + 1;
                     next < sgTB->rowCount() && !sgTB->cell(TB.CostCentreNumber, next).isEmpty(); ++next) {
                    if (integerCell(sgTB, TB.CostCentreNumber, next) == CostCentreNumber) {
                        current = next;
                        break;
                    }
                }
            }
            break;
        }
    }
    if (current > 0)
        sgTB->moveToCell(qBound(0, selectedCol, sgTB->colCount() - 1), current);
}
