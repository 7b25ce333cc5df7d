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

// The joins and the conditions that pick the cell's lines. The accounts' lines are chosen by
// the account's company, as the amounts are summed; the result of earlier years by the
// header's company, as it is summed.
QStringList FromWhereLines(const TBCell& cell)
{
    QStringList lines{
        QStringLiteral("FROM `transaction details`, transactions, accounts, `cost centres`, objects, companies"),
        QStringLiteral("WHERE"),
        QStringLiteral("(`transaction details`.`transaction id` = transactions.id)"),
        QStringLiteral("and (`transaction details`.`account id` = accounts.id)"),
        QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)"),
        QStringLiteral("and (accounts.`object id` = objects.id)"),
        QStringLiteral("and (companies.id = transactions.`company id`)")};
    if (cell.objectNumbers.isEmpty() || cell.companyIds.isEmpty()) {
        lines << QStringLiteral("and (transactions.id = -1)");
        return lines;
    }

    lines << QStringLiteral("and (((objects.`object number` IN (") + numbers(cell.objectNumbers) + QStringLiteral("))");
    if (cell.costCentreNumber != 0)
        lines << QStringLiteral("and (`cost centres`.`cost centre number` = ") + QString::number(cell.costCentreNumber)
                     + QLatin1Char(')');
    lines << CompanyConditionLines(QStringLiteral("`cost centres`.`company id`"), cell.companyIds, cell.all);
    if (cell.openingBalance) {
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
    const QString order = QStringLiteral("ORDER BY transactions.`transaction date`, transactions.`transaction number`, "
                                         "transactions.id, `transaction details`.`line nr`, `transaction details`.id");
    // The page's lines are found and sorted by their keys alone, and only then joined to their
    // texts: sorting the whole cell with its line descriptions took a table on disk and 2.6
    // times as long for a top object's year.
    QStringList lines{QStringLiteral("SELECT `company name`, transactions.id AS `header id`, `transaction number`,"),
                      QStringLiteral("`transaction date`, `transaction description`, `transaction details`.id AS `line id`,"),
                      QStringLiteral("`line nr`, `cost centre number`, `object number`, `line description`, amount"),
                      QStringLiteral("FROM (SELECT `transaction details`.id AS `line id`")};
    lines << FromWhereLines(cell);
    if (after) {
        lines << QStringLiteral("and ((transactions.`transaction date`, transactions.`transaction number`, "
                                "transactions.id, `transaction details`.`line nr`, `transaction details`.id) > (")
                     + quoted(after->date) + QStringLiteral(", ") + QString::number(after->number)
                     + QStringLiteral(", ") + QString::number(after->headerId) + QStringLiteral(", ")
                     + QString::number(after->lineNr) + QStringLiteral(", ") + QString::number(after->lineId)
                     + QStringLiteral("))");
    }
    lines << order << QStringLiteral("LIMIT ") + QString::number(qMax(1, pageSize)) + QStringLiteral(") AS page,")
          << QStringLiteral("`transaction details`, transactions, accounts, `cost centres`, objects, companies")
          << QStringLiteral("WHERE")
          << QStringLiteral("(`transaction details`.id = page.`line id`)")
          << QStringLiteral("and (`transaction details`.`transaction id` = transactions.id)")
          << QStringLiteral("and (`transaction details`.`account id` = accounts.id)")
          << QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)")
          << QStringLiteral("and (accounts.`object id` = objects.id)")
          << QStringLiteral("and (companies.id = transactions.`company id`)")
          << order;
    return lines;
}

QStringList JournalLinesTotalStatement(const TBCell& cell)
{
    QStringList lines{QStringLiteral("SELECT COUNT(*) AS `lines`, SUM(amount) AS amount")};
    lines << FromWhereLines(cell);
    return lines;
}
