#pragma once

#include "FinancialStatements.h"
#include "JournalLinesStatements.h"
#include "ReportPrinting.h"
#include "TrialBalanceData.h"

#include <QDate>

#include <optional>

namespace db {
class Connection;
}
namespace xlsx {
class Worksheet;
}
class TfrmMain;

// What the statements page shows: the statement and the two trial balances it was made from.
struct StatementsShown {
    TBChoice choice;
    TrialBalance current;
    int period = -1;                      // the chosen period's index among the year's periods
    std::optional<TrialBalance> previous; // the previous financial year, when there is one
    int previousPeriod = -1;              // the period of the same number in it, -1 for none
    Statement statement;
};

// The statement of `kind` for the choice at the period with id `periodId`, beside the previous
// financial year of the same company at the period of the same number.
StatementsShown ComputeStatements(TfrmMain& w, const TBChoice& choice, int periodId, StatementKind kind);

// The financial year of the same company whose live periods end last before the first day of
// the year's live periods; 0 for none.
int PreviousFinancialYear(db::Connection& connection, int financialYearId);
QStringList PreviousYearStatement(int financialYearId);

// Per line of a statement: whether it stays in view when rows without amounts are hidden.
QVector<bool> StatementRowsShown(const Statement& statement);

// The journal lines behind the amount in column `amountColumn` (from 0) of `line`: the lines
// of the objects under it (for the results, of every income statement object) within the
// chosen period or up to its end. None for the differences, "Liabilities + Equity" and the
// check, which are made of other amounts.
std::optional<TBCell> StatementCell(const StatementsShown& shown, int line, int amountColumn);

// The statement as a report on paper, without its head.
PrintedReport StatementReport(const Statement& statement);

// The company, period, user and time of every report made from the main window.
void FillReportHead(TfrmMain& w, PrintedReport& report);
QString ReportPeriodText(const TfrmMain& w);

// A statement on its sheet of "Statements.xlsx": the choice in B2 to B4, the column titles in
// row 6, the lines from row 7 (object number, description, amounts).
void WriteStatementSheet(xlsx::Worksheet& sheet, const Statement& statement, const QString& company,
                         const QString& period, const QString& made);
