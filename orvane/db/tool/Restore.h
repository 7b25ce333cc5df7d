#pragma once

#include "BackupFile.h"
#include "DatabaseTool.h"
#include "SchemaScript.h"

#include "platform/data/Connection.h"

#include <QString>
#include <QStringList>

// Restoring a backup file into a database: orvane-database restore.
namespace dbtool {

struct RestoreOptions {
    bool replace = false;   // the database may hold tables, which the backup's take the place of
    bool yes = false;       // and whoever runs it has said so
    backup::Progress progress;
    Say tell;               // what is said when the restore stops halfway, quiet or not
};

// Restores the backup at `path` into `server.database` (made when missing), which must hold no
// tables unless options.replace and options.yes are given; then upgrades it to the schema's
// latest version when the backup is older, and returns what check finds broken (empty: sound).
//
// The books are built beside the database's own tables, in tables named "~restore~" and the
// table's name, from this tool's own schema at the backup's version (never from statements in
// the file), filled with the file's rows, checked against everything the manifest promises, and
// only then given their triggers (so the totals the file holds are not counted twice) and
// moved into place, all of them in one RENAME TABLE, which the server carries out whole or not
// at all. Until that moment the database's own tables are untouched; a restore cut short leaves
// its "~restore~" tables, which the next restore removes. Throws Refusal (nothing changed) for
// a file that is not a sound backup, a backup newer than the schema, a database that holds
// tables without replace and yes, and a backup whose tables the schema does not have.
QStringList restoreBackup(const db::ServerSettings& server, const QString& path, const SchemaScript& schema,
                          const RestoreOptions& options, const Say& say);

// The statement with the table it makes or changes (CREATE TABLE, ALTER TABLE, CREATE INDEX, or
// the table a CREATE TRIGGER is on) renamed to `prefix` and its name, back-quoted; empty for
// any other statement, which builds no structure.
QString withPrefixedTable(const QString& statement, const QString& prefix);

// The tables and the triggers (by name, the last definition of each) that the parts of the
// schema up to `version` make, in the order they are made.
QStringList schemaTables(const SchemaScript& schema, int version);
QStringList schemaTriggers(const SchemaScript& schema, int version);

} // namespace dbtool
