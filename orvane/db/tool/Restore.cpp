/*
 * Rebuilds a database from a backup file, leaving the database's own tables alone until the
 * backup's rows are loaded and checked. restoreBackup first refuses an unfit file or target, then
 * builds the tables of the backup's schema version under a "~restore~" prefix, fills them, and
 * compares both the rows read and the rows stored with the manifest. Then old tables are renamed
 * aside, triggers added, the staged tables renamed into place and the old ones dropped. The two
 * prefixes carry state from a run cut short to the next, which clears those tables away. An older
 * backup is upgraded last.
 */
#include "Restore.h"

#include "Backup.h"

#include "orvane/db/SchemaVersion.h"
#include "platform/data/NamedParameters.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace dbtool {

namespace {

// Marks a table still being filled. The prefixes take 9 and 10 of the 64 characters the server
// allows a table name, so a schema table's own name must stay within 54.
const QString Staged = QStringLiteral("~restore~");
// Marks a table of the old books, renamed aside until the new ones are in place.
const QString Replaced = QStringLiteral("~replaced~");
// What one INSERT of the rows carries at most, far below the server's smallest packet limit.
constexpr qsizetype StatementSize = 1 << 20;

// The first column of each row as text; a NULL comes back as an empty string, and no rows give an
// empty list. The values fill the ? marks of the statement in order.
QStringList column(db::Connection& c, const QString& sql, const QVector<QVariant>& values = {})
{
    QStringList found;
    for (const auto& row : c.execute(sql, values).rows)
        found << row.value(0).toString();
    return found;
}

// Reads the connection's current database, so the connection must have been opened on one. Names
// come back with whatever prefix they carry; callers sort them by it.
QStringList tablesOfDatabase(db::Connection& c)
{
    return column(c, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES\n"
                                    "WHERE (TABLE_SCHEMA = DATABASE())\nORDER BY TABLE_NAME"));
}

// For messages to the user: statements sent to the server quote names with the connection's
// quoteName instead.
QString listed(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('`') + name + QLatin1Char('`');
    return quoted.join(QStringLiteral(", "));
}

// A value of the file as an SQL literal: bytes as a hexadecimal literal, text between quotes
// with the server's backslash escapes (the session runs without NO_BACKSLASH_ESCAPES).
void appendLiteral(QByteArray& sql, const char* value, unsigned long length, bool binary)
{
    // A null pointer is SQL NULL, while a non-null pointer with length 0 falls through and becomes
    // an empty string literal. The two must stay apart.
    if (!value) {
        sql += "NULL";
        return;
    }
    // Hexadecimal keeps the statement plain ASCII, so bytes that are not valid UTF-8 survive the
    // conversion to QString in loadRows. The bytes 0A FF become X'0aff', twice their size.
    if (binary) {
        sql += "X'";
        sql += QByteArray::fromRawData(value, qsizetype(length)).toHex();
        sql += '\'';
        return;
    }
    sql += '\'';
    // `run` is the start of the stretch not copied yet, so ordinary text is appended in whole
    // pieces. For a'b the loop appends a, then the escaped quote, and the line after the loop
    // appends b. Going byte by byte is sound for UTF-8, whose multi-byte characters contain no
    // ASCII bytes.
    const char* run = value;
    const char* end = value + length;
    for (const char* p = value; p < end; ++p) {
        char escaped = 0;
        switch (*p) {
        case '\0': escaped = '0'; break;
        case '\'': escaped = '\''; break;
        case '"': escaped = '"'; break;
        case '\\': escaped = '\\'; break;
        case '\n': escaped = 'n'; break;
        case '\r': escaped = 'r'; break;
        case '\x1a': escaped = 'Z'; break;
        // This continues the for loop, not the switch: the byte stays in the current run.
        default: continue;
        }
        sql.append(run, p - run);
        sql += '\\';
        sql += escaped;
        run = p + 1;
    }
    // The tail after the last escaped byte, or the whole value when nothing needed escaping.
    sql.append(run, end - run);
    sql += '\'';
}

// The rows of the file into the "~restore~" tables, an INSERT of many rows at a time, with the
// journal counted and summed as they pass.
struct Loaded {
    QList<backup::TableContent> tables;
    backup::JournalTally tally;
};

// The reader drives three callbacks: one at the start of a table, one per row, one at the table's
// end. They share `head`, `sql` and `binary`, which hold the current table's INSERT opening, the
// statement being built and which columns are bytes.
Loaded loadRows(db::Connection& c, const backup::BackupReader& reader, const backup::Progress& progress)
{
    Loaded loaded;
    QByteArray head;
    QByteArray sql;
    QList<bool> binary;
    // An empty `sql` means that no statement is open. Clearing it after sending makes the next row
    // start a new one, and makes a second call, or a table without rows, send nothing.
    const auto send = [&] {
        if (sql.isEmpty())
            return;
        c.executeDirect(QString::fromUtf8(sql));
        sql.clear();
    };
    reader.readContent({[&](const backup::TableContent& table) {
                            QStringList columns;
                            for (const QString& name : table.columns)
                                columns << c.quoteName(name);
                            // Naming the columns ties each value to its column by name, so the
                            // file's column order need not match that of the table made from the
                            // schema.
                            head = (QStringLiteral("INSERT INTO ") + c.quoteName(Staged + table.name) + QStringLiteral(" (")
                                    + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES "))
                                       .toUtf8();
                            binary = table.binary;
                            loaded.tally.beginTable(table.name, table.columns);
                        },
                        [&](const db::StreamedRow& row) {
                            // The first row of a statement brings the head, each later one a
                            // comma: INSERT INTO ... VALUES (1,'a'),(2,'b').
                            sql += sql.isEmpty() ? head : QByteArray(",");
                            sql += '(';
                            for (int i = 0; i < row.count; ++i) {
                                if (i > 0)
                                    sql += ',';
                                // value(i) gives false past the end of the list, so a column
                                // without a flag is written as text.
                                appendLiteral(sql, row.values[i], row.lengths[i], binary.value(i));
                            }
                            sql += ')';
                            loaded.tally.row(row);
                            // Tested after the row is added, so a statement may pass the 1,048,576
                            // bytes by up to one row; a row is not split.
                            if (sql.size() >= StatementSize)
                                send();
                        },
                        [&](const backup::TableContent& table) {
                            // Sends the remainder while `head` still belongs to this table;
                            // otherwise the next table's rows would be appended to this table's
                            // INSERT.
                            send();
                            loaded.tables << table;
                        }},
                       progress);
    return loaded;
}

// What the "~restore~" tables hold, as the manifest counts it, read back from the server.
QStringList serverDifferences(db::Connection& c, const backup::Manifest& manifest)
{
    QList<backup::TableContent> tables;
    // Taken by value: the copy keeps the manifest's name and columns, and its row count is
    // replaced by what the server counts.
    for (backup::TableContent table : manifest.tables) {
        table.rows = c.execute(QStringLiteral("SELECT COUNT(*) FROM ") + c.quoteName(Staged + table.name), {})
                         .rows.value(0)
                         .value(0)
                         .toLongLong();
        tables << table;
    }
    QList<backup::MonthLines> lines;
    QList<backup::Numbering> numbering;
    // The journal figures need both tables. Without either, both lists stay empty and go to the
    // comparison that way.
    if (manifest.table(QStringLiteral("transactions")) && manifest.table(QStringLiteral("transaction details"))) {
        const QString headers = c.quoteName(Staged + QStringLiteral("transactions"));
        const QString details = c.quoteName(Staged + QStringLiteral("transaction details"));
        // The LEFT JOIN keeps lines whose header is missing: they are counted under company 0 and
        // an empty month instead of dropping out of the count. A line of a header dated 2024-03-15
        // falls under 2024-03.
        const db::ResultSet sums = c.execute(
            QStringLiteral("SELECT COALESCE(t.`company id`, 0), d.`account id`, "
                           "COALESCE(DATE_FORMAT(t.`transaction date`, '%Y-%m'), ''), COUNT(*), SUM(d.amount)\n"
                           "FROM %1 d\nLEFT JOIN %2 t ON (t.id = d.`transaction id`)\nGROUP BY 1, 2, 3")
                .arg(details, headers),
            {});
        for (const auto& row : sums.rows)
            lines << backup::MonthLines{row[0].toLongLong(), row[1].toLongLong(), row[2].toString(), row[3].toLongLong(),
                                        Money::fromDecimalText(row[4].toString()).value_or(Money())};
        // The highest number and the count go together: numbers 1, 2 and 4 give 4 and 3, so a lost
        // entry shows even when the highest number is unchanged.
        const db::ResultSet numbers = c.execute(
            QStringLiteral("SELECT `company id`, `transaction type`, MAX(`transaction number`), COUNT(*)\nFROM %1\n"
                           "GROUP BY 1, 2")
                .arg(headers),
            {});
        for (const auto& row : numbers.rows)
            numbering << backup::Numbering{row[0].toLongLong(), row[1].toString(), row[2].toLongLong(), row[3].toLongLong()};
    }
    return backup::manifestDifferences(manifest, tables, lines, numbering);
}

void dropTables(db::Connection& c, const QStringList& tables)
{
    for (const QString& table : tables)
        c.executeDirect(QStringLiteral("DROP TABLE IF EXISTS ") + c.quoteName(table));
}

// Removes the "~restore~" tables after a restore failed before moving them into place. False
// when that could not be done either (the server is gone): the next restore removes them.
bool removeStaged(db::Connection& c)
{
    // Lists the tables afresh instead of relying on what the run meant to create, since it may
    // have stopped after any of them. A server error here becomes false, so the caller can still
    // report and rethrow the first failure.
    try {
        QStringList staged;
        for (const QString& table : tablesOfDatabase(c))
            if (table.startsWith(Staged))
                staged << table;
        dropTables(c, staged);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// Puts all pairs into one statement, as in RENAME TABLE a TO b, c TO d, so other sessions do not
// see half of the tables moved. `pairs` must not be empty: RENAME TABLE without a pair is a syntax
// error.
QString renames(db::Connection& c, const QList<std::pair<QString, QString>>& pairs)
{
    QStringList parts;
    for (const auto& [from, to] : pairs)
        parts << c.quoteName(from) + QStringLiteral(" TO ") + c.quoteName(to);
    return QStringLiteral("RENAME TABLE ") + parts.join(QStringLiteral(", "));
}

} // namespace

// Puts the prefix before the table a statement creates, alters, indexes or hangs a trigger on.
// With "~restore~", CREATE TABLE companies (...) becomes CREATE TABLE `~restore~companies` (...).
// The rest of the text is unchanged, including the trigger's own name and the tables its body
// names. Other kinds of statement give an empty string, which callers take as nothing to run.
QString withPrefixedTable(const QString& statement, const QString& prefix)
{
    // A name in backquotes may hold spaces, as `account month totals` does; a bare one is a single
    // word.
    static const QString Name = QStringLiteral(R"((`[^`]+`|\w+))");
    // In each pattern group 1 is the text up to the table and group 2 the table itself, and the
    // code below relies on that numbering. The multiline option lets the statement begin on a
    // later line, after comment lines for instance.
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral(R"(^(\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?))") + Name,
                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(^(\s*ALTER\s+TABLE\s+))") + Name,
                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(^(\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:`[^`]+`|\w+)\s+ON\s+))")
                               + Name,
                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(^(\s*CREATE\s+TRIGGER\s+(?:`[^`]+`|\w+)\s+(?:BEFORE|AFTER)\s+(?:INSERT|UPDATE|DELETE)\s+ON\s+))")
                               + Name,
                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption),
    };
    for (const QRegularExpression& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(statement);
        if (!match.hasMatch())
            continue;
        // Strips the backquotes so that the prefix goes inside the new pair. The result is quoted
        // even where the name was bare, because ~ is not allowed in an unquoted name.
        QString name = match.captured(2);
        if (name.startsWith(QLatin1Char('`')))
            name = name.mid(1, name.size() - 2);
        return statement.left(match.capturedStart(2)) + QLatin1Char('`') + prefix + name + QLatin1Char('`')
               + statement.mid(match.capturedEnd(2));
    }
    return {};
}

// Collects the tables created by steps 1 to `version`, in order of creation. A table created again
// by a later step is listed once; version 0 gives an empty list.
QStringList schemaTables(const SchemaScript& schema, int version)
{
    QStringList tables;
    for (int v = 1; v <= version; ++v)
        for (const QString& statement : schema.statements(v))
            if (const QString table = SchemaScript::createdTable(statement); !table.isEmpty() && !tables.contains(table))
                tables << table;
    return tables;
}

// One CREATE TRIGGER statement per trigger name, in its latest wording up to `version`. If step 1
// creates a trigger and step 3 creates it anew, version 2 yields the text of step 1 and version 3
// that of step 3.
QStringList schemaTriggers(const SchemaScript& schema, int version)
{
    QStringList names;
    QHash<QString, QString> statements;
    for (int v = 1; v <= version; ++v)
        for (const QString& statement : schema.statements(v))
            if (const QString trigger = SchemaScript::createdTrigger(statement); !trigger.isEmpty()) {
                if (!names.contains(trigger))
                    names << trigger;
                // Overwrites the wording of an earlier step. `names` keeps the order of first
                // appearance, which a QHash does not.
                statements[trigger] = statement;
            }
    QStringList ordered;
    for (const QString& name : names)
        ordered << statements.value(name);
    return ordered;
}

// The order of the stages is what protects the old books: refusals, staging, both comparisons,
// renames, and then the drop of the old tables. The result is what checkDatabase finds afterwards,
// empty when the database is sound. Refusals and failures are thrown.
QStringList restoreBackup(const db::ServerSettings& server, const QString& path, const SchemaScript& schema,
                          const RestoreOptions& options, const Say& say)
{
    // The file first: nothing is changed for a file that is not a whole, sound backup.
    std::optional<backup::BackupReader> reader;
    try {
        reader.emplace(path);
    } catch (const backup::BackupFileError& e) {
        throw Refusal(e.message() + QStringLiteral(" Nothing was restored."));
    }
    const backup::Manifest& manifest = reader->manifest();
    if (manifest.schemaVersion > schema.latestVersion())
        throw Refusal(QStringLiteral("The backup holds books at schema version %1, newer than version %2, the latest this "
                                     "tool knows: restore it with the orvane-database of the newer program. Nothing was "
                                     "restored.")
                          .arg(manifest.schemaVersion)
                          .arg(schema.latestVersion()));
    // Judged by the backup's own version, not the latest: a table that came with a later step has
    // no place in an older backup.
    const QStringList known = schemaTables(schema, manifest.schemaVersion);
    for (const backup::TableContent& table : manifest.tables)
        if (!known.contains(table.name))
            throw Refusal(QStringLiteral("The backup holds the table `%1`, which the program's schema at version %2 does not "
                                         "have; restore makes only the program's own tables. Nothing was restored.")
                              .arg(table.name)
                              .arg(manifest.schemaVersion));

    // The database, made when missing; its tables are left alone unless the user said to replace them.
    db::ServerSettings withoutDatabase = server;
    // Opening a connection on a database that does not exist fails, so the first connection names
    // none.
    withoutDatabase.database.clear();
    {
        const auto admin = db::Connection::openMariaDb(withoutDatabase);
        if (column(*admin, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE (SCHEMA_NAME = ?)"),
                   {server.database})
                .isEmpty())
            admin->executeDirect(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                                     .arg(admin->quoteName(server.database)));
    }
    const auto connection = db::Connection::openMariaDb(server);
    db::Connection& c = *connection;
    QStringList leftovers;
    QStringList existing;
    // Tables an earlier run put aside as "~replaced~" count as existing: they may be the last copy
    // of the old books, so dropping them takes --replace --yes too.
    for (const QString& table : tablesOfDatabase(c))
        (table.startsWith(Staged) ? leftovers : existing) << table;
    if (!existing.isEmpty() && !options.replace)
        throw Refusal(QStringLiteral("The database %1 already holds tables (%2): a backup is restored only into an empty "
                                     "database. To replace its books with the backup's, run restore with --replace, "
                                     "which says what it replaces. Nothing was changed.")
                          .arg(server.database, listed(existing)));
    if (!existing.isEmpty() && !options.yes) {
        QString books;
        // The count is taken only if the table is there; after a restore cut short there may be
        // just "~replaced~transactions", and the query would fail.
        if (existing.contains(QStringLiteral("transactions")))
            books = QStringLiteral(", which hold %1 journal entries,")
                        .arg(column(c, QStringLiteral("SELECT COUNT(*) FROM transactions")).value(0));
        throw Refusal(QStringLiteral("--replace would drop the %1 tables of the database %2 (%3)%4 and put the "
                                     "backup's in their place, taken %5 from %6. Stop the program on every desktop "
                                     "first, then run restore again with --replace --yes. Nothing was changed.")
                          .arg(existing.size())
                          .arg(server.database, listed(existing), books,
                               manifest.takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")), manifest.database));
    }
    // Left until after the refusals, which promise that nothing was changed. The leftovers must go
    // before staging, as their names are the ones the new tables take.
    if (!leftovers.isEmpty()) {
        dropTables(c, leftovers);
        say(QStringLiteral("Removed the tables an earlier restore cut short left behind: %1").arg(listed(leftovers)));
    }

    say(QStringLiteral("Restoring %1 (schema version %2, taken %3 from %4 on %5) into %6")
            .arg(QFileInfo(path).fileName())
            .arg(manifest.schemaVersion)
            .arg(manifest.takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")), manifest.database, manifest.server,
                 server.database));
    // Everything up to the one RENAME is done beside the database's own tables.
    const QList<std::pair<QString, QString>> into = [&] {
        // Takes the schema's tables, not the manifest's: a table the backup does not hold is
        // created and moved into place as well, without rows.
        QList<std::pair<QString, QString>> pairs;
        for (const QString& table : schemaTables(schema, manifest.schemaVersion))
            pairs << std::pair{Staged + table, table};
        return pairs;
    }();
    const Say& tell = options.tell ? options.tell : say;
    // Tells the handler below which message is true: before it is set the old tables still have
    // their names, afterwards they may not.
    bool putAside = false;
    try {
        // Replays the steps up to the backup's version, so the staged tables have the shape its
        // rows were saved in. Statements withPrefixedTable does not know, such as an INSERT, are
        // passed over; the rows come from the file.
        for (int version = 1; version <= manifest.schemaVersion; ++version)
            for (const QString& statement : schema.statements(version))
                if (SchemaScript::createdTrigger(statement).isEmpty())
                    if (const QString staged = withPrefixedTable(statement, Staged); !staged.isEmpty())
                        c.executeDirect(staged);
        for (const backup::TableContent& table : manifest.tables) {
            // Checked for all tables before the first row is loaded, so a misfit is refused by
            // name instead of failing in an INSERT. The test goes one way: a schema column the
            // backup lacks is let through and left to its default.
            const QStringList columns = column(c,
                                               QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS\n"
                                                              "WHERE (TABLE_SCHEMA = DATABASE()) AND (TABLE_NAME = ?)"),
                                               {Staged + table.name});
            for (const QString& name : table.columns)
                if (!columns.contains(name))
                    throw Refusal(QStringLiteral("The backup's table `%1` has a column `%2`, which the program's schema at "
                                                 "version %3 does not have. Nothing was restored.")
                                      .arg(table.name, name)
                                      .arg(manifest.schemaVersion));
        }

        Loaded loaded = loadRows(c, *reader, options.progress);
        // Compares what was read from the file; a difference here lies in the file, hence a
        // Refusal. The next comparison asks the server what it stored, and a difference there is a
        // failure of the restore itself.
        if (const QStringList wrong = backup::manifestDifferences(manifest, loaded.tables, loaded.tally.lines(),
                                                                  loaded.tally.numbering());
            !wrong.isEmpty())
            throw Refusal(QStringLiteral("%1 does not agree with its manifest:\n  %2\nNothing was restored.")
                              .arg(QFileInfo(path).fileName(), wrong.join(QStringLiteral("\n  "))));
        if (const QStringList wrong = serverDifferences(c, manifest); !wrong.isEmpty())
            throw std::runtime_error(QStringLiteral("the restored tables differ from what the backup promises:\n  %1")
                                         .arg(wrong.join(QStringLiteral("\n  ")))
                                         .toStdString());
        say(QStringLiteral("Loaded and checked %1 journal entries with %2 lines in %3 tables.")
                .arg(manifest.entries())
                .arg(manifest.lineCount())
                .arg(manifest.tables.size()));

        // The old books go aside first, in one step, so that from here a restore cut short leaves
        // the database empty rather than old tables beside new ones.
        if (!existing.isEmpty()) {
            QList<std::pair<QString, QString>> aside;
            QStringList before;
            for (const QString& table : std::as_const(existing)) {
                // Tables put aside by an earlier run hold the names this run needs: `transactions`
                // is about to become `~replaced~transactions`. They are dropped only now, when the
                // backup's rows have passed both comparisons.
                if (table.startsWith(Replaced))
                    before << table;
                else
                    aside << std::pair{table, Replaced + table};
            }
            dropTables(c, before);
            // Set before the rename, not after: if the connection breaks during it, nobody knows
            // whether the server carried it out, and the message below allows for both.
            putAside = true;
            // Empty when the database held nothing but "~replaced~" tables; renames must not be
            // called without pairs.
            if (!aside.isEmpty())
                c.executeDirect(renames(c, aside));
            // A renamed table keeps its triggers, and trigger names are unique within a database,
            // so the old ones must go before the new ones of the same name can be made.
            for (const QString& trigger :
                 column(c, QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE (TRIGGER_SCHEMA = DATABASE())")))
                c.executeDirect(QStringLiteral("DROP TRIGGER ") + c.quoteName(trigger));
        }
        // The triggers come after the rows: the totals in the file are the sums of its lines already.
        for (const QString& trigger : schemaTriggers(schema, manifest.schemaVersion))
            c.executeDirect(withPrefixedTable(trigger, Staged));
        // The final names are free by now, and the triggers just made on the staged tables move
        // along with them.
        c.executeDirect(renames(c, into));
    } catch (...) {
        // Once the old tables may have been moved, nothing is cleaned up here: the staged tables
        // stay, and the next run removes them as leftovers. Before that point the staged tables
        // are removed at once, and the message depends on whether that succeeded.
        if (putAside) {
            tell(QStringLiteral("The restore stopped before its books were in place: the database %1 holds no books; its "
                               "old tables, if the server had put them aside, are those named \"%2...\". Run the "
                               "restore again with --replace --yes.")
                    .arg(server.database, Replaced));
        } else if (removeStaged(c)) {
            tell(QStringLiteral("Nothing was restored: the database %1 is as it was.").arg(server.database));
        } else {
            tell(QStringLiteral("Nothing was restored: the database %1 holds none of the backup's books, only the "
                               "tables named \"%2...\" the restore had begun to fill, which the next restore removes.")
                    .arg(server.database, Staged));
        }
        // Passes on the original exception, a Refusal included; the lines above only add what
        // state the database is in.
        throw;
    }
    if (!existing.isEmpty()) {
        QStringList aside;
        // `existing` was read before the renames, so the names are built again with the prefix.
        // Those that already had it were dropped earlier.
        for (const QString& table : std::as_const(existing))
            if (!table.startsWith(Replaced))
                aside << Replaced + table;
        dropTables(c, aside);
        say(QStringLiteral("Replaced the tables %1.").arg(listed(existing)));
    }
    say(QStringLiteral("The books are in place in %1, at schema version %2.").arg(server.database).arg(manifest.schemaVersion));

    // A backup at version 3 restored with a schema at version 5 runs steps 4 and 5 here, on tables
    // that already carry their final names and triggers.
    if (manifest.schemaVersion < schema.latestVersion()) {
        try {
            upgradeDatabase(c, schema, say);
        } catch (...) {
            // The restore is not undone when a step fails: the old tables are gone by now, and the
            // upgrade can be run again by itself from the version reached.
            tell(QStringLiteral("The upgrade stopped: %1 holds the whole books at version %2 or a later step's; run "
                               "\"orvane-database upgrade\" to finish it.")
                    .arg(server.database)
                    .arg(manifest.schemaVersion));
            throw;
        }
    }
    say(QStringLiteral("Grants are not part of a backup: give the program's account its rights with \"orvane-database "
                       "grant\"."));
    return checkDatabase(c, schema);
}

} // namespace dbtool
