/*
 * Builds a repeatable ledger of a chosen size in a fresh database, describes a ledger that a
 * database holds, and exports one as a plain-text journal. Command-line flags become a size;
 * generation loads the schema, then companies, accounts and periods, then the entries company by
 * company through buffered multi-row inserts, and ends by describing the result. The description
 * is read back from the tables, so it also works on a ledger made by an earlier run. The export
 * maps account ids to hierarchical names first, then writes the entries in ranges of ids and stops
 * at one that does not balance.
 */
#include "LedgerGenerator.h"

#include "base/Money.h"
#include "platform/data/Query.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>

namespace bench {

namespace {

// Collects rows of one table into multi-row INSERTs of about a megabyte each: one round trip and
// one parse per few thousand rows, well under the server's packet limit.
class BulkInsert {
public:
    // Rows not yet sent when it goes are dropped: flush() sends them. Rows that refer to rows
    // of `parent` send the parent's first, so the server's triggers find what they look up.
    BulkInsert(db::Connection& c, const QString& head, BulkInsert* parent = nullptr)
        : m_c(c), m_head(head), m_parent(parent) {}

    // The first row brings the statement head and later rows a comma, so the buffer is a complete
    // statement after each call and can be sent at that point.
    void add(const QString& row)
    {
        m_sql += m_rows == 0 ? m_head + QStringLiteral(" VALUES\n") : QStringLiteral(",\n");
        m_sql += row;
        ++m_rows;
        // Tested after the row is added, so a statement passes the limit by at most one row. The
        // size counts characters, not bytes.
        if (m_sql.size() > 1000000)
            flush();
    }
    void flush()
    {
        // Without rows the buffer has no statement to send, so an extra flush costs nothing.
        if (m_rows == 0)
            return;
        if (m_parent)
            m_parent->flush();
        // If this throws, the rows stay in the buffer, since it is emptied only afterwards.
        m_c.executeDirect(m_sql);
        m_sql.clear();
        m_rows = 0;
    }

private:
    db::Connection& m_c;
    QString m_head;
    // Not owned; it must outlive this object, so the parent is declared first.
    BulkInsert* m_parent;
    QString m_sql;
    int m_rows = 0;
};

// Quotes a text as a MySQL literal. The backslash is doubled because it is an escape character
// there, and a quote is written twice: it's becomes 'it''s'.
QString sqlText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString sqlDate(const QDate& d)
{
    return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\'');
}

// First cell of the first row. No row gives 0, so a caller cannot tell a missing row from a stored
// zero.
qint64 scalar(db::Connection& c, const QString& sql)
{
    const db::ResultSet r = c.execute(sql, {});
    return r.rows.isEmpty() ? 0 : r.rows[0].value(0).toLongLong();
}

// First cell of each row, in the order the query gives.
QList<int> column(db::Connection& c, const QString& sql)
{
    QList<int> ids;
    for (const auto& row : c.execute(sql, {}).rows)
        ids << row.value(0).toInt();
    return ids;
}

// The clock is not restarted between steps, so the times are totals since the start.
void progress(const char* what, const QElapsedTimer& clock)
{
    std::fprintf(stderr, "  %-28s %7.1f s\n", what, double(clock.elapsed()) / 1000.0);
}

// Zero passes here; parseSize rejects it afterwards for the sizes that need at least one.
int positiveNumber(const QString& flag, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        throw std::invalid_argument(("not a number for " + flag + ": " + text).toStdString());
    return value;
}

} // namespace

// Scale 1 is LedgerSize's defaults. Scale 10 replaces three of them and leaves the other sizes as
// they are.
LedgerSize scaleSize(int scale)
{
    LedgerSize s;
    if (scale == 1)
        return s;
    if (scale != 10)
        throw std::invalid_argument("the scale is 1 or 10");
    s.companies = 30;
    s.years = 10;
    s.entries = 2000000;
    return s;
}

// Reads flag and value pairs from left to right. --scale replaces the whole size, including what
// earlier flags set, so it belongs first: "--scale 10 --companies 5" gives 5 companies, the
// reverse order 30.
LedgerSize parseSize(const QStringList& args)
{
    LedgerSize s;
    for (int i = 0; i < args.size(); i += 2) {
        const QString flag = args[i];
        if (i + 1 >= args.size())
            throw std::invalid_argument(("no value for " + flag).toStdString());
        const int v = positiveNumber(flag, args[i + 1]);
        if (flag == QLatin1String("--scale")) s = scaleSize(v);
        else if (flag == QLatin1String("--companies")) s.companies = v;
        else if (flag == QLatin1String("--cost-centres")) s.costCentres = v;
        else if (flag == QLatin1String("--accounts-per-centre")) s.accountsPerCostCentre = v;
        else if (flag == QLatin1String("--years")) s.years = v;
        else if (flag == QLatin1String("--entries")) s.entries = v;
        else if (flag == QLatin1String("--lines")) s.linesPerEntry = v;
        else if (flag == QLatin1String("--busy-entries")) s.busyPeriodEntries = v;
        else throw std::invalid_argument(("unknown flag " + flag).toStdString());
    }
    // An entry needs two lines because its last one balances the others.
    if (s.companies < 1 || s.costCentres < 1 || s.accountsPerCostCentre < 1 || s.years < 1 || s.linesPerEntry < 2)
        throw std::invalid_argument("companies, cost centres, accounts and years at least 1, lines at least 2");
    // Keeps the remainder that generateLedger spreads over the other months from going negative:
    // 100 entries with a busy month of 5000 become a busy month of 100.
    s.busyPeriodEntries = qMin(s.busyPeriodEntries, s.entries);
    return s;
}

// Drops any database of that name with all its contents, then rebuilds it. The connection is left
// with the new database as its default, which the unqualified table names below depend on.
Ledger generateLedger(db::Connection& admin, const QString& sourceDir, const QString& database,
                      const LedgerSize& size)
{
    QElapsedTimer clock;
    clock.start();
    admin.executeDirect(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(admin.quoteName(database)));
    admin.executeDirect(QStringLiteral("CREATE DATABASE %1").arg(admin.quoteName(database)));
    admin.executeDirect(QStringLiteral("USE %1").arg(admin.quoteName(database)));
    db::runScript(admin, sourceDir + QStringLiteral("/orvane/db/schema.sql"));
    db::runScript(admin, sourceDir + QStringLiteral("/orvane/db/objects.sql"));
    progress("schema and chart", clock);

    // Every id is given, so lines name their headers without reading anything back.
    std::mt19937_64 random(20261215);
    // The fixed seed and a plain remainder, rather than a standard distribution whose results
    // differ between libraries, repeat the same data for the same size and chart. Adding, removing
    // or reordering calls changes all that is drawn after them.
    auto below = [&random](quint64 n) { return qint64(random() % n); };

    admin.executeDirect(QStringLiteral(
        "INSERT INTO wp_users (ID, user_login, user_nicename, user_email, display_name) "
        "VALUES (1, 'bench', 'bench', 'bench@example.com', 'bench')"));
    const int userId = 1;

    const QList<int> postingObjects =
        column(admin, QStringLiteral("SELECT id FROM objects WHERE `use for account` = 'Yes' ORDER BY `object number`"));
    if (postingObjects.size() < size.accountsPerCostCentre)
        throw std::invalid_argument("the chart has fewer posting objects than accounts per cost centre");
    // A step that shares no factor with the number of objects visits distinct objects.
    int step = 5;
    // With 10 objects, 5 and 6 share a factor with 10 and 7 does not, so a centre's accounts take
    // offsets 0, 7, 4, 1, 8 and so on. The check above keeps a centre from needing more objects
    // than there are.
    while (std::gcd(step, int(postingObjects.size())) != 1)
        ++step;

    const int months = size.years * 12;
    QList<QList<int>> accountsOf;   // per company
    {
        BulkInsert companies(admin, QStringLiteral("INSERT INTO companies (id, `company name`)"));
        BulkInsert access(admin, QStringLiteral(
            "INSERT INTO access (`company id`, `wp_user id`, `access company`, administrator, "
            "`trial balance`, `journal entries`)"));
        BulkInsert centres(admin, QStringLiteral(
            "INSERT INTO `cost centres` (id, `company id`, `cost centre number`, `cost centre description`)"));
        BulkInsert accounts(admin, QStringLiteral(
            "INSERT INTO accounts (id, `cost centre id`, `object id`, `account description`)"));
        BulkInsert years(admin, QStringLiteral(
            "INSERT INTO `financial years` (id, `company id`, `financial year description`, `last day of financial year`)"));
        BulkInsert periods(admin, QStringLiteral(
            "INSERT INTO `financial periods` (`financial year id`, `period number`, `start date`, `end date`, "
            "`period description`, `period open`, `period deleted`)"));
        // These run on across companies, so an id is unique in its whole table, not just within a
        // company.
        int centreId = 0, accountId = 0, yearId = 0;
        for (int c = 1; c <= size.companies; ++c) {
            companies.add(QStringLiteral("(%1, %2)").arg(c).arg(sqlText(QStringLiteral("Company %1").arg(c))));
            access.add(QStringLiteral("(%1, %2, 'Yes', 'Yes', 'Post', 'Post')").arg(c).arg(userId));
            QList<int> own;
            for (int k = 0; k < size.costCentres; ++k) {
                ++centreId;
                const int number = 100 + 10 * k;
                centres.add(QStringLiteral("(%1, %2, %3, %4)").arg(centreId).arg(c).arg(number)
                                .arg(sqlText(QStringLiteral("Cost centre %1").arg(number))));
                for (int j = 0; j < size.accountsPerCostCentre; ++j) {
                    const int object = postingObjects[(k * 11 + j * step) % postingObjects.size()];
                    ++accountId;
                    accounts.add(QStringLiteral("(%1, %2, %3, %4)").arg(accountId).arg(centreId).arg(object)
                                     .arg(sqlText(QStringLiteral("Account %1").arg(accountId))));
                    own << accountId;
                }
            }
            accountsOf << own;
            for (int y = 0; y < size.years; ++y) {
                const QDate start = size.firstDay.addYears(y);
                // The last day is one year on, less a day: a start of 1 March 2020 gives 28
                // February 2021. The periods below use the id raised here.
                years.add(QStringLiteral("(%1, %2, %3, %4)").arg(++yearId).arg(c)
                              .arg(sqlText(QStringLiteral("FY%1").arg(start.year())))
                              .arg(sqlDate(start.addYears(1).addDays(-1))));
                for (int p = 1; p <= 12; ++p) {
                    const QDate from = start.addMonths(p - 1);
                    periods.add(QStringLiteral("(%1, %2, %3, %4, %5, 'Yes', 'No')").arg(yearId).arg(p)
                                    .arg(sqlDate(from), sqlDate(from.addMonths(1).addDays(-1)))
                                    .arg(sqlText(from.toString(QStringLiteral("MMM yyyy")))));
                }
            }
        }
        // Sends what is still buffered, with the tables referred to first: centres before
        // accounts, years before periods.
        for (BulkInsert* b : {&companies, &access, &centres, &accounts, &years, &periods})
            b->flush();
    }
    progress("companies, accounts, periods", clock);

    // How many entries each company gets in each month: the busy month of the first company
    // first, the rest as evenly as they divide.
    const int monthSlots = size.companies * months;
    const int busySlot = months - 1;   // first company, last month
    QVector<int> perSlot(monthSlots, 0);
    const int busy = monthSlots > 1 ? size.busyPeriodEntries : size.entries;
    perSlot[busySlot] = busy;
    // With 2 companies, 1 year, 1005 entries and 80 in the busy month, 925 are left for 23 months:
    // 40 each, and one more for the first 5 of them. 80 + 5 * 41 + 18 * 40 is 1005 again.
    const int rest = size.entries - busy;
    for (int s = 0, given = 0; s < monthSlots; ++s) {
        if (s == busySlot && monthSlots > 1)
            continue;
        const int others = monthSlots - 1;
        const int index = given++;
        perSlot[s] += rest / others + (index < rest % others ? 1 : 0);
    }

    qint64 headerId = 0;
    qint64 lineCount = 0;
    {
        // Allows the server to put off uniqueness checks on secondary indexes during the load. The
        // data must then be unique by itself: header ids do not repeat, nor do entry numbers
        // within a company.
        admin.executeDirect(QStringLiteral("SET SESSION unique_checks = 0"));
        // One transaction per company: at scale 10 one for all would keep the undo of ten million
        // lines and their month totals until the end.
        std::optional<db::Transaction> load;
        load.emplace(admin);
        BulkInsert headers(admin, QStringLiteral(
            "INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, "
            "`transaction date`, `transaction description`, posted, `created by`)"));
        BulkInsert lines(admin, QStringLiteral(
            "INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, "
            "`line description`, amount, deleted)"), &headers);
        for (int c = 0; c < size.companies; ++c) {
            const QList<int>& own = accountsOf[c];
            int number = 0;
            for (int m = 0; m < months; ++m) {
                // Slots run company by company, with a company's months in date order.
                const int count = perSlot[c * months + m];
                const QDate first = size.firstDay.addMonths(m);
                const int days = first.daysInMonth();
                // Spreads the entries evenly over the month: 10 entries in 30 days fall on days 1,
                // 4, 7 up to 28. The offset stays below the number of days because e is below
                // count, and an empty month skips the division.
                for (int e = 0; e < count; ++e) {
                    // Numbers follow the dates, as they do when entries are made day by day.
                    const QDate date = first.addDays(qint64(e) * days / count);
                    ++headerId;
                    ++number;
                    // The description must hold no percent sign followed by a digit, which the
                    // later arg calls would take for a place marker.
                    headers.add(QStringLiteral("(%1, %2, 'JE', %3, %4, %5, 'No', %6)").arg(headerId).arg(c + 1)
                                    .arg(number).arg(sqlDate(date))
                                    .arg(sqlText(QStringLiteral("Entry %1").arg(number))).arg(userId));
                    Money balance;
                    for (int l = 1; l <= size.linesPerEntry; ++l) {
                        Money amount;
                        if (l < size.linesPerEntry) {
                            // One cent is 100 units. Whole cents matter because writeJournal
                            // refuses finer amounts.
                            amount = Money::fromUnits((below(5000000) + 1) * 100);   // 0.01 to 50000.00
                            if (below(2) == 0)
                                amount = -amount;
                            balance += amount;
                        } else {
                            // The negated sum of the earlier lines makes the entry total exactly
                            // zero; with two lines it mirrors the first.
                            amount = -balance;
                        }
                        lines.add(QStringLiteral("(%1, %2, %3, 'Generated line', %4, 'No')").arg(headerId).arg(l)
                                      .arg(own[below(quint64(own.size()))]).arg(amount.toDecimalText()));
                        ++lineCount;
                    }
                }
            }
            // Both buffers are emptied before the commit, so a company's rows all fall in its own
            // transaction.
            headers.flush();
            lines.flush();
            load->commit();
            // After the last company this opens a transaction without rows, which the commit below
            // the loop closes.
            load.emplace(admin);
            std::fprintf(stderr, "  company %d of %d, %lld lines %15.1f s\n", c + 1, size.companies, lineCount,
                         double(clock.elapsed()) / 1000.0);
        }
        load->commit();
        admin.executeDirect(QStringLiteral("SET SESSION unique_checks = 1"));
    }
    progress("entries and lines", clock);
    // Refreshes the index statistics after the bulk load, so that the optimiser plans later
    // queries from the current contents.
    admin.executeDirect(QStringLiteral("ANALYZE TABLE transactions, `transaction details`, accounts, `cost centres`"));
    progress("statistics", clock);
    return describeLedger(admin, database);
}

// Makes the database the connection's default as a side effect. Of the size, only companies,
// entries and busy-period entries are read back; its other fields keep their defaults.
Ledger describeLedger(db::Connection& c, const QString& database)
{
    c.executeDirect(QStringLiteral("USE %1").arg(c.quoteName(database)));
    Ledger l;
    l.database = database;
    l.userId = int(scalar(c, QStringLiteral("SELECT ID FROM wp_users WHERE user_login = 'bench'")));
    l.companyIds = column(c, QStringLiteral("SELECT id FROM companies ORDER BY id"));
    // The highest id is a generated company's last year, as ids rise with the years. Sorted like
    // companyIds, so equal positions mean the same company when each has a year.
    l.lastYearIds = column(c, QStringLiteral("SELECT MAX(id) FROM `financial years` GROUP BY `company id` ORDER BY `company id`"));
    l.accounts = scalar(c, QStringLiteral("SELECT COUNT(*) FROM accounts"));
    l.headers = scalar(c, QStringLiteral("SELECT COUNT(*) FROM transactions"));
    l.lines = scalar(c, QStringLiteral("SELECT COUNT(*) FROM `transaction details`"));
    if (l.companyIds.isEmpty())
        throw db::DbError(QStringLiteral("%1 holds no ledger").arg(database));
    // The first company's period with the most entries.
    const db::ResultSet busiest = c.execute(QStringLiteral(
        "SELECT p.id, p.`start date`, COUNT(*) AS n, p.`financial year id` FROM `financial periods` p "
        "JOIN `financial years` y ON y.id = p.`financial year id` "
        "JOIN transactions t ON t.`company id` = y.`company id` "
        " AND t.`transaction date` BETWEEN p.`start date` AND p.`end date` "
        "WHERE y.`company id` = %1 GROUP BY p.id ORDER BY n DESC, p.id LIMIT 1").arg(l.companyIds[0]), {});
    // The inner joins give no row when the first company has no entries in its periods; the busy
    // fields then keep their initial values. On a tie the lowest period id wins.
    if (!busiest.rows.isEmpty()) {
        l.busyPeriodId = busiest.rows[0].value(0).toInt();
        l.busyPeriodStart = busiest.rows[0].value(1).toDate();
        l.busyYearId = busiest.rows[0].value(3).toInt();
    }
    l.size.companies = int(l.companyIds.size());
    l.size.entries = int(l.headers);
    l.size.busyPeriodEntries = busiest.rows.isEmpty() ? 0 : busiest.rows[0].value(2).toInt();
    return l;
}

// Builds the journal name of each account once, as company, object path and cost centre number
// joined by colons.
JournalNames::JournalNames(db::Connection& c)
{
    // An object's parent is the nearest preceding object one level up in number order, so
    // walking the chart in that order with the path so far gives every object its path.
    QHash<QString, QString> pathOf;
    QStringList path;
    for (const auto& row : c.execute(QStringLiteral("SELECT `object number`, level FROM objects ORDER BY `object number`"), {}).rows) {
        const QString number = row.value(0).toString();
        // A level below 1 would keep the loop below removing from an empty path.
        const int level = qMax(1, row.value(1).toInt());
        // Cuts the path back to the parent. After 1000 (level 1), 1100 (level 2) and 1110 (level
        // 3), a level 2 object 1200 drops the last two and becomes 1000:1200.
        while (path.size() >= level)
            path.removeLast();
        path << number;
        pathOf.insert(number, path.join(QLatin1Char(':')));
    }
    const db::ResultSet accounts = c.execute(QStringLiteral(
        "SELECT accounts.id, `cost centres`.`company id`, `cost centres`.`cost centre number`, objects.`object number` "
        "FROM accounts JOIN `cost centres` ON `cost centres`.id = accounts.`cost centre id` "
        "JOIN objects ON objects.id = accounts.`object id`"), {});
    for (const auto& row : accounts.rows)
        m_accounts.insert(row.value(0).toLongLong(),
                          company(row.value(1).toLongLong()) + QLatin1Char(':') + pathOf.value(row.value(3).toString())
                              + QLatin1Char(':') + row.value(2).toString());
}

// Uses the id, since a company's own name could hold a colon, which separates the levels of an
// account name.
QString JournalNames::company(qint64 companyId)
{
    return QStringLiteral("Company%1").arg(companyId);
}

// Returns the number of lines written as postings. An existing file is overwritten, and an error
// part way throws with the earlier chunks possibly already in it.
qint64 writeJournal(db::Connection& c, const QString& path)
{
    const JournalNames names(c);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw db::DbError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    const auto write = [&](const QByteArray& text) {
        if (file.write(text) != text.size())
            throw db::DbError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    };
    // One line of text per field: a description holding a line break would end the entry.
    const auto oneLine = [](QString text) {
        for (QChar& ch : text)
            if (ch.category() == QChar::Other_Control)
                ch = QLatin1Char(' ');
        return text.simplified();
    };

    // An empty table gives 0, so the loop is skipped and the file stays empty.
    const qint64 lastId = scalar(c, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM transactions"));
    const qint64 chunk = 20000;   // headers per statement: about 100,000 lines buffered at a time
    qint64 postings = 0;
    QByteArray out;
    // Ranges are of header ids, so an entry's lines cannot be split between two chunks. Gaps in
    // the ids just make a chunk smaller.
    for (qint64 from = 1; from <= lastId; from += chunk) {
        const db::ResultSet rows = c.execute(QStringLiteral(
            "SELECT t.id, t.`transaction date`, t.`transaction type`, t.`transaction number`, "
            "t.`transaction description`, d.`account id`, d.amount "
            "FROM transactions t JOIN `transaction details` d ON d.`transaction id` = t.id "
            "WHERE t.id BETWEEN %1 AND %2 ORDER BY t.id, d.`line nr`, d.id").arg(from).arg(from + chunk - 1), {});
        // Zero stands for no entry yet. The first closeEntry then passes, because the balance is
        // still zero.
        qint64 header = 0;
        Money balance;
        // The tools refuse an entry whose lines do not sum to zero, and so would a reader of
        // the ledger: it is reported here by its id rather than as the tools' parse error.
        const auto closeEntry = [&] {
            if (!balance.isZero())
                throw db::DbError(QStringLiteral("entry %1 does not balance: its lines sum to %2")
                                      .arg(header).arg(balance.toDecimalText()));
        };
        for (const auto& row : rows.rows) {
            if (row.value(0).toLongLong() != header) {
                closeEntry();
                // The balance needs no reset: closeEntry has just found it zero.
                header = row.value(0).toLongLong();
                out += '\n';
                out += row.value(1).toDate().toString(Qt::ISODate).toUtf8();
                out += ' ';
                out += oneLine(row.value(2).toString() + QLatin1Char(' ') + row.value(3).toString()
                               + QLatin1Char(' ') + row.value(4).toString()).toUtf8();
                out += '\n';
            }
            const QString account = names.account(row.value(5).toLongLong());
            const std::optional<Money> amount = Money::fromDecimalText(row.value(6).toString());
            // An amount must be whole cents: 12.34 is 123400 units and passes, 12.3456 is 123456
            // units, leaves 56 and is refused.
            if (account.isEmpty() || !amount || amount->units() % 100 != 0)
                throw db::DbError(QStringLiteral("entry %1 has a line the journal cannot hold (account %2, amount %3)")
                                      .arg(header).arg(row.value(5).toLongLong()).arg(row.value(6).toString()));
            balance += *amount;
            // Two spaces end an account name; the amount with exactly two decimals.
            const qint64 cents = amount->units() / 100;
            out += "    ";
            out += account.toUtf8();
            out += "  ";
            // The sign is written apart because whole division loses it: -5 cents gives 0 and 05,
            // written as -0.05.
            out += QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString())
                       .arg(qAbs(cents) / 100).arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0')).toUtf8();
            out += '\n';
            ++postings;
        }
        // The chunk's last entry has no following row to close it. Checking before the write keeps
        // a chunk with an unbalanced entry out of the file.
        closeEntry();
        write(out);
        out.clear();
    }
    // QFile buffers its writes, so a full disk may show only here.
    if (!file.flush())
        throw db::DbError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return postings;
}

} // namespace bench
