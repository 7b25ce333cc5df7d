/*
 * Stores sample rows through db::Query and hands back their ids, which callers pass on to the rows
 * that depend on them: a company, then its cost centre, then an account, then an entry. The add
 * functions share one path: emptyTable() starts a new row, the fields are set by column name, and
 * posted() writes it and reads its key. setValue() instead edits a row that is already stored.
 */
#include "SampleData.h"

#include "platform/data/Query.h"
#include "shared/Digest.h"

#include <QDateTime>

namespace sample {

namespace {

// The condition is false for every row, so the query brings the table's columns without its data.
// It is returned with an insert already begun, which the caller must post or cancel.
db::Query emptyTable(db::Connection& c, const QString& table)
{
    db::Query q(c);
    q.sql() << QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(c.quoteName(table));
    q.open();
    q.insert();
    return q;
}

// The key is read only after the post, once the row has been written. Tables whose key column is
// not called "id" pass its name, as addUser() does.
int posted(db::Query& q, const QString& key = QStringLiteral("id"))
{
    q.post();
    return int(q.fieldByName(key).asInteger());
}

} // namespace

PepperCores testPeppers()
{
    return {QStringLiteral("abcd1234"), QStringLiteral("abcd efghij123")};
}

int addUser(db::Connection& c, const QString& login, const QString& email, const QString& password)
{
    db::Query q = emptyTable(c, QStringLiteral("wp_users"));
    q["user_login"] = login;
    // Only the hash is stored. A login can match it only when the program's settings carry the
    // same pepper cores.
    q["user_pass"] = wp_hash_password(password, testPeppers());
    q["user_nicename"] = login;
    q["user_email"] = email;
    q["user_registered"] = QDateTime::currentDateTime();
    q["user_status"] = 0;
    q["display_name"] = login;
    return posted(q, QStringLiteral("ID"));
}

int addCompany(db::Connection& c, const QString& name)
{
    db::Query q = emptyTable(c, QStringLiteral("companies"));
    q["company name"] = name;
    return posted(q);
}

int grantAccess(db::Connection& c, int companyId, int userId, const Rights& rights)
{
    db::Query q = emptyTable(c, QStringLiteral("access"));
    q["company id"] = companyId;
    q["wp_user id"] = userId;
    q["access company"] = rights.accessCompany;
    q["administrator"] = rights.administrator;
    q["trial balance"] = rights.trialBalance;
    q["journal entries"] = rights.journalEntries;
    return posted(q);
}

int addYear(db::Connection& c, int companyId, const QString& description, const QDate& start, int months)
{
    db::Query year = emptyTable(c, QStringLiteral("financial years"));
    year["company id"] = companyId;
    year["financial year description"] = description;
    // A start of 1 March 2024 with 12 months gives 1 March 2025, less a day: 28 February 2025.
    year["last day of financial year"] = start.addMonths(months).addDays(-1);
    const int yearId = posted(year);

    db::Query period = emptyTable(c, QStringLiteral("financial periods"));
    // Drops the insert begun by emptyTable(), as each turn of the loop begins its own.
    period.cancel();
    for (int p = 1; p <= months; ++p) {
        // Counted from the start, not from the previous period. Start should be the first of a
        // month: addMonths() shortens dates to fit, so from 31 January in a common year the second
        // period would end on 27 March and the third begin on 31 March.
        const QDate from = start.addMonths(p - 1);
        period.insert();
        period["financial year id"] = yearId;
        period["period number"] = p;
        period["start date"] = from;
        period["end date"] = from.addMonths(1).addDays(-1);
        period["period description"] = from.toString(QStringLiteral("MMM yyyy"));
        period["period open"] = QStringLiteral("Yes");
        period["period deleted"] = QStringLiteral("No");
        period.post();
    }
    return yearId;
}

int addCostCentre(db::Connection& c, int companyId, int number, const QString& description)
{
    db::Query q = emptyTable(c, QStringLiteral("cost centres"));
    q["company id"] = companyId;
    q["cost centre number"] = number;
    q["cost centre description"] = description;
    return posted(q);
}

int addAccount(db::Connection& c, int costCentreId, int objectNumber, const QString& description)
{
    db::Query object(c);
    object.sql() << QStringLiteral("SELECT id FROM objects WHERE `object number` = %1").arg(objectNumber);
    object.open();
    // The object must already be in the table exactly once; none or several matches throw before
    // an account is inserted.
    if (object.recordCount() != 1)
        throw std::runtime_error("no object numbered " + std::to_string(objectNumber));
    db::Query q = emptyTable(c, QStringLiteral("accounts"));
    q["cost centre id"] = costCentreId;
    q["object id"] = object.fieldByName(QStringLiteral("id")).asInteger();
    q["account description"] = description;
    return posted(q);
}

int addEntry(db::Connection& c, int companyId, int number, const QDate& date, const QList<Line>& lines,
             const QString& description)
{
    // The header is posted first because each line stores its id. An empty list of lines leaves
    // just the header.
    db::Query header = emptyTable(c, QStringLiteral("transactions"));
    header["transaction number"] = number;
    header["company id"] = companyId;
    header["transaction type"] = QStringLiteral("JE");
    header["posted"] = QStringLiteral("No");
    header["transaction date"] = date;
    header["transaction description"] = description;
    const int headerId = posted(header);

    db::Query line = emptyTable(c, QStringLiteral("transaction details"));
    // The pending insert is dropped here too, so that the lines stored are just those in the list.
    line.cancel();
    int lineNr = 0;
    for (const Line& l : lines) {
        line.insert();
        line["transaction id"] = headerId;
        line["line nr"] = ++lineNr;
        line["account id"] = l.accountId;
        line["line description"] = l.description;
        line["amount"] = l.amount;
        line["deleted"] = QStringLiteral("No");
        line.post();
    }
    return headerId;
}

// The id must belong to a stored row, since the edit works on the row the query has fetched.
void setValue(db::Connection& c, const QString& table, int id, const QString& column, const QVariant& value)
{
    db::Query q(c);
    q.sql() << QStringLiteral("SELECT * FROM %1 WHERE id = %2").arg(c.quoteName(table)).arg(id);
    q.open();
    q.edit();
    q[column] = value;
    q.post();
}

} // namespace sample
