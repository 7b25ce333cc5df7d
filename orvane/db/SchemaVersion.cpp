/*
 * Compares the schema version a database records with the one this program is built for.
 * RequireSchemaVersion reads the version, lets SchemaVersionMismatch word any difference, and
 * throws that text as a SchemaVersionError.
 */
#include "SchemaVersion.h"

#include "platform/data/Query.h"

namespace {

// The MariaDB and MySQL error number for a table that does not exist.
constexpr int NoSuchTable = 1146;

} // namespace

int ReadSchemaVersion(db::Connection& connection)
{
    db::Query version(connection);
    version.sql() << QStringLiteral("SELECT MAX(version) AS version FROM `schema version`");
    try {
        version.open();
    } catch (const db::DbError& e) {
        // Only a missing table means version 1. Any other database error goes on to the caller, so
        // a lost connection is not taken for an old database.
        if (e.code() == NoSuchTable)
            return 1;
        throw;
    }
    const db::Field found = version.fieldByName(QStringLiteral("version"));
    // MAX over an empty table still returns one row, holding null, which also counts as version 1.
    return found.isNull() ? 1 : int(found.asInteger());
}

QString SchemaVersionMismatch(const QString& database, int found, int needed)
{
    // At version 5 with 6 needed the database has to be upgraded; at version 7 it is the program
    // that is too old.
    if (found < needed)
        return QStringLiteral("The database \"%1\" is at schema version %2, and this program needs version %3. "
                              "Ask whoever looks after the database server to run \"orvane-database upgrade\" "
                              "on it, then start the program again.")
            .arg(database)
            .arg(found)
            .arg(needed);
    if (found > needed)
        return QStringLiteral("The database \"%1\" is at schema version %2, newer than version %3, which this "
                              "program needs. Install the newer version of the program that goes with it.")
            .arg(database)
            .arg(found)
            .arg(needed);
    return {};
}

SchemaVersionError::SchemaVersionError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

void RequireSchemaVersion(db::Connection& connection, const QString& database)
{
    const QString mismatch = SchemaVersionMismatch(database, ReadSchemaVersion(connection), CurrentSchemaVersion);
    if (!mismatch.isEmpty())
        throw SchemaVersionError(mismatch);
}
