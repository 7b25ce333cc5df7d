#pragma once

#include "BackupFile.h"

#include "platform/data/Connection.h"

#include <QString>

// Taking a backup: what orvane-database backup and the program's Backup command do.
namespace backup {

// The database is not one the program made (it lacks the journal's tables); nothing was written.
class NotTheBooks : public std::runtime_error {
public:
    explicit NotTheBooks(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The tables a backup leaves out: those a restore cut short left behind (see Restore.h).
bool isRestoreWorkTable(const QString& table);

// Writes every table of the database `c` is connected to into the backup file `path`, as one
// transaction's consistent snapshot sees them, so users may go on saving meanwhile: each saved
// entry is in the backup whole or not at all. The tables are the server's list, whatever the
// schema version; the manifest is counted from the rows as they are written. The file appears
// only once whole. Needs nothing but SELECT on the tables. Returns the manifest written.
Manifest takeBackup(db::Connection& c, const QString& path, const QString& programVersion,
                    const Progress& progress = {});

// The file name a backup is offered under: the database and the moment, "orvane 2026-12-18 0930.backup.gz".
QString defaultBackupName(const QString& database, const QDateTime& at);

} // namespace backup
