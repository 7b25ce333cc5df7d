// The export of the trial balance: a copy of the workbook template shipped beside the program,
// filled with the grid and the filter bar's choice, opened with the desktop's spreadsheet
// program. The template itself is only ever read.

#include "WorkbookCopy.h"
#include "orvane/main/Main.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "shared/MainDir.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/OpenDocument.h"

#include <QComboBox>
#include <QDir>

#include <stdexcept>

namespace {

// Where the grid's first row lands: the template keeps rows 1 to 5 for its titles.
constexpr int FirstSheetRow = 6;
// Where the period descriptions go on "Input": row 7, from column C.
constexpr int PeriodRow = 7;
constexpr int FirstPeriodColumn = 3;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

void TfrmMain::btnExportTrialBalanceClick()
{
    // The period titles come from the selected year; without one there is nothing to title
    // the amount columns with.
    if (comboId(cbFinancialYear) == NoComboId) {
        Boodskap(QStringLiteral("Please select a financial year before exporting the trial balance."));
        return;
    }
    const WaitCursor busy;

    WorkbookCopy copy(MainDir(true) + QStringLiteral("Trial Balance.xlsx"));
    xlsx::Workbook book(copy.path());

    // The rows the grid shows land one under the other from sheet row 6, grid column k on sheet
    // column k + 1: rows hidden as without amounts stay out, as they are out of view. The grid's
    // title row stays behind, the template has its own.
    xlsx::Worksheet& trialBalance = book.worksheet(QStringLiteral("Trial Balance"));
    int sheetRow = FirstSheetRow;
    for (int r = 1; r < sgTB->rowCount(); ++r) {
        if (sgTB->isGridRowHidden(r))
            continue;
        for (int k = 0; k < sgTB->colCount(); ++k)
            trialBalance.setCell(sheetRow, k + 1, sgTB->cell(k, r));
        ++sheetRow;
    }

    xlsx::Worksheet& input = book.worksheet(QStringLiteral("Input"));
    input.setCell(3, 2, cbCompany->currentText());
    input.setCell(4, 2, cbFinancialYear->currentText());

    qrFinancialPeriods.sql().clear();
    qrFinancialPeriods.sql() << "SELECT * FROM `financial periods` WHERE"
                             << QStringLiteral("(`financial year id` = ") + QString::number(comboId(cbFinancialYear)) + u')'
                             << "and (`period deleted` = \"No\")"
                             << "ORDER BY `period number`";
    qrFinancialPeriods.open();
    for (int p = 0; !qrFinancialPeriods.eof(); qrFinancialPeriods.next(), ++p)
        input.setCell(PeriodRow, FirstPeriodColumn + p,
                      qrFinancialPeriods.fieldByName(QStringLiteral("period description")).asString());

    // The title formulas read "Input"; the spreadsheet program works them out on opening.
    book.setRecalculateOnOpen();
    book.save();
    copy.keep();

    if (!OpenDocument(copy.path()))
        fail(QStringLiteral("The trial balance was saved as \"%1\", but no program was found to open it.")
                 .arg(QDir::toNativeSeparators(copy.path())));
}
