/*
 * Builds and runs the SQL that compares stored totals with what they should add up to, and words
 * each disagreement as a line a person can read. MonthTotals and YearTotals each pair a totals
 * table with a function that writes its source query. DifferingTotalsLines sets the two against
 * each other, and DifferingTotalsNamed wraps that statement as a derived table to look up names.
 * The aliases a, p and c (account, period, company) tie these layers together, so a source query
 * must supply them along with amount.
 */
#include "BooksDifferences.h"

#include "platform/data/Query.h"

namespace dbtool {

namespace {

// Starts with a space so it can be appended straight to a statement. Company 0 gives an empty
// string, which leaves every company in.
QString companyCondition(const QString& column, int companyId)
{
    return companyId == 0 ? QString() : QStringLiteral(" WHERE %1 = %2").arg(column).arg(companyId);
}

// The journal lines by month; from version 6 on only the live ones (a correction keeps the lines
// it replaced, flagged deleted, and the totals leave them out).
QString linesOfMonths(int companyId, bool liveOnly)
{
    QString condition = companyCondition(QStringLiteral("transactions.`company id`"), companyId);
    // The company condition may be empty, so this one opens the WHERE clause itself or joins the
    // one already there with AND.
    if (liveOnly)
        condition += (condition.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
            + QStringLiteral("`transaction details`.deleted = 'No'");
    // The period is the first day of the month: 2025-03-17 less 16 days is 2025-03-01.
    return QStringLiteral("SELECT `transaction details`.`account id` AS a, transactions.`transaction date` - "
                          "INTERVAL DAYOFMONTH(transactions.`transaction date`) - 1 DAY AS p, "
                          "transactions.`company id` AS c, `transaction details`.amount "
                          "FROM `transaction details` "
                          "JOIN transactions ON transactions.id = `transaction details`.`transaction id`")
        + condition;
}
// TotalsKind::source is a plain function pointer taking only the company, so the choice of lines
// is fixed in these two wrappers.
QString everyLineOfMonths(int companyId) { return linesOfMonths(companyId, false); }
QString liveLinesOfMonths(int companyId) { return linesOfMonths(companyId, true); }

QString monthsOfYears(int companyId)
{
    // Takes a month back to 1 January: 2025-03-01 is day 60 of its year, and 59 days earlier is
    // 2025-01-01.
    return QStringLiteral("SELECT `account id` AS a, month - INTERVAL DAYOFYEAR(month) - 1 DAY AS p, "
                          "`company id` AS c, amount FROM `account month totals`")
        + companyCondition(QStringLiteral("`company id`"), companyId);
}

// The account as the bookkeeper types it, with its description, or its id when it is gone.
const QString AccountNamed = QStringLiteral(
    "COALESCE(CONCAT(`cost centres`.`cost centre number`, '.', objects.`object number`, ' \"', "
    "accounts.`account description`, '\"'), CONCAT('id ', d.a, ' (not among the accounts)'))");
// CONCAT yields NULL when any part is NULL, so a company the LEFT JOIN did not find falls through
// to its id.
const QString CompanyNamed = QStringLiteral(
    "COALESCE(CONCAT('\"', companies.`company name`, '\"'), CONCAT('id ', d.c, ' (not among the companies)'))");
// The financial periods of the company that a month overlaps, when it has any.
const QString PeriodsOfTheMonth = QStringLiteral(
    "COALESCE((SELECT CONCAT(' (', GROUP_CONCAT(CONCAT('period \"', p.`period description`, '\" of \"', "
    "y.`financial year description`, '\"') ORDER BY p.`start date` SEPARATOR ', '), ')') "
    "FROM `financial periods` p JOIN `financial years` y ON y.id = p.`financial year id` "
    "WHERE y.`company id` = d.c AND p.`period deleted` = 'No' AND p.`start date` <= LAST_DAY(d.p) "
    "AND p.`end date` >= d.p), '')");

} // namespace

const TotalsKind& MonthTotals(int schemaVersion)
{
    static const TotalsKind every{QStringLiteral("account month totals"), QStringLiteral("month"), everyLineOfMonths};
    static const TotalsKind live{QStringLiteral("account month totals"), QStringLiteral("month"), liveLinesOfMonths};
    return schemaVersion >= FirstVersionWithLiveLines ? live : every;
}

const TotalsKind& YearTotals()
{
    static const TotalsKind kind{QStringLiteral("account year totals"), QStringLiteral("year"), monthsOfYears};
    return kind;
}

// Totals and source rows are stacked with UNION ALL, each with 0 in the other's column, then
// summed per account, period and company. A total of 100 over source rows of 60 and 30 gives a
// source sum of 90 and a difference of 10. Unlike a join, this also finds a total with no source
// rows, or source rows with no total. A plain UNION would merge equal amounts and falsify the sum.
QStringList DifferingTotalsLines(const TotalsKind& kind, int companyId)
{
    return {QStringLiteral("SELECT s.a, s.p, s.c, SUM(s.source) AS `source sum`, SUM(s.total - s.source) AS difference"),
            QStringLiteral("FROM (SELECT `account id` AS a, %1 AS p, `company id` AS c, 0 AS source, amount AS total")
                    .arg(kind.period),
            QStringLiteral("      FROM `%1`").arg(kind.table) + companyCondition(QStringLiteral("`company id`"), companyId),
            QStringLiteral("      UNION ALL"),
            QStringLiteral("      SELECT src.a, src.p, src.c, src.amount, 0 FROM (%1) AS src) AS s").arg(kind.source(companyId)),
            QStringLiteral("GROUP BY s.a, s.p, s.c"),
            QStringLiteral("HAVING SUM(s.total - s.source) <> 0")};
}

QStringList DifferingTotalsNamed(db::Connection& c, const TotalsKind& kind, int companyId, int limit)
{
    const bool months = kind.period == QLatin1String("month");
    const QString when = months ? QStringLiteral("DATE_FORMAT(d.p, '%M %Y'), ") + PeriodsOfTheMonth
                                : QStringLiteral("'the calendar year ', YEAR(d.p)");
    const QString what = months ? QStringLiteral("the month total differs from the journal lines")
                                : QStringLiteral("the year total differs from its month totals");
    db::Query q(c);
    // All four texts go in through one arg call, so percent signs inside them, as in the date
    // format, are not taken for place markers.
    q.sql() << QStringLiteral("SELECT CONCAT('company ', %1, ', account ', %2, ', ', %3, ': %4 by ', d.difference,")
                   .arg(CompanyNamed, AccountNamed, when, what)
            << QStringLiteral("              ' [account id ', d.a, ', %1 ', d.p, ', company id ', d.c, ']')")
                   .arg(kind.period)
            << QStringLiteral("FROM (") << DifferingTotalsLines(kind, companyId) << QStringLiteral(") AS d")
            << QStringLiteral("LEFT JOIN companies ON companies.id = d.c")
            << QStringLiteral("LEFT JOIN accounts ON accounts.id = d.a")
            << QStringLiteral("LEFT JOIN `cost centres` ON `cost centres`.id = accounts.`cost centre id`")
            << QStringLiteral("LEFT JOIN objects ON objects.id = accounts.`object id`")
            << QStringLiteral("ORDER BY companies.`company name`, d.c, `cost centres`.`cost centre number`, "
                              "objects.`object number`, d.a, d.p");
    q.open();
    QStringList lines;
    for (; !q.eof() && lines.size() < limit; q.next())
        lines << q.field(0).asString();
    // The loop stops at the limit but recordCount covers the whole result: 25 differences with a
    // limit of 20 give 20 lines and "... and 5 more".
    if (q.recordCount() > limit)
        lines << QStringLiteral("... and %1 more").arg(q.recordCount() - limit);
    return lines;
}

} // namespace dbtool
