#pragma once

#include "SchemaScript.h"

#include "platform/data/Connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// The steps of orvane-database: make a database, bring one up to the schema's latest version,
// check what must hold in it, and grant the program's account what it needs. Each takes a
// connection of an account that may create tables, triggers and grants.
namespace dbtool {

// A command stopped before it changed anything, for a reason whoever runs it can act on.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Progress, one line at a time.
using Say = std::function<void(const QString& line)>;

// Makes `server.database` from the schema and the chart of objects, at the schema's latest
// version. Refuses a database that already holds tables; a database it made itself and could
// not fill is removed again, so the next run starts afresh.
void createDatabase(const db::ServerSettings& server, const SchemaScript& schema, const QString& objects,
                    const Say& say);

// How many nodes the server's Galera cluster has; 1 for a server on its own.
int clusterNodes(db::Connection& connection);

// Runs one step per version from the database's own up to the schema's latest. Each step holds
// the tables it reads and changes for its whole length, so no user's save falls between what it
// reads and what it writes, and raises the version as its last act: a step cut short is run
// again from its start. Refuses a database newer than the schema, one that is not the
// program's, and data a step cannot convert (naming the rows), before changing anything.
void upgradeDatabase(db::Connection& connection, const SchemaScript& schema, const Say& say);

// Every broken invariant, one line each: the version, the schema's tables and triggers, the
// month totals against the lines, lines without their header. Empty when the database is sound.
QStringList checkDatabase(db::Connection& connection, const SchemaScript& schema);

// A database account, as name@host (a name without a host is name@%).
struct Account {
    QString name;
    QString host;
    static std::optional<Account> parse(const QString& text);
};

// Gives `account` on `database` exactly what the program needs of each table, and takes back
// what an earlier set-up gave beyond that on the database and its tables. Refuses an account
// that does not exist.
void grantProgramAccount(db::Connection& connection, const QString& database, const SchemaScript& schema,
                         const Account& account, const Say& say);

} // namespace dbtool
