#include "Statements.h"

#include "base/Dates.h"
#include "orvane/main/Conditions.h"

namespace {

QString quoted(const QDate& date)
{
    return QLatin1Char('"') + DateToMySQLDate(date) + QLatin1Char('"');
}

// "(column < boundary)", written as "on or before the day before": a year may end on the last
// day a date column holds, 31/12/9999, and the day after it is no date the server can compare.
QString BeforeCondition(const QString& column, const QDate& boundary)
{
    return QStringLiteral("(%1 <= %2)").arg(column, quoted(boundary.addDays(-1)));
}

} // namespace

QStringList CompanyConditionLines(const QString& column, const QList<int>& companyIds, bool all)
{
    if (companyIds.isEmpty())
        return {};
    if (!all)
        return {QStringLiteral(" and (") + column + QStringLiteral(" = ") + QString::number(companyIds.first())
                + QLatin1Char(')')};
    return AnyOfConditionLines(column, companyIds);
}

QStringList PeriodsStatement(int financialYearId)
{
    return {QStringLiteral("SELECT * FROM `financial periods` WHERE"),
            QStringLiteral("(`financial year id` = ") + QString::number(financialYearId) + QLatin1Char(')'),
            QStringLiteral("and (`period deleted` = \"No\")"),
            QStringLiteral("ORDER BY `period number`")};
}

QStringList ObjectsStatement()
{
    return {QStringLiteral("SELECT * FROM objects"), QStringLiteral("ORDER BY `object number`")};
}

QStringList AccountsStatement(const QStringList& companyCondition)
{
    QStringList lines{
        QStringLiteral("SELECT accounts.id, `account description`, `object number`, `cost centre number`, "
                       "`cost centre description`, `company name`, companies.id AS `company id`"),
        QStringLiteral("FROM objects, companies, `cost centres`, accounts"),
        QStringLiteral("WHERE"),
        QStringLiteral("(accounts.`object id` = objects.id)"),
        QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)"),
        QStringLiteral("and (`cost centres`.`company id` = companies.id)")};
    lines << companyCondition;
    lines << QStringLiteral("ORDER BY companies.id, `cost centre number`, accounts.id");
    return lines;
}

QList<QDate> SplitMonths(const QList<QDate>& boundaries)
{
    QList<QDate> months;
    for (const QDate& boundary : boundaries) {
        const QDate month = FirstOfMonth(boundary);
        if (month != boundary && (months.isEmpty() || months.last() != month))
            months << month;
    }
    return months;
}

QDate FirstOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

namespace {

// "CASE WHEN (column before boundary 0) THEN 0 ... END": the segment of a date. For a whole month
// (no boundary after its first day) the segment of its first day is that of every day in it.
QStringList SegmentCaseLines(const QString& column, const QList<QDate>& boundaries)
{
    QStringList lines{QStringLiteral("CASE")};
    for (int i = 0; i < boundaries.size(); ++i)
        lines << QStringLiteral("WHEN %1 THEN %2").arg(BeforeCondition(column, boundaries[i])).arg(i);
    lines << QStringLiteral("END");
    return lines;
}

// "((`transaction date` >= first day) and (`transaction date` <= last day)) or ..."
QString WithinMonthsCondition(const QList<QDate>& months)
{
    QStringList any;
    for (const QDate& month : months)
        any << QStringLiteral("((`transaction date` >= %1) and %2)")
                   .arg(quoted(month), BeforeCondition(QStringLiteral("`transaction date`"), month.addMonths(1)));
    return any.join(QStringLiteral(" or "));
}

} // namespace

QDate FirstOfYear(const QDate& date)
{
    return QDate(date.year(), 1, 1);
}

QStringList AmountsStatement(const PeriodSegments& segments, const QList<int>& companyIds, bool all)
{
    if (segments.boundaries.isEmpty())
        return {};
    const QDate yearEnd = segments.boundaries.last();
    const QList<QDate> split = SplitMonths(segments.boundaries);
    // Every calendar year before the one the first boundary falls in lies wholly before it, in
    // segment 0: one total per account and year instead of twelve.
    const QDate history = FirstOfYear(segments.boundaries.first());
    const QStringList accountCompany =
        CompanyConditionLines(QStringLiteral("`cost centres`.`company id`"), companyIds, all);

    // Whole years before the first boundary from their totals.
    QStringList lines{QStringLiteral("SELECT totals.`account id`, 0 AS `segment`, SUM(totals.amount) AS amount"),
                      QStringLiteral("FROM `cost centres`, accounts, `account year totals` AS totals"),
                      QStringLiteral("WHERE"),
                      QStringLiteral("(accounts.`cost centre id` = `cost centres`.id)"),
                      QStringLiteral("and (totals.`account id` = accounts.id)"),
                      QStringLiteral("and (totals.year < ") + quoted(history) + QLatin1Char(')')};
    lines << accountCompany;
    lines << CompanyConditionLines(QStringLiteral("totals.`company id`"), companyIds, all);
    lines << QStringLiteral("GROUP BY totals.`account id`");

    // Whole months from their totals, one row a total: by company and month through the totals'
    // index, which reads the year's months alone (by account it would read every month of every
    // account's history), and without grouping, which would cost the server more than the
    // program's adding up of a segment's months does. The accounts are not joined: the program
    // keeps the sums of the shown companies' accounts.
    lines << QStringLiteral("UNION ALL") << QStringLiteral("SELECT totals.`account id`,");
    lines << SegmentCaseLines(QStringLiteral("totals.month"), segments.boundaries);
    lines << QStringLiteral("AS `segment`, totals.amount")
          << QStringLiteral("FROM `account month totals` AS totals")
          << QStringLiteral("WHERE")
          << QStringLiteral("(totals.month >= ") + quoted(history) + QLatin1Char(')')
          << QStringLiteral("and ") + BeforeCondition(QStringLiteral("totals.month"), yearEnd);
    if (!split.isEmpty()) {
        QStringList months;
        for (const QDate& month : split)
            months << quoted(month);
        lines << QStringLiteral("and (totals.month NOT IN (") + months.join(QStringLiteral(", ")) + QStringLiteral("))");
    }
    lines << CompanyConditionLines(QStringLiteral("totals.`company id`"), companyIds, all);
    if (split.isEmpty())
        return lines;

    // The months a boundary cuts, line by line. Their headers with their segment are read once
    // into a table of their own (the LIMIT keeps the server from folding them back into the
    // join), so each line finds its header there.
    lines << QStringLiteral("UNION ALL")
          << QStringLiteral("SELECT `transaction details`.`account id`, headers.`segment`, "
                            "SUM(`transaction details`.amount) AS amount")
          << QStringLiteral("FROM `cost centres`, accounts, `transaction details`,")
          << QStringLiteral("(SELECT id,");
    lines << SegmentCaseLines(QStringLiteral("`transaction date`"), segments.boundaries);
    lines << QStringLiteral("AS `segment`")
          << QStringLiteral("FROM transactions")
          << QStringLiteral("WHERE ") + BeforeCondition(QStringLiteral("`transaction date`"), yearEnd)
                 + QStringLiteral(" and (") + WithinMonthsCondition(split) + QLatin1Char(')');
    lines << CompanyConditionLines(QStringLiteral("`company id`"), companyIds, all);
    lines << QStringLiteral("LIMIT 18446744073709551615) AS headers")
          << QStringLiteral("WHERE")
          << QStringLiteral("(accounts.`cost centre id` = `cost centres`.id)")
          << QStringLiteral("and (`transaction details`.`account id` = accounts.id)")
          << QStringLiteral("and (headers.id = `transaction details`.`transaction id`)")
          << QStringLiteral("and (`transaction details`.deleted = \"No\")");
    lines << accountCompany;
    lines << QStringLiteral("GROUP BY `transaction details`.`account id`, headers.`segment`");
    return lines;
}

namespace {

// The income statement amounts of a totals table (`account year totals` or `account month
// totals`) whose `column` lies in [from, before). The totals are the companies' by their
// entries' company; the accounts are restricted to the companies' cost centres as well, which
// an entry's accounts always belong to (the editor finds them within its company), so that the
// server reads the companies' totals alone instead of those of every company's income
// statement accounts.
QStringList IncomeTotalsLines(const QString& table, const QString& column, const QDate& from, const QDate& before,
                              const QList<int>& companyIds, bool all)
{
    QStringList lines{QStringLiteral("SELECT totals.amount"),
                      QStringLiteral("FROM `cost centres`, accounts, objects, `%1` AS totals").arg(table),
                      QStringLiteral("WHERE"),
                      QStringLiteral("(accounts.`cost centre id` = `cost centres`.id)"),
                      QStringLiteral("and (totals.`account id` = accounts.id)"),
                      QStringLiteral("and (objects.id = accounts.`object id`)"),
                      QStringLiteral("and (objects.`posting type` = \"Income Statement\")")};
    if (from.isValid())
        lines << QStringLiteral("and (totals.%1 >= %2)").arg(column, quoted(from));
    lines << QStringLiteral("and (totals.%1 < %2)").arg(column, quoted(before));
    lines << CompanyConditionLines(QStringLiteral("`cost centres`.`company id`"), companyIds, all);
    lines << CompanyConditionLines(QStringLiteral("totals.`company id`"), companyIds, all);
    return lines;
}

} // namespace

QStringList EarlierResultStatement(const QDate& yearStart, const QList<int>& companyIds, bool all)
{
    const QDate month = FirstOfMonth(yearStart);
    const QDate history = FirstOfYear(yearStart);
    // Whole calendar years from their totals, then the whole months of the year's first
    // calendar year before it begins.
    QStringList lines{QStringLiteral("SELECT SUM(parts.amount) AS amount FROM (")};
    lines << IncomeTotalsLines(QStringLiteral("account year totals"), QStringLiteral("year"), {}, history, companyIds, all);
    lines << QStringLiteral("UNION ALL");
    lines << IncomeTotalsLines(QStringLiteral("account month totals"), QStringLiteral("month"), history, month, companyIds,
                               all);
    if (month != yearStart) {
        // The days of the year's first month before the year begins, line by line.
        lines << QStringLiteral("UNION ALL")
              << QStringLiteral("SELECT `transaction details`.amount")
              << QStringLiteral("FROM `transaction details`, transactions, accounts, objects")
              << QStringLiteral("WHERE")
              << QStringLiteral("(`transaction details`.`transaction id` = transactions.id)")
              << QStringLiteral("and (`transaction details`.deleted = \"No\")")
              << QStringLiteral("and (`transaction details`.`account id` = accounts.id)")
              << QStringLiteral("and (objects.id = accounts.`object id`)")
              << QStringLiteral("and (objects.`posting type` = \"Income Statement\")")
              << QStringLiteral("and (transactions.`transaction date` >= ") + quoted(month) + QLatin1Char(')')
              << QStringLiteral("and (transactions.`transaction date` < ") + quoted(yearStart) + QLatin1Char(')');
        lines << CompanyConditionLines(QStringLiteral("transactions.`company id`"), companyIds, all);
    }
    lines << QStringLiteral(") AS parts");
    return lines;
}
