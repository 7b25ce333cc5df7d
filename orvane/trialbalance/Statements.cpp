#include "Statements.h"

#include "base/Dates.h"
#include "orvane/main/Conditions.h"

namespace {

QString quoted(const QDate& date)
{
    return QLatin1Char('"') + DateToMySQLDate(date) + QLatin1Char('"');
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

QStringList AmountsStatement(const PeriodSegments& segments, const QStringList& companyCondition)
{
    const QString yearEnd = quoted(segments.boundaries.isEmpty() ? QDate(1, 1, 1) : segments.boundaries.last());
    // The headers up to the year's end with their segment are read once into a table of their own
    // (the LIMIT keeps the server from folding them back into the join), so each line finds its
    // header there instead of by a look-up in the headers' primary key.
    QStringList lines{QStringLiteral("SELECT `transaction details`.`account id`, headers.`segment`, "
                                     "SUM(`transaction details`.amount) AS amount"),
                      QStringLiteral("FROM `cost centres`, accounts, `transaction details`,"),
                      QStringLiteral("(SELECT id,"),
                      QStringLiteral("CASE")};
    for (int i = 0; i < segments.boundaries.size(); ++i)
        lines << QStringLiteral("WHEN (`transaction date` < %1) THEN %2").arg(quoted(segments.boundaries[i])).arg(i);
    lines << QStringLiteral("END AS `segment`")
          << QStringLiteral("FROM transactions")
          << QStringLiteral("WHERE (`transaction date` < ") + yearEnd + QLatin1Char(')')
          << QStringLiteral("LIMIT 18446744073709551615) AS headers")
          << QStringLiteral("WHERE")
          << QStringLiteral("(accounts.`cost centre id` = `cost centres`.id)")
          << QStringLiteral("and (`transaction details`.`account id` = accounts.id)")
          << QStringLiteral("and (headers.id = `transaction details`.`transaction id`)");
    lines << companyCondition;
    lines << QStringLiteral("GROUP BY `transaction details`.`account id`, headers.`segment`");
    return lines;
}

QStringList EarlierResultStatement(const QDate& yearStart, const QStringList& companyCondition)
{
    QStringList lines{
        QStringLiteral("SELECT SUM(amount) AS amount"),
        QStringLiteral("FROM `transaction details`, `transactions`, accounts, objects"),
        QStringLiteral("WHERE"),
        QStringLiteral("(`transaction details`.`transaction id` = transactions.id)"),
        QStringLiteral("and (`transaction details`.`account id` = accounts.id)"),
        QStringLiteral("and (objects.id = accounts.`object id`)"),
        QStringLiteral("and (objects.`posting type` = \"Income Statement\")"),
        QStringLiteral("and (transactions.`transaction date` < ") + quoted(yearStart) + QLatin1Char(')')};
    lines << companyCondition;
    return lines;
}
