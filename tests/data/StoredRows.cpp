/*
 * Small queries through which tests read and make rows. The readers given settings open their own
 * connection, so they see what another session sees, not a tested transaction's pending rows. The
 * functions given a connection work inside its session and any open transaction.
 */
#include "StoredRows.h"

#include "platform/data/Query.h"
#include "tests/support/TestDatabase.h"

namespace datacases {

using db::Query;

qint64 connectionId(db::Connection& c)
{
    Query q(c);
    q.sql() << "SELECT CONNECTION_ID() AS id";
    q.open();
    return q.fieldByName("id").asInteger();
}

int companyCount(const db::ServerSettings& settings)
{
    // Declared before the query that refers to it, so it is destroyed after it.
    auto other = testsupport::connect(settings);
    Query q(*other);
    q.sql() << "SELECT id FROM companies";
    q.open();
    return q.recordCount();
}

QStringList companyNames(const db::ServerSettings& settings)
{
    auto other = testsupport::connect(settings);
    Query q(*other);
    q.sql() << "SELECT `company name` FROM companies ORDER BY id";
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.field(0).asString();
    return names;
}

void insertCompany(db::Connection& c, const QString& name)
{
    Query q(c);
    // Opened for its columns, which the insert fills. This read goes out before the post, so a
    // connection cut set for the next statement execution hits it first.
    q.sql() << "SELECT * FROM companies WHERE id = 0";
    q.open();
    q.insert();
    q.fieldByName("company name").setValue(name);
    q.post();
}

// Ids 3 and 7 are written out because the tests' lines name them as their `transaction id`.
const char* const InsertHeadersText =
    "INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, "
    "`transaction date`, `transaction description`) "
    "VALUES (3, 1, 'JE', 3, '2025-01-01', 'three'), (7, 1, 'JE', 7, '2025-01-01', 'seven')";

} // namespace datacases
