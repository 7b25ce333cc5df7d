#pragma once

#include "SchemaScript.h"

#include "platform/data/Connection.h"

#include <QString>
#include <QTextStream>

// orvane-database backup FILE, verify FILE and restore FILE.
namespace dbtool {

bool isBackupCommand(const QString& command);
// verify reads only the file and needs no server.
bool needsServer(const QString& command);

struct BackupCommandOptions {
    bool quiet = false;     // no progress on the terminal
    bool replace = false;   // restore: the database's tables may be replaced ...
    bool yes = false;       // ... and whoever runs it has said so
    QString programVersion;
};

// Runs the command on FILE. Returns 0 when done, 1 when verify found the file unsound or a
// restore's database breaks a rule; throws Refusal when it changed nothing for a reason the user
// can act on, db::DbError or std::exception when the server or the file failed it.
int runBackupCommand(const QString& command, const QString& file, const db::ServerSettings& server,
                     const SchemaScript& schema, const BackupCommandOptions& options, QTextStream& out,
                     QTextStream& err);

} // namespace dbtool
