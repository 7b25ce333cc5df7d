#include "DatabaseTool.h"

#include "BooksDifferences.h"

#include "orvane/db/SchemaVersion.h"
#include "platform/data/NamedParameters.h"
#include "platform/data/Query.h"

#include <QSet>

#include <algorithm>

namespace dbtool {

Refusal::Refusal(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

namespace {

// How many rows of one kind a report names before it only counts the rest.
constexpr int RowsNamed = 20;

QString quoted(db::Connection& c, const QString& name)
{
    return c.quoteName(name);
}

QStringList column(db::Connection& c, const QStringList& lines, const QVariantMap& values = {})
{
    db::Query q(c);
    q.sql() = lines;
    for (auto it = values.begin(); it != values.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    QStringList found;
    for (; !q.eof(); q.next())
        found << q.field(0).asString();
    return found;
}

QStringList tablesOfCurrentDatabase(db::Connection& c)
{
    return column(c, {QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES"),
                      QStringLiteral("WHERE (TABLE_SCHEMA = DATABASE())")});
}

QStringList triggersOfCurrentDatabase(db::Connection& c)
{
    return column(c, {QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS"),
                      QStringLiteral("WHERE (TRIGGER_SCHEMA = DATABASE())")});
}

qint64 sessionId(db::Connection& c)
{
    return column(c, {QStringLiteral("SELECT CONNECTION_ID()")}).value(0).toLongLong();
}

// Each row of a statement as one line, from a pattern whose %1, %2, ... are its columns; past
// RowsNamed rows, one line counts the rest.
QStringList namedRows(db::Connection& c, const QStringList& lines, const QString& pattern)
{
    db::Query q(c);
    q.sql() = lines;
    q.open();
    QStringList named;
    for (; !q.eof() && named.size() < RowsNamed; q.next()) {
        QString line = pattern;
        for (int i = 0; i < q.fields().size(); ++i)
            line = line.arg(q.field(i).asString());
        named << line;
    }
    if (q.recordCount() > RowsNamed)
        named << QStringLiteral("... and %1 more").arg(q.recordCount() - RowsNamed);
    return named;
}

// Statements below name every table in full: under LOCK TABLES a table is reachable only by
// the name it was locked under.

const QString LineMonth = QStringLiteral(
    "transactions.`transaction date` - INTERVAL DAYOFMONTH(transactions.`transaction date`) - 1 DAY");

// Which lines the month totals count: every line up to version 5, the live ones (an edit's
// replaced lines stay, flagged deleted) from version 6 on.
QString CountedLines(int version)
{
    return version >= FirstVersionWithLiveLines ? QStringLiteral("WHERE (`transaction details`.deleted = \"No\")") : QString();
}

// Per account, month and company where the month totals and the lines disagree, by how much.
QStringList totalsDifferentFromLines(db::Connection& c, int version)
{
    return namedRows(c,
                     {QStringLiteral("SELECT sums.`account id`, sums.month, sums.`company id`, SUM(sums.amount)"),
                      QStringLiteral("FROM (SELECT `account id`, month, `company id`, amount FROM `account month totals`"),
                      QStringLiteral("      UNION ALL"),
                      QStringLiteral("      SELECT `transaction details`.`account id`, ") + LineMonth + QStringLiteral(","),
                      QStringLiteral("             transactions.`company id`, -`transaction details`.amount"),
                      QStringLiteral("      FROM `transaction details`"),
                      QStringLiteral("      JOIN transactions ON transactions.id = `transaction details`.`transaction id`"),
                      CountedLines(version) + QStringLiteral(") AS sums"),
                      QStringLiteral("GROUP BY sums.`account id`, sums.month, sums.`company id`"),
                      QStringLiteral("HAVING SUM(sums.amount) <> 0"),
                      QStringLiteral("ORDER BY 1, 2, 3")},
                     QStringLiteral("the month totals of account %1, month %2, company %3 differ from its lines by %4"));
}

QStringList linesWithoutHeader(db::Connection& c)
{
    return namedRows(c,
                     {QStringLiteral("SELECT `transaction details`.id, `transaction details`.`transaction id`,"),
                      QStringLiteral("       `transaction details`.`line nr`"),
                      QStringLiteral("FROM `transaction details`"),
                      QStringLiteral("LEFT JOIN transactions ON transactions.id = `transaction details`.`transaction id`"),
                      QStringLiteral("WHERE (transactions.id IS NULL)"),
                      QStringLiteral("ORDER BY 1")},
                     QStringLiteral("line id %1 (line %3 of entry id %2) has no journal entry header"));
}

// Per account, year and company where the year totals and the month totals disagree, by how much.
QStringList yearTotalsDifferentFromMonths(db::Connection& c)
{
    return namedRows(c,
                     {QStringLiteral("SELECT sums.`account id`, sums.year, sums.`company id`, SUM(sums.amount)"),
                      QStringLiteral("FROM (SELECT `account id`, year, `company id`, amount FROM `account year totals`"),
                      QStringLiteral("      UNION ALL"),
                      QStringLiteral("      SELECT `account id`, month - INTERVAL DAYOFYEAR(month) - 1 DAY, `company id`, -amount"),
                      QStringLiteral("      FROM `account month totals`) AS sums"),
                      QStringLiteral("GROUP BY sums.`account id`, sums.year, sums.`company id`"),
                      QStringLiteral("HAVING SUM(sums.amount) <> 0"),
                      QStringLiteral("ORDER BY 1, 2, 3")},
                     QStringLiteral("the year totals of account %1, year %2, company %3 differ from its month totals by %4"));
}

// ---- the steps ----------------------------------------------------------------------------------

// Headers whose date has no month to total under: a day or month of 00, which the server
// stores unless told not to.
QStringList headersWithoutMonth(db::Connection& c)
{
    return namedRows(c,
                     {QStringLiteral("SELECT id, `company id`, `transaction type`, `transaction number`,"),
                      QStringLiteral("       CAST(`transaction date` AS CHAR)"),
                      QStringLiteral("FROM transactions"),
                      QStringLiteral("WHERE (MONTH(`transaction date`) = 0 OR DAYOFMONTH(`transaction date`) = 0)"),
                      QStringLiteral("ORDER BY id")},
                     QStringLiteral("journal entry id %1 (company %2, %3 %4) is dated %5"));
}

void fillMonthTotals(db::Connection& c, int version)
{
    c.executeDirect(QStringLiteral("DELETE FROM `account month totals`"));
    c.executeDirect(QStringList{
        QStringLiteral("INSERT INTO `account month totals` (`account id`, month, `company id`, amount)"),
        QStringLiteral("SELECT `transaction details`.`account id`, ") + LineMonth + QStringLiteral(","),
        QStringLiteral("       transactions.`company id`, SUM(`transaction details`.amount)"),
        QStringLiteral("FROM `transaction details`"),
        QStringLiteral("JOIN transactions ON transactions.id = `transaction details`.`transaction id`"),
        CountedLines(version),
        QStringLiteral("GROUP BY 1, 2, 3")}.join(QLatin1Char('\n')));
}

void fillYearTotals(db::Connection& c)
{
    c.executeDirect(QStringLiteral("DELETE FROM `account year totals`"));
    c.executeDirect(QStringList{
        QStringLiteral("INSERT INTO `account year totals` (`account id`, year, `company id`, amount)"),
        QStringLiteral("SELECT `account id`, month - INTERVAL DAYOFYEAR(month) - 1 DAY, `company id`, SUM(amount)"),
        QStringLiteral("FROM `account month totals`"),
        QStringLiteral("GROUP BY 1, 2, 3")}.join(QLatin1Char('\n')));
}

// The indexes the versions after the first add, with the version that adds each.
struct AddedIndex {
    int version;
    const char* name;
};
constexpr AddedIndex addedIndexes[] = {
    {3, "ix_transaction_company_date_number"},
    {3, "ix_transaction_date_number"},
    {3, "ix_detail_transaction_line_account"},
    {5, "ix_month_totals_company_month"},
    {6, "uq_transaction_reverses"},
    {6, "uq_transaction_posting_number"},
};

// The indexes a database at `version` should have and does not.
QStringList indexesMissing(db::Connection& c, int version)
{
    const QStringList found = column(c, {QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS"),
                                         QStringLiteral("WHERE (TABLE_SCHEMA = DATABASE())")});
    QStringList missing;
    for (const AddedIndex& index : addedIndexes)
        if (index.version <= version && !found.contains(QLatin1String(index.name)))
            missing << QStringLiteral("the index %1 is missing").arg(QLatin1String(index.name));
    return missing;
}

QStringList nothingUnconvertible(db::Connection&)
{
    return {};
}

void nothingToFill(db::Connection&) {}

// What one version adds beyond its part of schema.sql.
struct UpgradeStep {
    int version;
    QString purpose;
    QStringList tables;                              // read or changed: held for the whole step
    QString unconvertibleTitle;                      // what the rows below are
    QStringList (*unconvertible)(db::Connection&);   // rows the step cannot convert, named
    void (*fill)(db::Connection&);                   // the data the new part needs
    QStringList (*wrongAfterwards)(db::Connection&); // what must be empty once filled
};

const QList<UpgradeStep>& upgradeSteps()
{
    static const QList<UpgradeStep> steps{
        {2, QStringLiteral("the account month totals, filled from the journal lines"),
         {QStringLiteral("transaction details"), QStringLiteral("transactions"),
          QStringLiteral("account month totals"), QStringLiteral("schema version")},
         QStringLiteral("These journal entries have a date without a month or day, so their lines cannot be "
                        "totalled by month"),
         headersWithoutMonth, [](db::Connection& c) { fillMonthTotals(c, 2); },
         [](db::Connection& c) { return totalsDifferentFromLines(c, 2); }},
        // The indexes (here and in version 5) are built while users go on saving (an index is made
        // beside the table, and a save meanwhile is added to it as well): only raising the version
        // holds a table.
        {3, QStringLiteral("the indexes that reach a trial balance amount's journal lines by date"),
         {QStringLiteral("schema version")}, QString(), nothingUnconvertible, nothingToFill,
         [](db::Connection& c) { return indexesMissing(c, 3); }},
        // The month totals' writers are the lines' and headers' triggers: holding the lines and
        // headers too keeps every save out until the year totals and their triggers are whole.
        {4, QStringLiteral("the account year totals, filled from the month totals"),
         {QStringLiteral("transaction details"), QStringLiteral("transactions"), QStringLiteral("account month totals"),
          QStringLiteral("account year totals"), QStringLiteral("schema version")},
         QString(), nothingUnconvertible, fillYearTotals, yearTotalsDifferentFromMonths},
        {5, QStringLiteral("the index that reaches the month totals by company and month"),
         {QStringLiteral("schema version")}, QString(), nothingUnconvertible, nothingToFill,
         [](db::Connection& c) { return indexesMissing(c, 5); }},
        // The month totals' triggers are made anew to count live lines only, and the totals are
        // filled again so: the lines and headers are held meanwhile, as for version 4. The new
        // columns and indexes come before, while users go on saving.
        {6, QStringLiteral("editing, posting, the chain of posted entries and the journal history"),
         {QStringLiteral("transaction details"), QStringLiteral("transactions"), QStringLiteral("account month totals"),
          QStringLiteral("account year totals"), QStringLiteral("journal history"), QStringLiteral("schema version")},
         QString(), nothingUnconvertible,
         [](db::Connection& c) {
             fillMonthTotals(c, 6);
             fillYearTotals(c);
         },
         [](db::Connection& c) {
             return indexesMissing(c, 6) + totalsDifferentFromLines(c, 6) + yearTotalsDifferentFromMonths(c);
         }},
    };
    return steps;
}

const UpgradeStep& stepTo(int version)
{
    for (const UpgradeStep& step : upgradeSteps())
        if (step.version == version)
            return step;
    throw std::runtime_error("no upgrade step for version " + std::to_string(version));
}

Refusal unconvertibleRows(const UpgradeStep& step, const QStringList& rows)
{
    return Refusal(QStringLiteral("%1; the upgrade to version %2 changed nothing. Correct them and run it again:\n  %3")
                       .arg(step.unconvertibleTitle)
                       .arg(step.version)
                       .arg(rows.join(QStringLiteral("\n  "))));
}

// A server deadlock (another session waiting for what this one holds while holding what it
// asks for) is resolved by giving up one side; asking again then succeeds.
void holdTables(db::Connection& c, const QStringList& tables)
{
    // A cluster's table locks hold on one node only, and there they also stall the schema changes
    // the step replicates to the others. The upgrade runs on a cluster only while the program is
    // stopped everywhere, so nothing is held there.
    if (clusterNodes(c) > 1)
        return;
    QStringList locks;
    for (const QString& table : tables)
        locks << quoted(c, table) + QStringLiteral(" WRITE");
    // The program's saves are short: a minute without getting the tables means something holds
    // them for long, and the step gives up rather than stop every user for longer.
    c.executeDirect(QStringLiteral("SET SESSION lock_wait_timeout = 60"));
    for (int attempt = 1;; ++attempt) {
        try {
            c.executeDirect(QStringLiteral("LOCK TABLES ") + locks.join(QStringLiteral(", ")));
            return;
        } catch (const db::Deadlock& e) {
            if (e.code() != 1213 || attempt == 5)
                throw;
        }
    }
}

void releaseTables(db::Connection& c)
{
    try {
        c.executeDirect(QStringLiteral("UNLOCK TABLES"));
    } catch (const db::DbError&) {
        // A lost connection has released them already.
    }
}

void runStep(db::Connection& c, const SchemaScript& schema, const UpgradeStep& step, const Say& say)
{
    say(QStringLiteral("Upgrading to version %1: %2").arg(step.version).arg(step.purpose));
    // A first look before anything is made, so refused data leaves the database as it was.
    if (const QStringList rows = step.unconvertible(c); !rows.isEmpty())
        throw unconvertibleRows(step, rows);

    // Tables cannot be made while others are held, and cannot be held before they exist. A new
    // table changes nothing that users see until the step's triggers and version come, nor does
    // a new index, which the server builds while the table is still written.
    const QStringList part = schema.statements(step.version);
    const QStringList existing = tablesOfCurrentDatabase(c);
    QStringList made;
    for (const QString& statement : part) {
        if (SchemaScript::changesIndexes(statement)) {
            c.executeDirect(statement);
            continue;
        }
        const QString table = SchemaScript::createdTable(statement);
        if (table.isEmpty())
            continue;
        c.executeDirect(statement);
        if (!existing.contains(table))
            made << table;
    }

    holdTables(c, step.tables);
    // The data layer opens a lost connection again by itself, without the locks: the step is
    // sound only if it ran on the session that took them.
    const qint64 session = sessionId(c);
    try {
        if (const QStringList rows = step.unconvertible(c); !rows.isEmpty()) {
            releaseTables(c);
            for (const QString& table : made)
                c.executeDirect(QStringLiteral("DROP TABLE ") + quoted(c, table));
            throw unconvertibleRows(step, rows);
        }
        for (const QString& statement : part) {
            if (!SchemaScript::createdTable(statement).isEmpty() || SchemaScript::changesIndexes(statement))
                continue;
            if (const QString trigger = SchemaScript::createdTrigger(statement); !trigger.isEmpty())
                c.executeDirect(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoted(c, trigger));
            c.executeDirect(statement);
        }
        step.fill(c);
        if (const QStringList wrong = step.wrongAfterwards(c); !wrong.isEmpty())
            throw std::runtime_error(QStringLiteral("after filling, %1").arg(wrong.join(QStringLiteral("; "))).toStdString());
        if (sessionId(c) != session)
            throw db::ConnectionLost(QStringLiteral("The connection to the server was lost during the step, so users "
                                                    "may have saved while it did not hold the tables."));
        c.executeDirect(QStringLiteral("DELETE FROM `schema version`"));
        c.executeDirect(QStringLiteral("INSERT INTO `schema version` (version) VALUES (%1)").arg(step.version));
    } catch (...) {
        releaseTables(c);
        throw;
    }
    releaseTables(c);
    say(QStringLiteral("The database is at version %1.").arg(step.version));
}

// The tables of the first version, which every database of the program holds.
void requireProgramTables(db::Connection& c, const SchemaScript& schema)
{
    const QStringList existing = tablesOfCurrentDatabase(c);
    QStringList first;
    QStringList missing;
    for (const QString& statement : schema.statements(1)) {
        const QString table = SchemaScript::createdTable(statement);
        if (table.isEmpty())
            continue;
        first << table;
        if (!existing.contains(table))
            missing << table;
    }
    if (missing.isEmpty())
        return;
    if (missing.size() == first.size())
        throw Refusal(QStringLiteral("The database holds none of the program's tables: make a new one with \"create\"."));
    throw Refusal(QStringLiteral("The database lacks the tables %1, which every database of the program holds; "
                                 "it was not made by the program, or not completely.")
                      .arg(missing.join(QStringLiteral(", "))));
}

QString versionProblem(int found, int latest)
{
    if (found < latest)
        return QStringLiteral("the database is at version %1, older than version %2: run \"orvane-database upgrade\"")
            .arg(found)
            .arg(latest);
    if (found > latest)
        return QStringLiteral("the database is at version %1, newer than version %2, the latest this tool knows: "
                              "use the orvane-database of the newer program")
            .arg(found)
            .arg(latest);
    return {};
}

} // namespace

int clusterNodes(db::Connection& c)
{
    db::Query q(c);
    q.sql() << QStringLiteral("SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'");
    q.open();
    return q.isEmpty() ? 1 : std::max(1, int(q.field(1).asString().toInt()));
}

void createDatabase(const db::ServerSettings& server, const SchemaScript& schema, const QString& objects,
                    const Say& say)
{
    db::ServerSettings withoutDatabase = server;
    withoutDatabase.database.clear();
    const auto admin = db::Connection::openMariaDb(withoutDatabase);
    const bool exists = !column(*admin,
                                {QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA"),
                                 QStringLiteral("WHERE (SCHEMA_NAME = :name)")},
                                {{QStringLiteral("name"), server.database}})
                             .isEmpty();
    if (exists) {
        const auto existing = db::Connection::openMariaDb(server);
        if (!tablesOfCurrentDatabase(*existing).isEmpty())
            throw Refusal(QStringLiteral("The database %1 already holds tables: bring it up to date with \"upgrade\".")
                              .arg(server.database));
    } else {
        admin->executeDirect(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                                 .arg(quoted(*admin, server.database)));
    }
    say(QStringLiteral("Making the tables of version %1 and the chart of objects in %2")
            .arg(schema.latestVersion())
            .arg(server.database));
    try {
        const auto c = db::Connection::openMariaDb(server);
        for (const QString& statement : db::splitStatements(schema.text()))
            c->executeDirect(statement);
        for (const QString& statement : db::splitStatements(objects))
            c->executeDirect(statement);
        if (const int version = ReadSchemaVersion(*c); version != schema.latestVersion())
            throw std::runtime_error(QStringLiteral("schema.sql stamps version %1, but its last part is version %2")
                                         .arg(version)
                                         .arg(schema.latestVersion())
                                         .toStdString());
    } catch (...) {
        if (!exists)
            admin->executeDirect(QStringLiteral("DROP DATABASE %1").arg(quoted(*admin, server.database)));
        throw;
    }
    say(QStringLiteral("The database %1 is at version %2.").arg(server.database).arg(schema.latestVersion()));
}

void upgradeDatabase(db::Connection& c, const SchemaScript& schema, const Say& say)
{
    requireProgramTables(c, schema);
    const int found = ReadSchemaVersion(c);
    if (found > schema.latestVersion())
        throw Refusal(QStringLiteral("The database is at version %1, newer than version %2, the latest this tool "
                                     "knows: use the orvane-database of the newer program.")
                          .arg(found)
                          .arg(schema.latestVersion()));
    if (found == schema.latestVersion()) {
        say(QStringLiteral("The database is at version %1 already; nothing to do.").arg(found));
        return;
    }
    for (int version = found + 1; version <= schema.latestVersion(); ++version)
        runStep(c, schema, stepTo(version), say);
}

QStringList checkDatabase(db::Connection& c, const SchemaScript& schema)
{
    QStringList problems;
    const int found = ReadSchemaVersion(c);
    if (const QString version = versionProblem(found, schema.latestVersion()); !version.isEmpty())
        problems << version;
    const QStringList tables = tablesOfCurrentDatabase(c);
    for (const QString& table : schema.tables())
        if (!tables.contains(table))
            problems << QStringLiteral("the table `%1` is missing").arg(table);
    const QStringList triggers = triggersOfCurrentDatabase(c);
    for (const QString& trigger : schema.triggers())
        if (!triggers.contains(trigger))
            problems << QStringLiteral("the trigger `%1` is missing").arg(trigger);
    if (!tables.contains(QStringLiteral("transactions")) || !tables.contains(QStringLiteral("transaction details")))
        return problems;
    // One snapshot for every statement: a save committed meanwhile is seen whole or not at all.
    db::Transaction snapshot(c);
    problems << indexesMissing(c, found);
    problems << linesWithoutHeader(c);
    if (tables.contains(QStringLiteral("account month totals")))
        problems << DifferingTotalsNamed(c, MonthTotals(found), 0, RowsNamed);
    if (tables.contains(QStringLiteral("account month totals")) && tables.contains(QStringLiteral("account year totals")))
        problems << DifferingTotalsNamed(c, YearTotals(), 0, RowsNamed);
    return problems;
}

// ---- the program's account ---------------------------------------------------------------------

namespace {

// What the program's account may do to each table. The program adds and changes rows through
// its registers, registration and the journal and never removes one; it only reads the chart,
// the published files, the schema version and the month and year totals, which the triggers alone keep
// (a row changed by hand would part them from the lines). The journal history only grows. A
// journal entry's header and lines are changed while it is unposted; once posted, the triggers
// refuse every change. Every table of the schema is named.
struct TablePrivileges {
    const char* table;
    const char* privileges;
};
const TablePrivileges ProgramAccountPrivileges[] = {
    {"wp_users", "SELECT, INSERT"},
    {"wp_usermeta", "SELECT, INSERT"},
    {"companies", "SELECT, INSERT, UPDATE"},
    {"access", "SELECT, INSERT, UPDATE"},
    {"cost centres", "SELECT, INSERT, UPDATE"},
    {"objects", "SELECT"},
    {"accounts", "SELECT, INSERT, UPDATE"},
    {"financial years", "SELECT, INSERT, UPDATE"},
    {"financial periods", "SELECT, INSERT, UPDATE"},
    {"transactions", "SELECT, INSERT, UPDATE"},
    {"transaction details", "SELECT, INSERT, UPDATE"},
    {"file list", "SELECT"},
    {"account month totals", "SELECT"},
    {"account year totals", "SELECT"},
    {"schema version", "SELECT"},
    {"journal history", "SELECT, INSERT"},
};

// Every right a table can be granted on MariaDB.
const char* const TableRights[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "REFERENCES",
                                   "INDEX", "ALTER", "CREATE VIEW", "SHOW VIEW", "TRIGGER", "DELETE HISTORY",
                                   "GRANT OPTION"};

constexpr int NoSuchAccount = 1133;
constexpr int NoSuchGrant = 1141;

} // namespace

std::optional<Account> Account::parse(const QString& text)
{
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    Account account{at < 0 ? text : text.left(at), at < 0 ? QStringLiteral("%") : text.mid(at + 1)};
    if (account.name.isEmpty() || account.host.isEmpty())
        return std::nullopt;
    return account;
}

void grantProgramAccount(db::Connection& c, const QString& database, const SchemaScript& schema,
                         const Account& account, const Say& say)
{
    QHash<QString, QSet<QString>> wanted;
    for (const TablePrivileges& grant : ProgramAccountPrivileges) {
        QSet<QString>& privileges = wanted[QString::fromUtf8(grant.table)];
        for (const QString& privilege : QString::fromUtf8(grant.privileges).split(QStringLiteral(", ")))
            privileges.insert(privilege);
    }
    for (const QString& table : schema.tables())
        if (!wanted.contains(table))
            throw std::runtime_error("the program account's privileges name no table " + table.toStdString());

    const QString who = quoted(c, account.name) + QLatin1Char('@') + quoted(c, account.host);
    const QString grantee = QStringLiteral("'%1'@'%2'").arg(account.name, account.host);
    const QString onDatabase = quoted(c, database) + QLatin1Char('.');
    // A GRANT to an unknown account would otherwise make it, without a password.
    c.executeDirect(QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_AUTO_CREATE_USER')"));
    // The new grants first and the broader old ones taken back after, so the program never
    // lacks what it needs in between.
    for (const TablePrivileges& grant : ProgramAccountPrivileges) {
        try {
            c.executeDirect(QStringLiteral("GRANT %1 ON %2%3 TO %4")
                                .arg(QString::fromUtf8(grant.privileges), onDatabase,
                                     quoted(c, QString::fromUtf8(grant.table)), who));
        } catch (const db::DbError& e) {
            if (e.code() == NoSuchAccount)
                throw Refusal(QStringLiteral("The account %1 does not exist: make it first (CREATE USER).").arg(grantee));
            throw;
        }
    }
    say(QStringLiteral("Granted %1 what the program needs of each table of %2.").arg(grantee, database));

    // What the account's grants hold beyond that is visible in information_schema only to an
    // account that may read the server's own tables, so every broader right is taken back
    // whether it is there or not.
    try {
        c.executeDirect(QStringLiteral("REVOKE ALL PRIVILEGES ON %1* FROM %2").arg(onDatabase, who));
    } catch (const db::DbError& e) {
        if (e.code() != NoSuchGrant)
            throw;
    }
    for (const TablePrivileges& grant : ProgramAccountPrivileges) {
        QStringList others;
        for (const char* privilege : TableRights)
            if (!wanted.value(QString::fromUtf8(grant.table)).contains(QString::fromUtf8(privilege)))
                others << QString::fromUtf8(privilege);
        c.executeDirect(QStringLiteral("REVOKE %1 ON %2%3 FROM %4")
                            .arg(others.join(QStringLiteral(", ")), onDatabase,
                                 quoted(c, QString::fromUtf8(grant.table)), who));
    }
    say(QStringLiteral("Took back every other right of %1 on %2 and its tables.").arg(grantee, database));
    const QStringList global = column(c,
                                      {QStringLiteral("SELECT PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES"),
                                       QStringLiteral("WHERE (GRANTEE = :grantee) and (PRIVILEGE_TYPE <> 'USAGE')")},
                                      {{QStringLiteral("grantee"), grantee}});
    if (!global.isEmpty())
        say(QStringLiteral("Note: %1 also holds %2 on every database, which these grants do not narrow.")
                .arg(grantee, global.join(QStringLiteral(", "))));
}

} // namespace dbtool
