#include "JournalLinesStatements.h"

#include "RollUp.h"
#include "Statements.h"
#include "base/Dates.h"

namespace {

QString quoted(const QDate& date)
{
    return QLatin1Char('"') + DateToMySQLDate(date) + QLatin1Char('"');
}

QString numbers(const QList<int>& values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts.join(QStringLiteral(", "));
}

// "((date >= first) and (date <= last))" for the cell's period and each further range.
QStringList RangesConditions(const TBCell& cell)
{
    QList<QPair<QDate, QDate>> ranges;
    if (cell.periodStart.isValid())
        ranges << qMakePair(cell.periodStart, cell.periodEnd);
    ranges << cell.furtherPeriods;
    QStringList any;
    for (const auto& range : std::as_const(ranges))
        any << QStringLiteral("((transactions.`transaction date` >= ") + quoted(range.first)
                   + QStringLiteral(") and (transactions.`transaction date` <= ") + quoted(range.second)
                   + QStringLiteral("))");
    return any;
}

// The conditions that put a line in the cell, on the line's account, cost centre and object and
// on its header. The accounts' lines are chosen by the account's company and the header's, as
// the amounts are summed; the result of earlier years by the header's company, as it is summed.
QStringList CellConditionLines(const TBCell& cell)
{
    if (cell.objectNumbers.isEmpty() || cell.companyIds.isEmpty())
        return {QStringLiteral("and (transactions.id = -1)")};

    QStringList lines{QStringLiteral("and (((objects.`object number` IN (") + numbers(cell.objectNumbers)
                      + QStringLiteral("))")};
    if (cell.costCentreNumber != 0)
        lines << QStringLiteral("and (`cost centres`.`cost centre number` = ") + QString::number(cell.costCentreNumber)
                     + QLatin1Char(')');
    lines << CompanyConditionLines(QStringLiteral("`cost centres`.`company id`"), cell.companyIds, cell.all);
    lines << CompanyConditionLines(QStringLiteral("transactions.`company id`"), cell.companyIds, cell.all);
    if (!cell.furtherPeriods.isEmpty()) {
        QStringList any;
        if (cell.openingBalance)
            any << QStringLiteral("((objects.`posting type` = \"Balance Sheet\") and (transactions.`transaction date` <= ")
                       + quoted(cell.yearStart.addDays(-1)) + QStringLiteral("))");
        any << RangesConditions(cell);
        lines << QStringLiteral("and (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    } else if (cell.openingBalance) {
        lines << QStringLiteral("and (objects.`posting type` = \"Balance Sheet\")")
              << QStringLiteral("and (transactions.`transaction date` <= ") + quoted(cell.yearStart.addDays(-1))
                     + QLatin1Char(')');
    } else {
        lines << QStringLiteral("and (transactions.`transaction date` >= ") + quoted(cell.periodStart) + QLatin1Char(')')
              << QStringLiteral("and (transactions.`transaction date` <= ") + quoted(cell.periodEnd) + QLatin1Char(')');
    }
    lines << QStringLiteral(")");
    if (cell.openingBalance && cell.earlierResult) {
        lines << QStringLiteral("or ((objects.`posting type` = \"Income Statement\")")
              << QStringLiteral("and (transactions.`transaction date` <= ") + quoted(cell.yearStart.addDays(-1))
                     + QLatin1Char(')');
        lines << CompanyConditionLines(QStringLiteral("transactions.`company id`"), cell.companyIds, cell.all);
        lines << QStringLiteral(")");
    }
    lines << QStringLiteral(")");
    return lines;
}

const QString LineTables =
    QStringLiteral("`transaction details`, transactions, accounts, `cost centres`, objects, companies");

// A line's joins to its account, cost centre, object, header and company.
QStringList LineJoinLines()
{
    return {QStringLiteral("(`transaction details`.`transaction id` = transactions.id)"),
            QStringLiteral("and (`transaction details`.deleted = \"No\")"),
            QStringLiteral("and (`transaction details`.`account id` = accounts.id)"),
            QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)"),
            QStringLiteral("and (accounts.`object id` = objects.id)"),
            QStringLiteral("and (companies.id = transactions.`company id`)")};
}

// The joins and the conditions that pick the cell's lines.
QStringList FromWhereLines(const TBCell& cell)
{
    QStringList lines{QStringLiteral("FROM ") + LineTables, QStringLiteral("WHERE")};
    lines << LineJoinLines() << CellConditionLines(cell);
    return lines;
}

// The headers the cell's lines can be under, by the headers' own columns alone, so that they are
// reached through the headers' indexes by company and date or by date. A line's account belongs
// to its header's company (the journal entry editor finds accounts within the entry's company),
// so the header's company is the account's.
QStringList CellHeaderConditionLines(const TBCell& cell)
{
    if (cell.objectNumbers.isEmpty() || cell.companyIds.isEmpty())
        return {QStringLiteral("and (transactions.id = -1)")};
    QStringList lines = CompanyConditionLines(QStringLiteral("transactions.`company id`"), cell.companyIds, cell.all);
    if (!cell.furtherPeriods.isEmpty()) {
        QStringList any;
        if (cell.openingBalance)
            any << QStringLiteral("(transactions.`transaction date` <= ") + quoted(cell.yearStart.addDays(-1))
                       + QLatin1Char(')');
        any << RangesConditions(cell);
        lines << QStringLiteral("and (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    } else if (cell.openingBalance) {
        lines << QStringLiteral("and (transactions.`transaction date` <= ") + quoted(cell.yearStart.addDays(-1))
                     + QLatin1Char(')');
    } else {
        lines << QStringLiteral("and (transactions.`transaction date` >= ") + quoted(cell.periodStart) + QLatin1Char(')')
              << QStringLiteral("and (transactions.`transaction date` <= ") + quoted(cell.periodEnd) + QLatin1Char(')');
    }
    return lines;
}

// An account's lines are few and reached through the lines' index by account. An object row
// holds every account of the object and the objects under it (a third of all lines for a
// top-level object): its lines are reached through their headers in date order, so that a page
// reads no more headers than it shows and the count reads the cell's dates only, however many
// years of lines the accounts have.
bool ReachedByDate(const TBCell& cell)
{
    return cell.costCentreNumber == 0;
}

const QString HeaderOrder = QStringLiteral(
    "transactions.`transaction date`, transactions.`transaction number`, transactions.id");

} // namespace

QList<int> ObjectsUnder(const QList<int>& chartNumbers, const QList<int>& chartLevels, int objectNumber)
{
    const int top = int(chartNumbers.indexOf(objectNumber));
    if (top < 0)
        return {};
    // The same parents the totals are rolled up by, so the lines are those the total holds.
    const QVector<int> parents = ParentRows(QVector<int>(chartLevels.begin(), chartLevels.end()));
    QList<int> under{objectNumber};
    for (int r = top + 1; r < chartNumbers.size(); ++r) {
        for (int up = parents.value(r, -1); up >= 0; up = parents[up]) {
            if (up == top) {
                under << chartNumbers[r];
                break;
            }
        }
    }
    return under;
}

QStringList JournalLinesPageStatement(const TBCell& cell, const std::optional<JournalLineKey>& after, int pageSize)
{
    const QString limit = QStringLiteral("LIMIT ") + QString::number(qMax(1, pageSize));
    const QString order = QStringLiteral("ORDER BY ") + HeaderOrder
                          + QStringLiteral(", `transaction details`.`line nr`, `transaction details`.id");
    // The page's lines are found and sorted by their keys alone, and only then joined to their
    // texts: sorting the whole cell with its line descriptions took a table on disk and 2.6
    // times as long for a top object's year.
    QStringList lines{QStringLiteral("SELECT `company name`, transactions.id AS `header id`, `transaction number`,"),
                      QStringLiteral("`transaction date`, `transaction description`, `transaction details`.id AS `line id`,"),
                      QStringLiteral("`line nr`, `cost centre number`, `object number`, `line description`, amount"),
                      QStringLiteral("FROM (SELECT `transaction details`.id AS `line id`")};
    if (ReachedByDate(cell)) {
        // The first headers in the page's order that hold a line of the cell: a page of lines
        // lies under at most as many headers, and the header the page before ended in, which
        // may have no line left. The server reads them in index order and stops.
        lines << QStringLiteral("FROM (SELECT transactions.id AS `header id` FROM transactions")
              << QStringLiteral("WHERE (transactions.id > 0)") << CellHeaderConditionLines(cell);
        if (after) {
            lines << QStringLiteral("and (transactions.`transaction date` >= ") + quoted(after->date) + QLatin1Char(')')
                  << QStringLiteral("and ((") + HeaderOrder + QStringLiteral(") >= (") + quoted(after->date)
                         + QStringLiteral(", ") + QString::number(after->number) + QStringLiteral(", ")
                         + QString::number(after->headerId) + QStringLiteral("))");
        }
        // Asked per header as a value, not as EXISTS: the server would turn that into a join
        // that starts from the accounts' lines and sorts them all.
        lines << QStringLiteral("and ((SELECT 1 FROM `transaction details`, accounts, `cost centres`, objects")
              << QStringLiteral("WHERE (`transaction details`.`transaction id` = transactions.id)")
              << QStringLiteral("and (`transaction details`.deleted = \"No\")")
              << QStringLiteral("and (`transaction details`.`account id` = accounts.id)")
              << QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)")
              << QStringLiteral("and (accounts.`object id` = objects.id)") << CellConditionLines(cell)
              << QStringLiteral("LIMIT 1) IS NOT NULL)") << QStringLiteral("ORDER BY ") + HeaderOrder
              << QStringLiteral("LIMIT ") + QString::number(qMax(1, pageSize) + (after ? 1 : 0))
                     + QStringLiteral(") AS headers, ") + LineTables << QStringLiteral("WHERE") << LineJoinLines()
              << CellConditionLines(cell) << QStringLiteral("and (transactions.id = headers.`header id`)");
    } else {
        lines << FromWhereLines(cell);
    }
    if (after) {
        lines << QStringLiteral("and ((") + HeaderOrder
                     + QStringLiteral(", `transaction details`.`line nr`, `transaction details`.id) > (")
                     + quoted(after->date) + QStringLiteral(", ") + QString::number(after->number)
                     + QStringLiteral(", ") + QString::number(after->headerId) + QStringLiteral(", ")
                     + QString::number(after->lineNr) + QStringLiteral(", ") + QString::number(after->lineId)
                     + QStringLiteral("))");
    }
    lines << order << limit + QStringLiteral(") AS page, ") + LineTables << QStringLiteral("WHERE")
          << QStringLiteral("(`transaction details`.id = page.`line id`) and") << LineJoinLines() << order;
    return lines;
}

QStringList JournalLinesTotalStatement(const TBCell& cell)
{
    if (!ReachedByDate(cell)) {
        QStringList lines{QStringLiteral("SELECT COUNT(*) AS `lines`, SUM(amount) AS amount")};
        lines << FromWhereLines(cell);
        return lines;
    }
    // From the headers of the cell's dates to their lines, in that order: by the accounts the
    // server would read every line the accounts ever had to keep those of the dates.
    QStringList lines{QStringLiteral("SELECT STRAIGHT_JOIN COUNT(*) AS `lines`, SUM(amount) AS amount"),
                      QStringLiteral("FROM transactions, `transaction details`, accounts, `cost centres`, objects, companies"),
                      QStringLiteral("WHERE")};
    lines << LineJoinLines() << CellHeaderConditionLines(cell) << CellConditionLines(cell);
    return lines;
}

QString LinesDifferMessage(const Money& sum, const QString& cellAmount)
{
    const std::optional<Money> shown = cellAmount.trimmed().isEmpty() ? Money() : Money::parse(cellAmount);
    if (!shown || *shown == sum)
        return {};
    return QStringLiteral("These lines add up to %1, but the trial balance shows %2: the totals the trial balance "
                          "reads differ from the journal by %3. The journal lines are what was saved. Please ask "
                          "your administrator to run \"orvane-database check\".")
        .arg(sum.toText(), shown->toText(), (*shown - sum).toText());
}
