/*
 * Copies the database's tables into one backup file and returns the manifest that describes them.
 * takeBackup lists the tables, opens a snapshot and streams each table's rows both to a
 * BackupWriter, which stores them, and to a JournalTally, which counts the journal. The manifest
 * is completed from those two before the writer finishes the file.
 */
#include "Backup.h"

#include "orvane/db/SchemaVersion.h"

#include <QDateTime>

#include <algorithm>

namespace backup {

NotTheBooks::NotTheBooks(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

bool isRestoreWorkTable(const QString& table)
{
    return table.startsWith(QLatin1String("~restore~")) || table.startsWith(QLatin1String("~replaced~"));
}

QString defaultBackupName(const QString& database, const QDateTime& at)
{
    // The time has no colon, which Windows does not allow in a file name. Both values are filled
    // in by one arg call, so a percent sign in the database's name is not taken for a placeholder.
    return QStringLiteral("%1 %2.backup.gz").arg(database, at.toString(QStringLiteral("yyyy-MM-dd HHmm")));
}

Manifest takeBackup(db::Connection& c, const QString& path, const QString& programVersion, const Progress& progress)
{
    // The headers go first: the journal's tally needs a line's header before the line.
    struct Table {
        QString name;
        qint64 estimatedRows;
    };
    QList<Table> tables;
    qint64 estimated = 0;
    const db::ResultSet list = c.execute(QStringLiteral("SELECT TABLE_NAME, COALESCE(TABLE_ROWS, 0) FROM information_schema.TABLES\n"
                                                        "WHERE (TABLE_SCHEMA = DATABASE()) AND (TABLE_TYPE = 'BASE TABLE')\n"
                                                        "ORDER BY TABLE_NAME"),
                                         {});
    for (const auto& row : list.rows) {
        const QString name = row[0].toString();
        if (isRestoreWorkTable(name))
            continue;
        const Table table{name, row[1].toLongLong()};
        // By name "transaction details" sorts before "transactions", so the headers have to be
        // moved to the front by hand.
        if (name == QLatin1String("transactions"))
            tables.prepend(table);
        else
            tables << table;
        estimated += table.estimatedRows;
    }
    const auto has = [&](const char* name) {
        return std::any_of(tables.begin(), tables.end(), [&](const Table& t) { return t.name == QLatin1String(name); });
    };
    if (!has("transactions") || !has("transaction details"))
        throw NotTheBooks(QStringLiteral("The database holds no journal (the tables `transactions` and `transaction "
                                         "details`): it is not the books of Orvane Accounting. Nothing was written."));

    Manifest manifest;
    manifest.programVersion = programVersion;
    // Opening the writer creates its output first, so a path that cannot be written fails before
    // the snapshot begins.
    BackupWriter writer(path);
    JournalTally tally;
    c.beginSnapshot();
    try {
        // The moment comes from the server's clock in UTC, and the closing Z makes Qt read it as
        // UTC.
        const db::ResultSet about = c.execute(
            QStringLiteral("SELECT CONCAT(@@hostname, ':', @@port), VERSION(), DATABASE(), "
                           "DATE_FORMAT(UTC_TIMESTAMP(), '%Y-%m-%dT%H:%i:%sZ')"),
            {});
        manifest.server = about.rows[0][0].toString();
        manifest.serverVersion = about.rows[0][1].toString();
        manifest.database = about.rows[0][2].toString();
        manifest.takenAt = QDateTime::fromString(about.rows[0][3].toString(), Qt::ISODate);
        manifest.schemaVersion = ReadSchemaVersion(c);
        qint64 done = 0;
        for (const Table& table : std::as_const(tables)) {
            c.stream(QStringLiteral("SELECT * FROM ") + c.quoteName(table.name),
                     [&](const QVector<db::FieldInfo>& fields) {
                         writer.beginTable(table.name, fields);
                         QStringList columns;
                         for (const db::FieldInfo& field : fields)
                             columns << field.name;
                         tally.beginTable(table.name, columns);
                     },
                     [&](const db::StreamedRow& row) {
                         writer.row(row);
                         tally.row(row);
                         // Progress is reported once per 4096 rows. The total is only the server's
                         // estimate, so the count is capped: after 8192 rows of an estimated 5000
                         // it reports 5000 of 5000.
                         if (progress && ++done % 4096 == 0)
                             progress(std::min(done, estimated), estimated);
                     });
            writer.endTable();
        }
        c.rollback();   // it only read
    } catch (...) {
        // The error may come at a point where no transaction is open any more, so that is asked
        // first. The writer is then destroyed without finish, and no file appears at the path.
        if (c.inTransaction())
            c.rollback();
        throw;
    }
    manifest.tables = writer.tables();
    manifest.lines = tally.lines();
    manifest.numbering = tally.numbering();
    writer.finish(manifest);
    // The estimate may have been too high, so the last call reports it as fully reached.
    if (progress)
        progress(estimated, estimated);
    return manifest;
}

} // namespace backup
