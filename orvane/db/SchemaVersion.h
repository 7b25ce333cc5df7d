#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <stdexcept>

// The version of schema.sql this program is made for. A database records its own version in
// `schema version`; orvane-database creates databases at this version and upgrades older ones
// to it, step by step.
constexpr int CurrentSchemaVersion = 6;

// The version the database of `connection` records: 1 for a database made before the version
// was recorded (no `schema version` table, or the table without its row because the step that
// adds it did not finish).
int ReadSchemaVersion(db::Connection& connection);

// What to tell a user whose program needs `needed` of a database at `found`; empty when they
// agree.
QString SchemaVersionMismatch(const QString& database, int found, int needed);

// The database is at another version than the program needs.
class SchemaVersionError : public std::runtime_error {
public:
    explicit SchemaVersionError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Throws SchemaVersionError with the mismatch message unless the database is at the program's
// version: a program on an older or newer database would fail later on statements about
// tables it does not know or that are not there yet.
void RequireSchemaVersion(db::Connection& connection, const QString& database);
