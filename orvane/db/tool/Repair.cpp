#include "Repair.h"

#include "BooksDifferences.h"

#include "orvane/db/SchemaVersion.h"
#include "platform/data/Query.h"

namespace dbtool {

namespace {

// Every company the journal or the totals name, whether or not its row is still there.
QList<int> companiesOfTheBooks(db::Connection& c)
{
    db::Query q(c);
    q.sql() << "SELECT `company id` FROM transactions"
            << "UNION SELECT `company id` FROM `account month totals`"
            << "UNION SELECT `company id` FROM `account year totals`"
            << "ORDER BY 1";
    q.open();
    QList<int> ids;
    for (; !q.eof(); q.next())
        ids << int(q.field(0).asInteger());
    return ids;
}

// Sets the totals of `kind` of `companyId` that differ from their source to its sum. The month
// totals go first: the year totals follow each change of them through their triggers.
void mendTotals(db::Connection& c, const TotalsKind& kind, int companyId)
{
    c.executeDirect(QStringList{QStringLiteral("INSERT INTO `%1` (`account id`, %2, `company id`, amount)")
                                    .arg(kind.table, kind.period),
                                QStringLiteral("SELECT d.a, d.p, d.c, d.`source sum` FROM (")}
                        .join(QLatin1Char('\n'))
                    + DifferingTotalsLines(kind, companyId).join(QLatin1Char('\n'))
                    + QStringLiteral("\n) AS d\nON DUPLICATE KEY UPDATE amount = VALUES(amount)"));
}

// Holds the company's numbering, as a journal save does: saves of the company in flight are
// waited for, and new ones wait for the commit. Returns the company's name as the user knows it.
QString holdCompany(db::Connection& c, int companyId)
{
    db::Query q(c);
    q.sql() << "SELECT `company name` FROM companies WHERE id = :company FOR UPDATE";
    q.bind(QStringLiteral("company"), companyId);
    q.open();
    return q.isEmpty() ? QStringLiteral("company id %1 (not among the companies)").arg(companyId)
                       : QStringLiteral("\"%1\"").arg(q.field(0).asString());
}

// How many differing totals repair names per company before it only counts the rest.
constexpr int RowsSaid = 50;

} // namespace

void refuseRepairOnBusyCluster(db::Connection& c)
{
    const int nodes = clusterNodes(c);
    if (nodes < 2)
        return;
    throw Refusal(QStringLiteral("The server is a node of a Galera cluster of %1 nodes. Repair holds each company's "
                                 "numbering while it mends the company's totals, which keeps out saves made through "
                                 "this node only. Nothing was changed. Stop the program on every desktop, then run "
                                 "\"orvane-database repair --users-stopped\" against any one node.")
                      .arg(nodes));
}

int repairTotals(db::Connection& c, int latestVersion, const Say& say)
{
    if (const int found = ReadSchemaVersion(c); found != latestVersion)
        throw Refusal(QStringLiteral("The database is at version %1, not %2: run \"orvane-database upgrade\" first.")
                          .arg(found)
                          .arg(latestVersion));
    // Each statement reads what was committed when it began, so the lines of a save that
    // committed while repair waited for the company count.
    c.executeDirect(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    int mended = 0;
    for (const int company : companiesOfTheBooks(c)) {
        db::Transaction transaction(c);
        const QString name = holdCompany(c, company);
        const QStringList months = DifferingTotalsNamed(c, MonthTotals(latestVersion), company, RowsSaid);
        const QStringList years = DifferingTotalsNamed(c, YearTotals(), company, RowsSaid);
        if (months.isEmpty() && years.isEmpty())
            continue;
        mendTotals(c, MonthTotals(latestVersion), company);
        mendTotals(c, YearTotals(), company);
        if (!DifferingTotalsNamed(c, MonthTotals(latestVersion), company, 1).isEmpty()
            || !DifferingTotalsNamed(c, YearTotals(), company, 1).isEmpty())
            throw std::runtime_error(QStringLiteral("the totals of %1 still differ after mending; nothing of the "
                                                    "company was changed")
                                         .arg(name)
                                         .toStdString());
        transaction.commit();
        ++mended;
        say(QStringLiteral("Set the totals of %1 to what its journal lines add up to. Before, they read:").arg(name));
        for (const QString& line : months + years)
            say(QStringLiteral("  ") + line);
    }
    say(mended == 0 ? QStringLiteral("Every total agrees with the journal; nothing was changed.")
                    : QStringLiteral("%1 %2 mended; check finds their totals sound now.")
                          .arg(mended)
                          .arg(mended == 1 ? QStringLiteral("company") : QStringLiteral("companies")));
    return mended;
}

} // namespace dbtool
