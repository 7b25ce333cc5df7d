// The print-outs of the trial balance, the journal list of a period and one journal entry: each
// made from what its page shows, with the same head as every report.

#include "ReportPrintCommands.h"

#include "ReportPrinting.h"
#include "StatementsPage.h"
#include "TrialBalanceData.h"
#include "orvane/journal/JournalStatements.h"
#include "base/Dates.h"
#include "orvane/main/Main.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QTableView>

// Fills in the company, period, user and time, and leaves the name, titles and rows as the
// report's builder set them. The company is the text of the company combo box, so a caller that
// needs another one must set it after this call.
void FillReportHead(TfrmMain& w, PrintedReport& report)
{
    report.company = w.cbCompany->currentText();
    report.period = ReportPeriodText(w);
    db::Query user(*w.fdcMain);
    user.setSql({QStringLiteral("SELECT user_login FROM wp_users WHERE"),
                 QStringLiteral("(ID = ") + QString::number(w.userId()) + QLatin1Char(')')});
    user.open();
    // A user id without a row in the table gives a blank name, and the report still prints.
    report.user = user.isEmpty() ? QString() : user.fieldByName(QStringLiteral("user_login")).asString();
    // The time is taken once and kept in the report, so every page, and a PDF saved later from the
    // preview, shows the same moment.
    report.made = QDateTime::currentDateTime();
}

// Copies the grid into titles and rows that match by position: three or four naming columns first,
// then one column for each grid column from the opening balance on. The head is left blank for
// FillReportHead.
PrintedReport TrialBalanceReport(const StringGrid* sg, bool withCompany)
{
    PrintedReport report;
    report.name = QStringLiteral("Trial Balance");
    // The row's names: what the grid's frozen columns show, in a form that fits a page.
    report.titles << QStringLiteral("Object Number") << QStringLiteral("Cost Centre Number");
    if (withCompany)
        report.titles << QStringLiteral("Company Name");
    report.titles << QStringLiteral("Description");
    // Counted before the amount titles are added, so it covers the naming columns alone: 3, or 4
    // with the company name. Moving it below the loop would make every column a row title.
    report.rowTitleColumns = int(report.titles.size());
    // Row 0 of the grid holds the headings. Everything from the opening balance to the last grid
    // column is taken as an amount.
    for (int c = TB.OpeningBalance; c < sg->colCount(); ++c)
        report.titles << sg->cell(c, 0);
    report.amounts = QVector<bool>(report.titles.size(), false);
    for (int c = report.rowTitleColumns; c < report.titles.size(); ++c)
        report.amounts[c] = true;
    for (int r = 1; r < sg->rowCount(); ++r) {
        // What is hidden on the screen stays off the paper.
        if (sg->isGridRowHidden(r))
            continue;
        // A filled level cell marks an object row. A row without one is an account row, described
        // by its cost centre and account together.
        const bool objectRow = !sg->cell(TB.Level, r).isEmpty();
        QStringList cells{sg->cell(TB.ObjectNumber, r), sg->cell(TB.CostCentreNumber, r)};
        if (withCompany)
            cells << sg->cell(TB.CompanyName, r);
        if (objectRow) {
            // Two spaces for each level below the first: level 1 is not indented, level 3 gets
            // four spaces.
            cells << QString(2 * (ObjectLevel(sg->cell(TB.Level, r)) - 1), QLatin1Char(' '))
                         + sg->cell(TB.ObjectDescription, r);
        } else {
            cells << QStringLiteral("    ") + sg->cell(TB.CostCentreDescription, r) + QStringLiteral(" - ")
                         + sg->cell(TB.AccountDescription, r);
        }
        for (int c = TB.OpeningBalance; c < sg->colCount(); ++c)
            cells << sg->cell(c, r);
        report.rows << cells;
        // Added in step with the rows, after hidden ones are skipped, because the painter looks up
        // both lists with the same index. Object rows of level 1 and 2 are bold.
        report.strong << (objectRow && ObjectLevel(sg->cell(TB.Level, r)) <= 2);
    }
    return report;
}

void TfrmMain::btnPrintTrialBalanceClick()
{
    if (!TestAccess(QStringLiteral("trial balance"), QStringLiteral("view"))) {
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to the trial balance."));
        return;
    }
    // Combo id 0 is the choice of all companies. Only then do the rows need a company name to tell
    // them apart.
    PrintedReport report = TrialBalanceReport(sgTB, comboId(cbCompany) == 0);
    FillReportHead(*this, report);
    PreviewReport(report, this);
}

// Reads the model's display texts, and only the rows it has loaded so far, so a caller with a
// lazily loaded model must fetch the rest first. No row is marked strong, which the painter takes
// as plain.
PrintedReport TableReport(const QString& name, const QAbstractItemModel& model, int rowTitleColumns,
                          const QList<int>& hiddenColumns)
{
    PrintedReport report;
    report.name = name;
    // The model's indexes of the columns that are kept. Titles, amount marks and cells all follow
    // this list, so they stay lined up when a column in the middle is hidden.
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (hiddenColumns.contains(c))
            continue;
        columns << c;
        const QString title = model.headerData(c, Qt::Horizontal).toString();
        report.titles << title;
        // The title alone decides: a column headed "Debit Amount" is aligned right and never
        // shortened, whatever its cells hold. Renaming a heading can therefore change how its
        // column prints.
        report.amounts << title.contains(QLatin1String("Amount"), Qt::CaseInsensitive);
    }
    // This counts printed columns, after the hidden ones have been left out.
    report.rowTitleColumns = rowTitleColumns;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c : columns)
            cells << model.data(model.index(r, c)).toString();
        report.rows << cells;
    }
    return report;
}

void TfrmMain::btnPrintJournalListClick()
{
    if (!TestAccess(QStringLiteral("journal entries"), QStringLiteral("view"))) {
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to journal entries."));
        return;
    }
    QAbstractItemModel* model = dbgJournalEntries->model();
    if (!model)
        return;
    // Every entry of the period, as listed, however far the list was scrolled.
    while (model->canFetchMore({}))
        model->fetchMore({});
    QList<int> hidden;
    for (int c = 0; c < model->columnCount(); ++c)
        if (dbgJournalEntries->isColumnHidden(c))
            hidden << c;
    // The first two visible columns name the entry and come again on every page across.
    PrintedReport report = TableReport(QStringLiteral("Journal List"), *model, 2, hidden);
    FillReportHead(*this, report);
    PreviewReport(report, this);
}

// Gives one row for the entry. The user names come from subqueries, so an entry that nobody has
// edited or posted yet still appears, with a null name, where a plain join to the users would drop
// it.
QStringList VoucherHeaderStatement(qint64 headerId)
{
    return {QStringLiteral("SELECT `company name`, `transaction type`, `transaction number`, `transaction date`,"),
            QStringLiteral("`transaction description`, posted,"),
            QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `created by`) AS `created by`,"),
            QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `edited by`) AS `edited by`,"),
            QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `posted by`) AS `posted by`"),
            QStringLiteral("FROM transactions, companies"),
            QStringLiteral("WHERE"),
            QStringLiteral("(companies.id = transactions.`company id`)"),
            QStringLiteral("and (transactions.id = ") + QString::number(headerId) + QLatin1Char(')')};
}

// Uses one query object twice: first for the header, then for the lines. Every header field must
// be read before the second setSql replaces the result.
PrintedReport VoucherReport(db::Connection& connection, qint64 headerId)
{
    PrintedReport report;
    db::Query q(connection);
    q.setSql(VoucherHeaderStatement(headerId));
    q.open();
    // An unknown id gives an empty report, without name, titles or rows.
    if (q.isEmpty())
        return report;
    const QString number = q.fieldByName(QStringLiteral("transaction type")).asString() + QLatin1Char(' ')
                           + q.fieldByName(QStringLiteral("transaction number")).asString();
    report.name = QStringLiteral("Journal Entry ") + number;
    // The painter prints these notes under the head of the first page only.
    report.notes << QStringLiteral("Company: ") + q.fieldByName(QStringLiteral("company name")).asString()
                 << QStringLiteral("Journal Entry Number: ") + number
                 << QStringLiteral("Journal Entry Date: ")
                        + DateToMyString(q.fieldByName(QStringLiteral("transaction date")).asDate())
                 << QStringLiteral("Journal Entry Description: ")
                        + q.fieldByName(QStringLiteral("transaction description")).asString()
                 << QStringLiteral("Posted: ") + q.fieldByName(QStringLiteral("posted")).asString()
                 << QStringLiteral("Created By: ") + q.fieldByName(QStringLiteral("created by")).asString()
                 << QStringLiteral("Edited By: ") + q.fieldByName(QStringLiteral("edited by")).asString()
                 << QStringLiteral("Posted By: ") + q.fieldByName(QStringLiteral("posted by")).asString();

    // The titles, the amount marks below and the cells of each line match by position, so a new
    // column must be added to all of them and to the total row.
    report.titles = {QStringLiteral("Line nr"), QStringLiteral("Account number"),
                     QStringLiteral("Cost Centre Description"), QStringLiteral("Account Description"),
                     QStringLiteral("Line Description"), QStringLiteral("Debit Amount"),
                     QStringLiteral("Credit Amount")};
    report.amounts = {false, false, false, false, false, true, true};
    report.rowTitleColumns = 2;
    q.setSql(StoredLinesLines(headerId));   // the live lines, as the entry's view shows them
    q.open();
    Money debit;
    Money credit;
    for (q.first(); !q.eof(); q.next()) {
        // The sign picks the column: above zero is a debit, and zero or less is a credit. The
        // amount is not negated, so lines of 100, -60 and -40 add up to a debit of 100 and a
        // credit of -100.
        const Money amount = q.fieldByName(QStringLiteral("amount")).asMoney();
        const bool isDebit = amount > Money();
        (isDebit ? debit : credit) += amount;
        // The account number is joined from two fields: cost centre 10 and object 4000 print as
        // 10.4000.
        report.rows << QStringList{q.fieldByName(QStringLiteral("line nr")).asString(),
                                   q.fieldByName(QStringLiteral("cost centre number")).asString() + QLatin1Char('.')
                                       + q.fieldByName(QStringLiteral("object number")).asString(),
                                   q.fieldByName(QStringLiteral("cost centre description")).asString(),
                                   q.fieldByName(QStringLiteral("account description")).asString(),
                                   q.fieldByName(QStringLiteral("line description")).asString(),
                                   isDebit ? amount.toText() : QString(),
                                   isDebit ? QString() : amount.toText()};
        report.strong << false;
    }
    // The total row is added even when the entry has no lines. Its bold mark keeps the strong list
    // as long as the rows.
    report.rows << QStringList{QString(), QString(), QString(), QString(), QStringLiteral("Total"), debit.toText(),
                               credit.toText()};
    report.strong << true;
    return report;
}

// Looks up the entry's id from the company name and number in the selected row, then builds the
// voucher from the database and not from the list.
void TfrmMain::btnPrintJournalEntryClick()
{
    if (!TestAccess(QStringLiteral("journal entries"), QStringLiteral("view"))) {
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to journal entries."));
        return;
    }
    // The list's current row is the query's: its company and number name the entry.
    if (!dbgJournalEntries->currentIndex().isValid() || qrTransactions.isEmpty() || qrTransactions.eof()) {
        Boodskap(QStringLiteral("Please select a journal entry first."));
        return;
    }
    const QString companyName = qrTransactions.fieldByName(QStringLiteral("company name")).asString();
    QString number = qrTransactions.fieldByName(QStringLiteral("transaction number")).asString();
    // The prefix has to go before the text is read as a number: "JE 12" becomes 12. Text that is
    // still not a number turns into 0.
    number.remove(QStringLiteral("JE "));
    db::Query q(*fdcMain);
    q.setSql({QStringLiteral("SELECT transactions.id FROM transactions, companies WHERE"),
              QStringLiteral("(companies.id = transactions.`company id`)"),
              QStringLiteral("and (`company name` = :CompanyName)"),
              QStringLiteral("and (`transaction type` = \"JE\")"),
              QStringLiteral("and (`transaction number` = ") + QString::number(number.trimmed().toLongLong())
                  + QLatin1Char(')')});
    // The name is free text and may hold quotes, so it is bound. The number has been through
    // toLongLong and can stand in the statement itself.
    q.bind(QStringLiteral("CompanyName"), companyName);
    q.open();
    if (q.isEmpty()) {
        Boodskap(QStringLiteral("Please select a journal entry first."));
        return;
    }
    PrintedReport report = VoucherReport(*fdcMain, q.fieldByName(QStringLiteral("id")).asInteger());
    FillReportHead(*this, report);
    // This must follow FillReportHead, which puts in the combo box's text. That may be the choice
    // of all companies, while a voucher belongs to one.
    report.company = companyName;
    PreviewReport(report, this);
}
