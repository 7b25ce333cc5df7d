// The statements page of the main window: the balance sheet or the income statement of the
// filter bar's choice, made from the trial balance's own computation, beside the same period of
// the previous financial year; the journal lines behind an amount, the export of both
// statements and their print-out.

#include "StatementsPage.h"

#include "JournalLines.h"
#include "JournalLinesStatements.h"
#include "ReportPrinting.h"
#include "RowsWithAmounts.h"
#include "Statements.h"
#include "WorkbookCopy.h"
#include "orvane/main/Main.h"
#include "platform/data/Query.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/Tag.h"
#include "shared/MainDir.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/OpenDocument.h"
#include "shared/gui/WindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The grid: the object number, the description indented by level, then the amounts.
constexpr int ColObjectNumber = 0;
constexpr int ColDescription = 1;
// Amount c of a statement line stands in grid column FirstAmountCol + c; StatementCell is given
// the column with this offset taken off again.
constexpr int FirstAmountCol = 2;

// Where a statement lands on its sheet of "Statements.xlsx": the template keeps rows 1 to 5 for
// its titles and the choice, row 6 for the column titles.
constexpr int TitleSheetRow = 6;
// Line i of a statement lands on sheet row 7 + i, straight under the column titles.
constexpr int FirstSheetRow = 7;

// No amount gives an empty text, in the grid, on paper and in the workbook alike.
QString amountText(const std::optional<Money>& amount)
{
    return amount ? amount->toText() : QString();
}

// Two spaces for each level below the first: level 1 gets none, level 3 gets four. The qMax keeps
// a line of level 0 from asking for a negative count. Whoever needs the bare description has to
// trim it, as btnStatementJournalLinesClick does.
QString indented(const StatementLine& line)
{
    return QString(2 * qMax(0, line.level - 1), QLatin1Char(' ')) + line.description;
}

// Goes by position, so it depends on the order in which buildReportPages adds the two items. An
// index of -1, no selection, counts as the balance sheet.
StatementKind kindOf(const QComboBox* cb)
{
    return cb->currentIndex() == 1 ? StatementKind::IncomeStatement : StatementKind::BalanceSheet;
}

// The export also picks its worksheet by this name, so a change of wording here has to be matched
// by the sheets of "Statements.xlsx".
QString statementName(StatementKind kind)
{
    return kind == StatementKind::BalanceSheet ? QStringLiteral("Balance Sheet") : QStringLiteral("Income Statement");
}

} // namespace

// Returns 0 when there is no earlier year, which ComputeStatements tests before it asks for a
// second trial balance.
int PreviousFinancialYear(db::Connection& connection, int financialYearId)
{
    db::Query q(connection);
    q.setSql(PreviousYearStatement(financialYearId));
    q.open();
    return q.isEmpty() ? 0 : int(q.fieldByName(QStringLiteral("id")).asInteger());
}

// Grouping by year gives each other year its last live day; HAVING keeps those that end before the
// chosen year's first live day, and the order puts the latest first. For a year starting
// 2024-01-01 beside years ending 2022-12-31, 2023-12-31 and 2025-12-31, HAVING drops the last and
// LIMIT 1 leaves the one ending in 2023. If the chosen year has no live periods, MIN is NULL, the
// comparison holds for no year and no row comes back.
QStringList PreviousYearStatement(int financialYearId)
{
    // The year of the same company whose live periods end last before this one's begin.
    const QString year = QString::number(financialYearId);
    return {QStringLiteral("SELECT `financial years`.id, MAX(`end date`) AS `last day`"),
            QStringLiteral("FROM `financial years`, `financial periods`, `financial years` AS chosen"),
            QStringLiteral("WHERE"),
            QStringLiteral("(chosen.id = ") + year + QLatin1Char(')'),
            QStringLiteral("and (`financial years`.`company id` = chosen.`company id`)"),
            QStringLiteral("and (`financial years`.id <> chosen.id)"),
            QStringLiteral("and (`financial periods`.`financial year id` = `financial years`.id)"),
            QStringLiteral("and (`period deleted` = \"No\")"),
            QStringLiteral("GROUP BY `financial years`.id"),
            QStringLiteral("HAVING `last day` < (SELECT MIN(`start date`) FROM `financial periods` AS own"),
            QStringLiteral("WHERE (own.`financial year id` = ") + year + QStringLiteral(") and (own.`period deleted` = \"No\"))"),
            QStringLiteral("ORDER BY `last day` DESC, `financial years`.id DESC"),
            QStringLiteral("LIMIT 1")};
}

// Computes the chosen year and, if there is one, the year before it, finds the chosen period in
// both and has MakeStatement set them side by side. The trial balances are kept in the result
// because StatementCell needs their charts and periods later.
StatementsShown ComputeStatements(TfrmMain& w, const TBChoice& choice, int periodId, StatementKind kind)
{
    StatementsShown shown;
    shown.choice = choice;
    // For a choice without periods the previous year is not looked up, and the statement is made
    // from the chosen year alone.
    const int previousYear = choice.withPeriods ? PreviousFinancialYear(*w.fdcMain, choice.financialYearId) : 0;
    QList<int> years{choice.financialYearId};
    if (previousYear > 0)
        years << previousYear;
    // Both years from one reading of the ledger.
    QList<TrialBalance> computed = ComputeTrialBalances(w, choice, years);
    // Relies on the results coming in the order of `years`: the chosen year first, the previous
    // one second.
    shown.current = computed.first();
    // -1 when the period is not one of the year's. The index is used on `periods` as well as
    // `periodIds`, so the two lists must run in step.
    shown.period = int(shown.current.periodIds.indexOf(periodId));
    if (computed.size() > 1) {
        // Matching goes by number because positions can differ: in a year with live periods 1, 3
        // and 4, number 3 stands at index 1, in a full year at index 2. Without a match
        // previousPeriod stays as it was initialised.
        shown.previous = computed[1];
        // The same period is the one of the same number.
        if (shown.period >= 0)
            for (int p = 0; p < shown.previous->periods.size(); ++p)
                if (shown.previous->periods[p].number == shown.current.periods[shown.period].number)
                    shown.previousPeriod = p;
    }
    std::optional<StatementYear> previous;
    if (shown.previous)
        previous = StatementYearOf(*shown.previous, shown.previousPeriod);
    shown.statement = MakeStatement(kind, StatementYearOf(shown.current, shown.period), previous);
    return shown;
}

// Builds the page, puts its tab right after the trial balance's and adds the print buttons of the
// other pages. Those pages and their layouts must exist by then, as both the tab position and the
// command columns are looked up in them.
void TfrmMain::buildReportPages()
{
    // Created without a parent; inserting it as a tab further down gives it one, and with that an
    // owner.
    tsStatements = Named(new QWidget, "tsStatements");
    cbStatement = Named(new QComboBox(tsStatements), "cbStatement");
    cbStatement->addItem(QStringLiteral("Balance Sheet"));
    cbStatement->addItem(QStringLiteral("Income Statement"));
    setTag(cbStatement, 1);   // window set-up keeps the two statements
    // `activated` comes from the user's choice alone, not from the program setting the index. It
    // also comes when the same item is picked again, which then recomputes the statement.
    OnEvent(cbStatement, &QComboBox::activated, this, [this] { RefreshFilterstsStatements(); });
    chkStatementHideRows = Named(new QCheckBox(QStringLiteral("Hide rows without amounts"), tsStatements),
                                 "chkStatementHideRows");
    OnEvent(chkStatementHideRows, &QCheckBox::toggled, this, [this] { chkStatementHideRowsClick(); });
    sgStatement = Named(new StringGrid(tsStatements), "sgStatement");
    // Only the two text columns for now; RefreshFilterstsStatements adds the amount columns once
    // it knows the statement's titles.
    sgStatement->setColCount(FirstAmountCol);
    sgStatement->setDefaultColWidth(110);
    sgStatement->setDefaultRowHeight(20);
    sgStatement->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgStatement->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnStatementJournalLines = AddButton(tsStatements, "btnStatementJournalLines", QStringLiteral("Journal Lines"),
                                         {8, 8, 154, 25}, this, &TfrmMain::btnStatementJournalLinesClick);
    btnExportStatements = AddButton(tsStatements, "btnExportStatements", QStringLiteral("Export Statements"),
                                    {8, 39, 154, 25}, this, &TfrmMain::btnExportStatementsClick);
    btnPrintStatement = AddButton(tsStatements, "btnPrintStatement", QStringLiteral("Print Statement"),
                                  {8, 70, 154, 25}, this, &TfrmMain::btnPrintStatementClick);

    auto* parts = new QGridLayout(tsStatements);
    parts->setContentsMargins(8, 8, 8, 8);
    parts->setHorizontalSpacing(6);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    for (QPushButton* button : {btnStatementJournalLines, btnExportStatements, btnPrintStatement}) {
        // The layout takes over from the rectangles given to AddButton, so the size has to be
        // asked for again here.
        button->setMinimumSize(154, 25);
        column->addWidget(button);
    }
    column->addStretch(1);
    // The command column spans both grid rows at the left, with the options and the statement
    // beside it. Position (0, 0) is also where addToCommands looks for this column on the other
    // pages.
    parts->addLayout(column, 0, 0, 2, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(cbStatement);
    options->addSpacing(12);
    options->addWidget(chkStatementHideRows);
    options->addStretch(1);
    parts->addLayout(options, 0, 1);
    parts->addWidget(sgStatement, 1, 1);
    parts->setRowStretch(1, 1);
    parts->setColumnStretch(1, 1);

    // As on the trial balance: the journal lines on the grid's menu and on Ctrl+L.
    acStatementJournalLines = Named(new QAction(QStringLiteral("Journal Lines"), tsStatements),
                                    "acStatementJournalLines");
    acStatementJournalLines->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Limits Ctrl+L to the time the focus is within this page, so it does not compete with the
    // same shortcut on the trial balance page.
    acStatementJournalLines->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    OnEvent(acStatementJournalLines, &QAction::triggered, this, [this] { btnStatementJournalLinesClick(); });
    tsStatements->addAction(acStatementJournalLines);
    // The grid needs the action as well as the page: with ActionsContextMenu a widget's menu lists
    // that widget's own actions.
    sgStatement->addAction(acStatementJournalLines);
    sgStatement->setContextMenuPolicy(Qt::ActionsContextMenu);
    pcMain->insertTab(pcMain->indexOf(tsTrialBalance) + 1, tsStatements, QStringLiteral("Statements"));

    // The other reports' print-outs stand in their pages' command columns.
    auto addToCommands = [](QWidget* page, QPushButton* button) {
        // Expects a vertical layout at (0, 0) that ends in a stretch, and inserts just before that
        // stretch: with two buttons and the stretch, count() is 3 and the new button goes to index
        // 2. On a page laid out differently the button stays where AddButton put it.
        auto* grid = qobject_cast<QGridLayout*>(page->layout());
        QLayoutItem* item = grid ? grid->itemAtPosition(0, 0) : nullptr;
        auto* commands = item ? qobject_cast<QVBoxLayout*>(item->layout()) : nullptr;
        button->setMinimumSize(154, 25);
        if (commands)
            commands->insertWidget(commands->count() - 1, button);
    };
    btnPrintTrialBalance = AddButton(tsTrialBalance, "btnPrintTrialBalance", QStringLiteral("Print Trial Balance"),
                                     {8, 101, 154, 25}, this, &TfrmMain::btnPrintTrialBalanceClick);
    addToCommands(tsTrialBalance, btnPrintTrialBalance);
    btnPrintJournalList = AddButton(tsJournalEntries, "btnPrintJournalList", QStringLiteral("Print Journal List"),
                                    {8, 39, 154, 25}, this, &TfrmMain::btnPrintJournalListClick);
    addToCommands(tsJournalEntries, btnPrintJournalList);
    btnPrintJournalEntry = AddButton(tsJournalEntries, "btnPrintJournalEntry", QStringLiteral("Print Journal Entry"),
                                     {8, 70, 154, 25}, this, &TfrmMain::btnPrintJournalEntryClick);
    addToCommands(tsJournalEntries, btnPrintJournalEntry);
}

// Checks the access, computes the statement of the filter bar's choice and rebuilds the grid from
// it. The result stays in statementsShown, from which the hiding of rows, the journal lines and
// the print-out work without computing again.
void TfrmMain::RefreshFilterstsStatements()
{
    // The statements show what the trial balance shows, to whom it may be shown.
    if (cbCompany->count() > 0 && !TestAccess(QStringLiteral("trial balance"), QStringLiteral("view"))) {
        {
            // Keeps the change of page from setting off what listens to pcMain. The inner block
            // ends the blocking before the message is shown.
            const QSignalBlocker quiet(pcMain);
            pcMain->setCurrentWidget(tsWelcome);
        }
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to the trial balance."));
        return;
    }
    auto shown = std::make_shared<StatementsShown>(
        ComputeStatements(*this, FilterBarChoice(*this), comboId(cbFinancialPeriod), kindOf(cbStatement)));
    // Stored only when the computation is complete, so if that throws, statementsShown still
    // belongs to what the grid shows. It must be set before chkStatementHideRowsClick is called
    // below, which reads it.
    statementsShown = shown;

    const Statement& statement = shown->statement;
    // Taken before the rows are dropped, to put the selection back at the end.
    const int selectedRow = sgStatement->currentCellRow();
    sgStatement->setUpdatesEnabled(false);
    // Down to the title row before the columns change, so the old statement's rows are gone when
    // the new ones are made.
    sgStatement->setRowCount(1);
    sgStatement->setColCount(FirstAmountCol + int(statement.columnTitles.size()));
    sgStatement->setCell(ColObjectNumber, 0, QStringLiteral("Object Number"));
    sgStatement->setCell(ColDescription, 0, QStringLiteral("Description"));
    for (int c = 0; c < statement.columnTitles.size(); ++c)
        sgStatement->setCell(FirstAmountCol + c, 0, statement.columnTitles[c]);
    sgStatement->setRowCount(1 + int(statement.lines.size()));
    for (int i = 0; i < statement.lines.size(); ++i) {
        const StatementLine& line = statement.lines[i];
        // Only the chart's objects have a number; the results, totals and the check leave the cell
        // empty.
        sgStatement->setCell(ColObjectNumber, i + 1,
                             line.kind == StatementLine::Object ? QString::number(line.objectNumber) : QString());
        sgStatement->setCell(ColDescription, i + 1, indented(line));
        for (int c = 0; c < line.amounts.size(); ++c)
            sgStatement->setCell(FirstAmountCol + c, i + 1, amountText(line.amounts[c]));
    }
    sgStatement->setUpdatesEnabled(true);
    WidenColumnsToTitles(sgStatement);
    // A minimum only: a description column that is already wider keeps its width.
    if (sgStatement->columnWidth(ColDescription) < 300)
        sgStatement->setColumnWidth(ColDescription, 300);
    // The check box may still be ticked from the statement before, so the new rows get their
    // hidden state from it here.
    chkStatementHideRowsClick();
    // Row 12 remembered for a statement that now has 9 lines becomes row 9, and no earlier
    // selection becomes row 1. The column goes to the first amount whichever was selected.
    if (sgStatement->rowCount() > 1)
        sgStatement->moveToCell(FirstAmountCol, qBound(1, selectedRow, sgStatement->rowCount() - 1));
}

// One answer per statement line. The object lines are taken out into lists of their own, judged by
// RowsShownWithAmounts and put back in their places.
QVector<bool> StatementRowsShown(const Statement& statement)
{
    // The chart's objects go as the trial balance's rows go; the result, the totals and the
    // check always stay.
    QVector<int> levels;
    QVector<bool> hasAmount;
    QList<int> objectLines;
    for (int i = 0; i < statement.lines.size(); ++i) {
        const StatementLine& line = statement.lines[i];
        if (line.kind != StatementLine::Object)
            continue;
        objectLines << i;
        // Level 0 would mean an account row to RowsShownWithAmounts and break the parent links,
        // hence at least 1.
        levels << qMax(1, line.level);
        bool any = false;
        // The amounts of both years count, so an object that is zero this year but was not in the
        // previous one stays in view.
        for (const std::optional<Money>& m : line.amounts)
            any = any || (m && !m->isZero());
        hasAmount << any;
    }
    const QVector<bool> objectsShown = RowsShownWithAmounts(levels, hasAmount);
    QVector<bool> shown(statement.lines.size(), true);
    for (int k = 0; k < objectLines.size(); ++k)
        shown[objectLines[k]] = objectsShown[k];
    return shown;
}

// Judges the rows by the computed statement rather than by the grid's texts; before the first
// statement there is nothing to do.
void TfrmMain::chkStatementHideRowsClick()
{
    if (!statementsShown)
        return;
    const QVector<bool> shown = StatementRowsShown(statementsShown->statement);
    const bool hiding = chkStatementHideRows->isChecked();
    // Grid row r is statement line r - 1. Each row is set either way, so taking the tick off
    // brings the hidden ones back.
    for (int r = 1; r < sgStatement->rowCount(); ++r)
        sgStatement->setGridRowHidden(r, hiding && !shown.value(r - 1, true));
}

// Translates an amount on the page into the selection of journal lines behind it: the companies,
// the date ranges and the object numbers. `line` and `amountColumn` count from 0 without the title
// row and the text columns. Returns nothing for what has no such selection: positions outside the
// amounts, differences, a missing year or period, the check and the balance sheet's totals.
std::optional<TBCell> StatementCell(const StatementsShown& shown, int line, int amountColumn)
{
    const Statement& statement = shown.statement;
    if (line < 0 || line >= statement.lines.size())
        return std::nullopt;
    const bool balanceSheet = statement.kind == StatementKind::BalanceSheet;
    // The number of amount columns per year. The balance sheet has column 0 for this year and 1
    // for the previous; the income statement has 0 and 1 for this year, 2 and 3 for the previous.
    const int own = balanceSheet ? 1 : 2;
    if (amountColumn < 0 || amountColumn >= 2 * own)
        return std::nullopt;   // the differences have no lines of their own
    const bool previousYear = amountColumn >= own;
    const TrialBalance* tb = previousYear ? (shown.previous ? &*shown.previous : nullptr) : &shown.current;
    const int period = previousYear ? shown.previousPeriod : shown.period;
    if (!tb || period < 0 || period >= tb->periods.size())
        return std::nullopt;
    // The first of a year's two columns on the income statement, 0 or 2, is the period alone; the
    // second, 1 or 3, runs from the year's first period to this one.
    const bool withinPeriod = !balanceSheet && amountColumn % own == 0;

    // The chart as the trial balance rolls it up.
    QList<int> chartNumbers;
    QList<int> chartLevels;
    QList<int> incomeObjects;
    // Uses the chart of the year the column belongs to, not always the current one. Account rows
    // are skipped; `levels` is indexed by row, `objects` by the row's object. The income statement
    // objects are gathered on the way for the results below.
    for (int r = 0; r < tb->rows.size(); ++r) {
        if (tb->rows[r].account >= 0)
            continue;
        const TBObject& o = tb->objects[tb->rows[r].object];
        chartNumbers << o.number;
        chartLevels << tb->levels[r];
        if (!IsBalanceSheet(o.postingType))
            incomeObjects << o.number;
    }

    TBCell cell;
    cell.companyIds = shown.choice.companyIds;
    cell.all = shown.choice.all;
    cell.yearStart = tb->periods.first().start;
    // With the year's third period chosen, the period alone gives one range, and anything else
    // gives three, one for each period from the first.
    if (withinPeriod) {
        cell.furtherPeriods << qMakePair(tb->periods[period].start, tb->periods[period].end);
    } else {
        for (int p = 0; p <= period; ++p)
            cell.furtherPeriods << qMakePair(tb->periods[p].start, tb->periods[p].end);
    }

    const StatementLine& l = statement.lines[line];
    // The dates are settled by now; the kind of line decides which objects are read and whether
    // anything from before the year is included.
    switch (l.kind) {
    case StatementLine::Object:
        cell.objectNumbers = ObjectsUnder(chartNumbers, chartLevels, l.objectNumber);
        if (balanceSheet) {
            // A balance is everything booked up to the period's end; above object 38000 it holds
            // the result of earlier years and of the current year too.
            cell.openingBalance = true;
            // Decided from the objects under this line before the income statement objects join
            // the list. A line without 38000 among them keeps to its own objects.
            cell.earlierResult = cell.objectNumbers.contains(38000);
            if (cell.earlierResult)
                cell.objectNumbers << incomeObjects;
        }
        break;
    // The result of the year's own periods: unlike an object's balance, it asks for neither the
    // opening balance nor the earlier result.
    case StatementLine::CurrentResult:
        cell.objectNumbers = incomeObjects;
        break;
    // On the income statement a total is the result over all its objects, so it reads the same
    // lines as the current result.
    case StatementLine::Total:
        if (balanceSheet)
            return std::nullopt;
        cell.objectNumbers = incomeObjects;
        break;
    case StatementLine::Check:
        return std::nullopt;
    }
    return cell;
}

// Finds the selection behind the current cell through StatementCell, opens the journal lines in a
// modal window and refreshes the page after it closes.
void TfrmMain::btnStatementJournalLinesClick()
{
    if (!TestAccess(QStringLiteral("trial balance"), QStringLiteral("view"))) {
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to the trial balance."));
        return;
    }
    const int row = sgStatement->currentCellRow();
    const int col = sgStatement->currentCellCol();
    const std::optional<TBCell> cell =
        statementsShown ? StatementCell(*statementsShown, row - 1, col - FirstAmountCol) : std::nullopt;
    if (!cell) {
        Boodskap(QStringLiteral("Please select an amount of an object or a result of the statement first."));
        return;
    }
    const StatementLine& line = statementsShown->statement.lines[row - 1];
    const std::optional<Money> amount = line.amounts.value(col - FirstAmountCol);
    // Turns a negated line back to the sign of the ledger, so it can be compared with the sum of
    // the journal lines: 500 on the page is handed over as -500. Without an amount the text is
    // empty.
    const QString booked = amount ? (line.negated ? -*amount : *amount).toText() : QString();
    const QString what = statementName(statementsShown->statement.kind) + QStringLiteral(": ")
                         + sgStatement->cell(ColDescription, row).trimmed() + QStringLiteral(", ")
                         + sgStatement->cell(col, 0) + QStringLiteral(", ") + cbCompany->currentText();
    {
        TfrmJournalLines frmJournalLines(*cell, what, booked, this);
        ExecModal(frmJournalLines);
    }
    // The inner block has closed, so the dialog is gone by now. The refresh may replace
    // statementsShown, and `line` refers into it: do not use it after this.
    RefreshFilters();
}

// For example "2024, March"; without a selected period the year's text stands alone. Used for the
// export's sheets too.
QString ReportPeriodText(const TfrmMain& w)
{
    QString text = w.cbFinancialYear->currentText();
    if (w.cbFinancialPeriod->currentIndex() >= 0)
        text += QStringLiteral(", ") + w.cbFinancialPeriod->currentText();
    return text;
}

// Gives the table the same columns and texts as the grid. It holds all lines, hidden or not, and
// leaves the company, period, user and time to be filled in by the caller.
PrintedReport StatementReport(const Statement& statement)
{
    PrintedReport report;
    report.name = statementName(statement.kind);
    report.titles << QStringLiteral("Object Number") << QStringLiteral("Description") << statement.columnTitles;
    // Starts with all columns as amounts and takes out the two text columns, so it fits however
    // many amount columns the statement has.
    report.amounts = QVector<bool>(report.titles.size(), true);
    report.amounts[ColObjectNumber] = false;
    report.amounts[ColDescription] = false;
    report.rowTitleColumns = FirstAmountCol;
    for (const StatementLine& line : statement.lines) {
        QStringList cells{line.kind == StatementLine::Object ? QString::number(line.objectNumber) : QString(),
                          indented(line)};
        for (const std::optional<Money>& m : line.amounts)
            cells << amountText(m);
        report.rows << cells;
        // Bold for results, totals, the check and objects of the upper two levels. `rows` and
        // `strong` must grow together, one entry a line.
        report.strong << (line.kind != StatementLine::Object || line.level <= 2);
    }
    return report;
}

// Prints the statement already on the page and computes one only if there is none yet. When the
// access is refused there is still none after that, and nothing is printed.
void TfrmMain::btnPrintStatementClick()
{
    if (!statementsShown)
        RefreshFilterstsStatements();
    if (!statementsShown)
        return;
    PrintedReport report = StatementReport(statementsShown->statement);
    // What is hidden on the screen stays off the paper.
    if (chkStatementHideRows->isChecked()) {
        const QVector<bool> shown = StatementRowsShown(statementsShown->statement);
        // From the last row to the first, so a removal does not shift the rows still to be looked
        // at. `strong` loses the same entry, or the bold type would move to other rows.
        for (int r = int(report.rows.size()) - 1; r >= 0; --r)
            if (!shown.value(r, true)) {
                report.rows.removeAt(r);
                report.strong.removeAt(r);
            }
    }
    FillReportHead(*this, report);
    PreviewReport(report, this);
}

// Fills one sheet of the template: company, period and maker in column 2 of rows 2 to 4, then the
// titles and the lines. Rows and columns count from 1, so the first amount goes to column 3. Lines
// hidden on the page are written as well.
void WriteStatementSheet(xlsx::Worksheet& sheet, const Statement& statement, const QString& company,
                         const QString& period, const QString& made)
{
    sheet.setCell(2, 2, company);
    sheet.setCell(3, 2, period);
    sheet.setCell(4, 2, made);
    sheet.setCell(TitleSheetRow, 1, QStringLiteral("Object Number"));
    sheet.setCell(TitleSheetRow, 2, QStringLiteral("Description"));
    for (int c = 0; c < statement.columnTitles.size(); ++c)
        sheet.setCell(TitleSheetRow, 3 + c, statement.columnTitles[c]);
    for (int i = 0; i < statement.lines.size(); ++i) {
        const StatementLine& line = statement.lines[i];
        const int row = FirstSheetRow + i;
        if (line.kind == StatementLine::Object)
            sheet.setCell(row, 1, QString::number(line.objectNumber));
        sheet.setCell(row, 2, indented(line));
        for (int c = 0; c < line.amounts.size(); ++c)
            sheet.setCell(row, 3 + c, amountText(line.amounts[c]));
    }
}

// Exports both statements whatever the page shows, computed afresh from the filter bar instead of
// taken from statementsShown.
void TfrmMain::btnExportStatementsClick()
{
    if (comboId(cbFinancialYear) == NoComboId || cbFinancialPeriod->currentIndex() < 0) {
        Boodskap(QStringLiteral("Please select a financial year and period before exporting the statements."));
        return;
    }
    if (!TestAccess(QStringLiteral("trial balance"), QStringLiteral("view"))) {
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to the trial balance."));
        return;
    }
    const WaitCursor busy;
    // Read once before the loop, so both sheets are made for the same choice and period.
    const TBChoice choice = FilterBarChoice(*this);
    const int period = comboId(cbFinancialPeriod);
    WorkbookCopy copy(MainDir(true) + QStringLiteral("Statements.xlsx"));
    xlsx::Workbook book(copy.path());
    // Needed only for the user and the time, to have them as the print-out has them. Taken once,
    // so both sheets carry the same time.
    PrintedReport head;
    FillReportHead(*this, head);
    const QString made = head.user + QStringLiteral(", ") + head.made.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    for (StatementKind kind : {StatementKind::BalanceSheet, StatementKind::IncomeStatement}) {
        const StatementsShown shown = ComputeStatements(*this, choice, period, kind);
        WriteStatementSheet(book.worksheet(statementName(kind)), shown.statement, cbCompany->currentText(),
                            ReportPeriodText(*this), made);
    }
    book.save();
    // Comes after save(), so when an exception ends the method earlier the copy is not marked to
    // be kept.
    copy.keep();
    // The workbook is already saved at this point, so the message names its path for the user to
    // find it.
    if (!OpenDocument(copy.path()))
        throw std::runtime_error(QStringLiteral("The statements were saved as \"%1\", but no program was found to open them.")
                                     .arg(QDir::toNativeSeparators(copy.path()))
                                     .toStdString());
}
