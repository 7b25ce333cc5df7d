// orvane-database: makes, upgrades and checks the program's database on a shared server, and
// grants the program's account what it needs. For whoever looks after the server; it connects
// with an account that may create tables, triggers and grants, never the program's own.

#include "BackupCommands.h"
#include "DatabaseTool.h"
#include "Repair.h"
#include "VerifyBooks.h"

#include "orvane/db/SchemaVersion.h"
#include "shared/Settings.h"
#include "shared/NoOpensslConfig.h"
#include "shared/VersionOption.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {

// These numbers are what a calling script sees, and Usage lists them again for its reader, so the
// two must change together. verify-books returns Broken too, when a chain has a fault.
enum ExitCode {
    Done = 0,       // the command did its work; check: every invariant holds
    Broken = 1,     // check: the database breaks an invariant
    WrongUse = 2,   // unknown command or option, unusable settings or password file
    Failed = 3,     // the server could not be reached or refused a statement
    Refused = 4,    // stopped before changing anything
};

// Printed as it stands by --help. The options are given to the parser without descriptions, so
// this is the only help text, and a new command or option has to be written in here by hand. The
// raw string ends at the first closing bracket followed directly by a double quote, so the text
// must not contain that pair.
const char* const Usage = R"(Usage: orvane-database [OPTIONS] COMMAND

Makes, upgrades and checks the database of Orvane Accounting on a MariaDB or MySQL server,
connecting with an account that may create databases, tables, triggers and grants.

Commands:
  create         make the database (or fill an empty one) with the tables and the chart of
                 objects, at the latest schema version; refused when it already holds tables
  upgrade        bring the database up to the latest schema version, one step per version;
                 safe while users work (each step holds the tables it changes for its length),
                 and safe to run again: a step cut short is run again from its start. On a
                 node of a Galera cluster, which holds tables on that node alone, it is refused
                 unless --users-stopped says no copy of the program works meanwhile
  check          report every broken invariant: the schema version, missing tables,
                 triggers or indexes, month totals that differ from the journal lines, year
                 totals that differ from the month totals, lines without their journal entry
                 header
  repair         set the month and year totals that check finds differing to what the journal
                 lines add up to, one company at a time in one transaction that holds the
                 company's numbering as a save does, so users may go on working; says what it
                 changed. Refused on a Galera cluster unless --users-stopped
  grant ACCOUNT  give the program's account (NAME@HOST; NAME alone is NAME@%) exactly what the
                 program needs of each table, and take back anything broader on the database
  backup FILE    write every table, as one moment's consistent snapshot while users go on
                 saving, into one compressed file with a manifest and a SHA-256
  verify FILE    check a backup without a server: whole, unchanged, and as its manifest says
  restore FILE   restore a backup into an empty database (made when missing), upgrade it when
                 the backup is older, and check it; --replace --yes replaces a database's
                 tables. Grants are not part of a backup: run grant afterwards
  verify-books   recompute every company's chain of posted journal entries: one line per
                 company whose chain is intact; otherwise the first entry whose content no
                 longer matches its hash, each entry changed after posting and each gap in the
                 numbers of posted entries (exit code 1)

Connection (a settings file in the [Database] format of "Orvane Accounting.ini"; options
given as well take the place of its values):
  --settings FILE        read [Database] Server, Port, Database, User_Name, Password, TlsMode
                         and TlsCaFile from FILE
  --server NAME          host name, or the path of a Unix socket (beginning with /)
  --port NUMBER          TCP port (default 3306)
  --database NAME        the program's database
  --user NAME            the account to connect as
  --password-file FILE   the password is the first line of FILE; - reads standard input
  --tls-mode off|verify  verify: require TLS and check the server's certificate
  --tls-ca-file FILE     the certificate authority for verify
  --users-stopped        upgrade, repair: no copy of the program works on the database meanwhile
  --quiet                backup, verify, restore: no progress on the terminal
  --replace, --yes       restore: replace the tables the database holds (--replace alone says
                         what it would replace, and changes nothing)
  --help, --version

Exit codes:
  0  done; for check: every invariant holds
  1  check: the database breaks an invariant (each is printed); verify: the file is not a
     sound backup; restore: the restored database breaks an invariant; verify-books: a chain
     is broken (each fault is printed)
  2  wrong use: an unknown command or option, unusable settings or password file
  3  the server could not be reached or refused a statement; an upgrade keeps the steps it
     finished, and the version says which (run it again)
  4  refused before changing anything: data an upgrade cannot convert (the rows are named), a
     database newer than this tool or not the program's, create on a database with tables, an
     account that does not exist, an upgrade or repair on a cluster without --users-stopped,
     repair of a database not at the latest version; restore of a file that is not a sound
     backup or is newer than this tool, or into a database with tables without --replace --yes
)";

QTextStream& out()
{
    // One stream for the whole run, made at first use, keeps all output in a single buffer and so
    // in order. What is still buffered is written when the stream is destroyed at normal exit; an
    // abort would lose it.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int wrongUse(const QString& why)
{
    // The message goes to the error stream, so that redirected output holds results only. The code
    // is returned so that main can leave with it in the same statement.
    err() << "orvane-database: " << why << "\n" << "Run orvane-database --help for the commands and options.\n";
    return WrongUse;
}

// The password's file holds the password on its first line; nothing of it is ever printed.
std::optional<QString> readPassword(const QString& path)
{
    QFile file;
    // A lone "-" opens the standard input the process already has. Otherwise the comma expression
    // sets the name first and then opens, and its value is that of the open.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    // No value means the file could not be opened. An empty file or an empty first line gives an
    // empty password instead, which is not an error here.
    if (!opened)
        return std::nullopt;
    QByteArray line = file.readLine();
    // readLine keeps the line ending, which would otherwise become part of the password. Both
    // "abc\n" and "abc\r\n" give abc, while spaces at the end are kept.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// A cluster replicates rows, not table locks: an upgrade step's hold on its tables keeps out the
// saves made through its own node only, and a save through another node could be missed by
// what the step fills in. There the upgrade needs the program stopped, and says so.
void refuseUpgradeOnBusyCluster(db::Connection& c)
{
    const int nodes = dbtool::clusterNodes(c);
    // With a single node the table locks reach every save, and a database at the current version
    // or beyond has no step left to run, so neither case needs the program stopped. The version is
    // read only when there are two nodes or more.
    if (nodes < 2 || ReadSchemaVersion(c) >= CurrentSchemaVersion)
        return;
    // The text promises that nothing was changed, which holds only while this check runs before
    // upgradeDatabase. main turns the Refusal into exit code 4.
    throw dbtool::Refusal(
        QStringLiteral("The server is a node of a Galera cluster of %1 nodes, which replicates rows but not the "
                       "table locks an upgrade step holds, so saves made through the other nodes meanwhile could "
                       "be missed. Nothing was changed. Stop the program on every desktop (or take the program's "
                       "account's rights away until the upgrade is done), then run \"orvane-database upgrade "
                       "--users-stopped\" against any one node, and \"grant\" again if you took the rights away.")
            .arg(nodes));
}

} // namespace

int main(int argc, char* argv[])
{
    ReadNoOpensslConfiguration();
    // Answered before the parser exists. --version is not among the options added below, so the
    // parser would call it unknown.
    if (PrintVersionWhenAsked(argc, argv, "orvane-database", ORVANE_VERSION))
        return Done;
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringLiteral("help"));
    // An option with a value name, such as FILE, takes a value; those declared with a name alone,
    // such as quiet, are plain switches.
    const QCommandLineOption settingsFile(QStringLiteral("settings"), {}, QStringLiteral("FILE"));
    const QCommandLineOption server(QStringLiteral("server"), {}, QStringLiteral("NAME"));
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("NUMBER"));
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("NAME"));
    const QCommandLineOption user(QStringLiteral("user"), {}, QStringLiteral("NAME"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"), {}, QStringLiteral("FILE"));
    const QCommandLineOption tlsMode(QStringLiteral("tls-mode"), {}, QStringLiteral("MODE"));
    const QCommandLineOption tlsCaFile(QStringLiteral("tls-ca-file"), {}, QStringLiteral("FILE"));
    const QCommandLineOption usersStopped(QStringLiteral("users-stopped"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption replace(QStringLiteral("replace"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    parser.addOptions({help, settingsFile, server, port, database, user, passwordFile, tlsMode, tlsCaFile,
                       usersStopped, quiet, replace, yes});
    // parse only reports a mistake, where process would end the program itself with exit code 1,
    // which here means a broken database. This way a wrong option gives 2.
    if (!parser.parse(app.arguments()))
        return wrongUse(parser.errorText());
    // Tested before the command is looked at, so --help works with no command or with a wrong one.
    if (parser.isSet(help)) {
        out() << Usage;
        return Done;
    }
    const QStringList words = parser.positionalArguments();
    // value(0) gives an empty string when there are no words, where words[0] would be out of
    // range. The empty command then gets its own message below.
    const QString command = words.value(0);
    // The commands handled in this function. The backup commands are left out, since
    // isBackupCommand decides which those are, and both tests must fail before a word is called
    // unknown.
    const QStringList commands{QStringLiteral("create"), QStringLiteral("upgrade"), QStringLiteral("check"),
                               QStringLiteral("grant"), QStringLiteral("repair"),
                               QStringLiteral("verify-books")};
    if (!commands.contains(command) && !dbtool::isBackupCommand(command))
        return wrongUse(command.isEmpty() ? QStringLiteral("no command given")
                                          : QStringLiteral("unknown command \"%1\"").arg(command));
    // The command counts as a word: a backup command and grant need exactly two, the others one.
    // Extra words are refused rather than ignored, and words[1] can be used further down because
    // of this check.
    if (dbtool::isBackupCommand(command)) {
        if (words.size() != 2)
            return wrongUse(QStringLiteral("%1 takes one file").arg(command));
    } else if (words.size() != (command == QLatin1String("grant") ? 2 : 1))
        return wrongUse(command == QLatin1String("grant") ? QStringLiteral("grant takes one account, as NAME@HOST")
                                                          : QStringLiteral("%1 takes no further words").arg(command));
    // Filled for grant alone, and read again only in the grant branch, where the parse below has
    // already succeeded.
    std::optional<dbtool::Account> account;
    if (command == QLatin1String("grant") && !(account = dbtool::Account::parse(words[1])))
        return wrongUse(QStringLiteral("\"%1\" is no account: give it as NAME@HOST").arg(words[1]));

    // The settings file is read first and the options are laid over it, whatever their order on
    // the command line. A file that names port 3306 together with --port 3307 connects to 3307.
    db::ServerSettings connection;
    try {
        if (parser.isSet(settingsFile))
            connection = Settings(parser.value(settingsFile)).database();
    } catch (const SettingsError& e) {
        // An unusable settings file counts as wrong use, exit code 2, and is caught here because
        // the handlers at the end know only refusals and failures.
        return wrongUse(e.message());
    }
    if (parser.isSet(server))
        connection.server = parser.value(server);
    if (parser.isSet(port)) {
        // toUInt reports text such as "abc" or "-1" through the flag. A plain 0 is a number to it
        // and is stopped by the lower bound instead.
        bool number = false;
        connection.port = parser.value(port).toUInt(&number);
        if (!number || connection.port < 1 || connection.port > 65535)
            return wrongUse(QStringLiteral("--port takes a whole number from 1 to 65535"));
    }
    if (parser.isSet(database))
        connection.database = parser.value(database);
    if (parser.isSet(user))
        connection.userName = parser.value(user);
    if (parser.isSet(tlsMode))
        connection.tlsMode = parser.value(tlsMode);
    if (parser.isSet(tlsCaFile))
        connection.tlsCaFile = parser.value(tlsCaFile);
    if (parser.isSet(passwordFile)) {
        // Tested for being there, not for being empty, so an empty password is passed on and the
        // server decides about it.
        const std::optional<QString> password = readPassword(parser.value(passwordFile));
        if (!password)
            return wrongUse(QStringLiteral("the password file %1 cannot be read").arg(parser.value(passwordFile)));
        connection.password = *password;
    }
    // Tested after the file and the options are merged, so each of the three may come from either.
    // The password is not among them, as an account may have none. Commands for which needsServer
    // is false go on without any of this.
    if (dbtool::needsServer(command)
        && (connection.server.isEmpty() || connection.database.isEmpty() || connection.userName.isEmpty()))
        return wrongUse(QStringLiteral("the server, the database and the account to connect as are needed "
                                       "(--settings, or --server, --database and --user)"));
    // Covers the value from the settings file as well as the option. The comparison is exact, so
    // "Verify" is refused rather than being taken for some other mode.
    if (connection.tlsMode != QLatin1String("off") && connection.tlsMode != QLatin1String("verify"))
        return wrongUse(QStringLiteral("--tls-mode takes off or verify"));

    // An upgrade step fills a table from every journal line in one statement, which on a long
    // history may take longer than the program ever waits for a report.
    connection.readTimeout = std::max(connection.readTimeout, 3600u);

    // Each line is flushed at once, so that whoever waits on a long step sees how far it is, even
    // when the output goes into a pipe or a log file.
    const dbtool::Say say = [](const QString& line) { out() << line << "\n" << Qt::flush; };
    try {
        // Paths beginning with ":/" are Qt resources built into the program, so the schema comes
        // with the tool and is not looked for on the disk.
        QFile schemaFile(QStringLiteral(":/orvane-database/schema.sql"));
        QFile objectsFile(QStringLiteral(":/orvane-database/objects.sql"));
        if (!schemaFile.open(QIODevice::ReadOnly) || !objectsFile.open(QIODevice::ReadOnly))
            throw std::runtime_error("the schema is missing from this program");
        const SchemaScript schema(QString::fromUtf8(schemaFile.readAll()));
        // The parts of the script and the version number in the code are kept in separate places.
        // If one is raised without the other, every command that gets this far stops here with
        // exit code 3, before a connection is opened.
        if (schema.latestVersion() != CurrentSchemaVersion)
            throw std::runtime_error("schema.sql ends at another version than the program's");

        // Leaves before the shared connection below is opened: runBackupCommand gets the settings
        // instead, and its return value is the exit code. It writes through the same two streams,
        // so its output keeps its order with the rest.
        if (dbtool::isBackupCommand(command))
            return dbtool::runBackupCommand(command, words[1], connection, schema,
                                            {parser.isSet(quiet), parser.isSet(replace), parser.isSet(yes), QStringLiteral(ORVANE_VERSION)},
                                            out(), err());
        // create also works from the settings rather than an open connection, since the database
        // they name may not exist yet.
        if (command == QLatin1String("create")) {
            dbtool::createDatabase(connection, schema, QString::fromUtf8(objectsFile.readAll()), say);
            return Done;
        }
        // Reached only with a known command, complete settings and a matching schema, so wrong use
        // never gets as far as the server. All the commands below share this one connection.
        const auto c = db::Connection::openMariaDb(connection);
        if (command == QLatin1String("upgrade")) {
            // The check has to come before the upgrade, since its refusal says that nothing was
            // changed. --users-stopped skips it and takes the word of whoever runs the tool.
            if (!parser.isSet(usersStopped))
                refuseUpgradeOnBusyCluster(*c);
            dbtool::upgradeDatabase(*c, schema, say);
        } else if (command == QLatin1String("repair")) {
            // The same order as for upgrade: the cluster is asked about before any total is set.
            if (!parser.isSet(usersStopped))
                dbtool::refuseRepairOnBusyCluster(*c);
            dbtool::repairTotals(*c, CurrentSchemaVersion, say);
        } else if (command == QLatin1String("grant")) {
            dbtool::grantProgramAccount(*c, connection.database, schema, *account, say);
        } else if (command == QLatin1String("verify-books")) {
            // Faults are results, not errors: they go to standard output like the lines for intact
            // chains, and the exit code alone tells a script which it was.
            const dbtool::BooksVerdict verdict = dbtool::verifyBooks(*c);
            for (const QString& line : verdict.lines)
                out() << line << "\n";
            return verdict.intact ? Done : Broken;
        } else {
            // What is left here is check, because every other name in the list above has its own
            // branch. A command added to that list without a branch would end up here and run the
            // check instead.
            const QStringList problems = dbtool::checkDatabase(*c, schema);
            for (const QString& problem : problems)
                out() << problem << "\n";
            if (!problems.isEmpty()) {
                // The closing line counts the problems printed above it, as in "breaks 1 rule." or
                // "breaks 3 rules."
                out() << "The database " << connection.database << " breaks " << problems.size()
                      << (problems.size() == 1 ? " rule.\n" : " rules.\n");
                return Broken;
            }
            out() << "The database " << connection.database << " is at version " << CurrentSchemaVersion
                  << " and holds every rule checked.\n";
        }
        // Shared by upgrade, repair, grant and a check without problems; those that fail leave
        // through an exception.
        return Done;
    } catch (const dbtool::Refusal& e) {
        // The particular kinds are caught before std::exception, because the first handler that
        // fits is the one that runs. With the general one first, a refusal derived from it would
        // come out as 3 instead of 4.
        err() << "orvane-database: " << e.message() << "\n";
        return Refused;
    } catch (const db::DbError& e) {
        err() << "orvane-database: " << e.message() << "\n";
        if (command == QLatin1String("upgrade"))
            err() << "The step that was running did not finish; the database stays at the version before it. "
                     "Run upgrade again.\n";
        return Failed;
    } catch (const std::exception& e) {
        // Takes the remaining standard exceptions, among them those thrown above for a schema that
        // is absent or ends at another version. They share exit code 3 with server failures.
        err() << "orvane-database: " << e.what() << "\n";
        return Failed;
    }
}
