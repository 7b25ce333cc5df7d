/*
 * Runs the three backup commands of the command-line tool and turns their outcomes into text and
 * an exit code. verify works on the file alone and returns before any connection is opened; backup
 * opens its own connection; restore hands the server settings on to restoreBackup. Progress goes
 * to the error stream and results to the output stream, so redirected output holds no percentages.
 */
#include "BackupCommands.h"

#include "Backup.h"
#include "Restore.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace dbtool {

bool isBackupCommand(const QString& command)
{
    return command == QLatin1String("backup") || command == QLatin1String("verify") || command == QLatin1String("restore");
}

bool needsServer(const QString& command)
{
    return command != QLatin1String("verify");
}

namespace {

// A percentage on one line of the terminal, written again as it grows.
backup::Progress percentage(const QString& what, bool quiet, QTextStream& err)
{
    // An empty function tells the callee that nobody wants progress.
    if (quiet)
        return {};
    // The last percentage is shared, because copies of a std::function would otherwise each keep
    // their own. Starting at -1 makes even 0% appear.
    auto shown = std::make_shared<int>(-1);
    return [what, shown, &err](qint64 done, qint64 total) {
        // With 50 of 200 done this is 25. A total of 0, as for an empty database, counts as
        // finished.
        const int percent = total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100;
        if (percent == *shown)
            return;
        *shown = percent;
        err << "\r" << what << " " << percent << "%" << (percent == 100 ? "\n" : "") << Qt::flush;
    };
}

} // namespace

int runBackupCommand(const QString& command, const QString& file, const db::ServerSettings& server,
                     const SchemaScript& schema, const BackupCommandOptions& options, QTextStream& out,
                     QTextStream& err)
{
    const Say say = [&](const QString& line) {
        if (!options.quiet)
            out << line << "\n" << Qt::flush;
    };
    if (command == QLatin1String("verify")) {
        try {
            const backup::Manifest manifest = backup::verifyBackup(file, percentage(QStringLiteral("verifying"), options.quiet, err));
            out << backup::verifiedLine(manifest) << "\n";
            return 0;
        } catch (const backup::BackupFileError& e) {
            // An unsound file is an expected answer of verify, so it becomes exit code 1 instead
            // of an exception.
            err << "orvane-database: " << e.message() << "\n";
            return 1;
        }
    }
    if (command == QLatin1String("backup")) {
        const auto c = db::Connection::openMariaDb(server);
        try {
            const backup::Manifest manifest =
                backup::takeBackup(*c, file, options.programVersion, percentage(QStringLiteral("backing up"), options.quiet, err));
            say(QStringLiteral("Backed up %1 (schema version %2) into %3: %4 tables, %5 journal entries, %6 lines, "
                               "%7 bytes.")
                    .arg(manifest.database)
                    .arg(manifest.schemaVersion)
                    .arg(file)
                    .arg(manifest.tables.size())
                    .arg(manifest.entries())
                    .arg(manifest.lineCount())
                    .arg(QFileInfo(file).size()));
        } catch (const backup::NotTheBooks& e) {
            // Refusal is how this tool says that nothing was changed for a reason the user can act
            // on.
            throw Refusal(e.message());
        }
        return 0;
    }
    RestoreOptions restore;
    restore.replace = options.replace;
    restore.yes = options.yes;
    restore.progress = percentage(QStringLiteral("restoring"), options.quiet, err);
    // These messages ignore the quiet option, unlike those sent through say.
    restore.tell = [&](const QString& line) { err << line << "\n" << Qt::flush; };
    const QStringList problems = restoreBackup(server, file, schema, restore, say);
    for (const QString& problem : problems)
        out << problem << "\n";
    // Reaching this point means restoreBackup returned without throwing; the problems are rules
    // the restored data breaks, and they give exit code 1.
    if (!problems.isEmpty()) {
        out << "The restored database " << server.database << " breaks " << problems.size()
            << (problems.size() == 1 ? " rule.\n" : " rules.\n");
        return 1;
    }
    out << "Restored " << server.database << ": every rule checked holds.\n";
    return 0;
}

} // namespace dbtool
