// Backup, verify and restore through orvane-database on the test server: a backup restores to
// the same books, one taken while sixteen users save restores to sound books equal to the source
// at the moment of the backup, an older one is upgraded, and every bad input is refused with its
// message and the target left as it was; a restore whose server goes away halfway leaves the
// target without books or with the whole books, never half of them. And the program's Backup
// command, for an administrator of every company only.

#include "Invariants.h"

#include "orvane/db/SchemaVersion.h"
#include "orvane/db/tool/Backup.h"
#include "orvane/db/tool/BackupFile.h"
#include "orvane/db/tool/Restore.h"
#include "orvane/db/tool/SchemaScript.h"
#include "orvane/main/Main.h"
#include "platform/data/NamedParameters.h"
#include "tests/orvane/MainWindowFixture.h"
#include "tests/orvane/SampleData.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <vector>

namespace {

// Runs the orvane-database tool as a separate process against databases on the test server and
// judges it by exit code, printed text and a comparison of database contents. initTestCase fills
// one source database and writes one sound backup of it, which many of the tests then share, so
// neither may be changed afterwards. A test makes its own target, missing or filled, lets the tool
// work on it and reads it back over a connection of its own. Other sources are built at an older
// schema version or under constant saving, and the last test drives the main window in this
// process instead.
SchemaScript schemaScript()
{
    return SchemaScript(QString::fromUtf8(readFile(QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/schema.sql"))));
}

// Gives the first column of the first row. A query without rows gives -1, which no COUNT(*) can
// return, so the two cases stay apart.
qint64 number(db::Connection& c, const QString& sql)
{
    const db::ResultSet result = c.execute(sql, {});
    return result.rows.isEmpty() ? -1 : result.rows[0][0].toLongLong();
}

// DATABASE() is the connection's own database, so the settings used to connect decide what is
// listed. The fixed order lets two lists be compared directly.
QStringList tablesOf(db::Connection& c)
{
    QStringList tables;
    for (const QStringList& row : storedRows(c, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                               "WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1")))
        tables << row[0];
    return tables;
}

// The columns of `table`, quoted and in order, for a SELECT.
QString columnsOf(db::Connection& c, const QString& table)
{
    // Names such as `company id` contain a blank, so each is quoted before it goes into the
    // SELECT. Following the ordinal position keeps the list the same from one call to the next.
    QStringList columns;
    for (const QStringList& row : storedRows(c, QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1' "
                                                               "ORDER BY ORDINAL_POSITION").arg(table)))
        columns << c.quoteName(row[0]);
    return columns.join(QStringLiteral(", "));
}

// Every row of every table and every trigger's name, as text to compare two databases by.
QMap<QString, QStringList> everything(db::Connection& c)
{
    // The rows are sorted as text after they are read, because a SELECT without ORDER BY promises
    // no order. Equal rows are kept, so a row stored twice shows as a difference, and so does a
    // table that only one side has, since the map's keys are compared too.
    QMap<QString, QStringList> all;
    for (const QString& table : tablesOf(c)) {
        QStringList rows;
        for (const QStringList& row : storedRows(c, QStringLiteral("SELECT * FROM ") + c.quoteName(table)))
            rows << row.join(QLatin1Char('|'));
        rows.sort();
        all[table] = rows;
    }
    // Triggers go in under a key of their own beside the tables. Only the name and the table are
    // compared, not the trigger's body; restoreGivesBackTheSameBooks saves one more entry to see
    // that the triggers work.
    QStringList triggers;
    for (const QStringList& row : storedRows(c, QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM "
                                                               "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()")))
        triggers << row.join(QLatin1Char('|'));
    triggers.sort();
    all[QStringLiteral("(triggers)")] = triggers;
    return all;
}

struct Run {
    // Stays -1 for a run that crashed, which no expected code in these tests matches.
    int code = -1;
    QString output;
};

// orvane-database as whoever looks after the server runs it, as the server's root.
Run tool(const QStringList& words, const db::ServerSettings& server = testsupport::serverSettings())
{
    // The connection options come first and the command's own words last. The port is given only
    // for a server on this machine, and the database only when the settings name one, so a command
    // such as verify can run without a target.
    QStringList args{QStringLiteral("--server"), server.server, QStringLiteral("--user"), server.userName};
    if (server.server.startsWith(QLatin1String("127.")) || server.server == QLatin1String("localhost"))
        args << QStringLiteral("--port") << QString::number(server.port);
    if (!server.database.isEmpty())
        args << QStringLiteral("--database") << server.database;
    QProcess process;
    // Errors and normal output arrive as one text, so a test can look for a message without
    // knowing which stream it was written to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(ORVANE_DATABASE_TOOL), args + words);
    // Ten minutes, because Qt would otherwise stop waiting after thirty seconds.
    process.waitForFinished(600000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

db::ServerSettings databaseNamed(const QString& name)
{
    return testsupport::serverSettings(name);
}

// A database that does not exist yet, for a restore to make.
db::ServerSettings noDatabase(const QString& name)
{
    // The connection uses the plain server settings, not those of the named database, which may be
    // missing. What is returned names a database that is now gone: connecting with it works only
    // after something has created it.
    auto root = testsupport::connect(testsupport::serverSettings());
    root->executeDirect(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    return databaseNamed(name);
}

bool databaseExists(const QString& name)
{
    // Asks the server's catalogue over a neutral connection, since connecting to the database
    // itself would fail if it were missing.
    auto root = testsupport::connect(testsupport::serverSettings());
    return !root->execute(QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"), {name})
                .rows.isEmpty();
}

QStringList programTablesIn(const QString& name)
{
    // A missing database counts as one without tables, so callers need not ask first. Tables that
    // a restore uses while it works are left out: an interrupted restore may leave them behind,
    // and they are not books.
    if (!databaseExists(name))
        return {};
    auto c = testsupport::connect(databaseNamed(name));
    QStringList tables;
    for (const QString& table : tablesOf(*c))
        if (!backup::isRestoreWorkTable(table))
            tables << table;
    return tables;
}

// Books with what a backup must carry over exactly: text with tabs, line breaks, backslashes,
// quotes and characters beyond the basic plane, NULLs, two companies with entries in several
// months, and the totals the triggers keep.
struct Books {
    // The ids the server gave the two users and the two companies. The program's test logs in with
    // the user ids.
    int admin = 0, clerk = 0, alpha = 0, beta = 0;
};
// Two companies with 30 entries of two lines each make 60 entries and 120 lines. The tests of
// verify and of the program's Backup command expect exactly these counts, and the highest number
// 30 per company, so a change here must be carried over to them.
Books fillBooks(db::Connection& c)
{
    Books b;
    b.admin = sample::addUser(c, "admin", "admin@example.com", "Secret#1");
    b.clerk = sample::addUser(c, "clerk\tone", "clerk@example.com", "Secret#1");
    b.alpha = sample::addCompany(c, "Alpha \"Ltd\" \\ 'n' 😀");
    b.beta = sample::addCompany(c, "Beta\nLtd");
    sample::grantAdmin(c, b.alpha, b.admin);
    sample::grantAdmin(c, b.beta, b.admin);
    // The clerk gets access to one company but administers none, which backupFromTheProgram relies
    // on to find the command hidden.
    sample::grantAccess(c, b.alpha, b.clerk, {});
    int entry = 0;
    for (int company : {b.alpha, b.beta}) {
        const int centre = sample::addCostCentre(c, company, 100, "Head\\Office");
        const int land = sample::addAccount(c, centre, 11111, "Land\ttab");
        const int bank = sample::addAccount(c, centre, 12110, "Bank");
        sample::addYear(c, company, "FY 2025", QDate(2025, 1, 1));
        for (int n = 1; n <= 30; ++n) {
            // The cents are padded to two digits: n = 7 gives 7 * 37 = 259 and "07", so "259.07".
            // The bank line takes the same amount with a minus sign, so that every entry adds up
            // to zero.
            const QString amount = QStringLiteral("%1.%2").arg(n * 37).arg(n % 100, 2, 10, QLatin1Char('0'));
            // The month runs from 1 to 12 and the day from 1 to 28, so the date exists in every
            // month: n = 30 gives month 1 + 6 and day 1 + 2, the 3rd of July.
            sample::addEntry(c, company, n, QDate(2025, 1 + n % 12, 1 + n % 28),
                             {{land, amount, QStringLiteral("line\\%1\r\n'x'").arg(n)}, {bank, QLatin1Char('-') + amount}},
                             QStringLiteral("Entry %1 of %2").arg(++entry).arg(company));
        }
    }
    // Adds what the books themselves lack: a NULL key, a NULL value and a value with a zero byte
    // in its middle, which SQL writes as \0.
    c.executeDirect(QStringLiteral("INSERT INTO wp_usermeta (user_id, meta_key, meta_value) VALUES (1, NULL, 'a\\0b'), (1, 'k', NULL)"));
    return b;
}

// The expected messages are built from this text, so they follow when the schema version is
// raised.
const QString Latest = QString::number(CurrentSchemaVersion);

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_good;                // a sound backup of m_source
    // Filled once by initTestCase and only read after that. Later tests compare restored databases
    // with it, so a test that wrote to it would make them fail.
    db::ServerSettings m_source;

    // The folder is deleted together with the test object, so files made under it need no clearing
    // up.
    QString path(const QString& name) const { return m_folder.filePath(name); }

private slots:
    // Qt Test calls this before the first test and runs none of them if it fails. The tool's own
    // output is given as the failure text, as an exit code alone would not tell what went wrong.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_folder.isValid());
        m_source = testsupport::freshDatabase(QStringLiteral("tst_backup_source"));
        auto c = testsupport::connect(m_source);
        fillBooks(*c);
        m_good = path(QStringLiteral("good.backup.gz"));
        const Run run = tool({QStringLiteral("--quiet"), QStringLiteral("backup"), m_good}, m_source);
        QVERIFY2(run.code == 0, qPrintable(run.output));
    }

    // ---- the file alone ----------------------------------------------------------------------

    void rowsKeepEveryValue_data()
    {
        QTest::addColumn<QList<QByteArray>>("values");   // an empty array with "null" set stands for NULL
        QTest::addColumn<QList<bool>>("nulls");
        QTest::newRow("plain") << QList<QByteArray>{"1", "Alpha", "12.50"} << QList<bool>{false, false, false};
        // The length is given because a QByteArray made from a plain literal ends at the first
        // zero byte and would hold only "g".
        QTest::newRow("escapes") << QList<QByteArray>{"a\tb", "c\nd", "e\\f", QByteArray("g\0h", 3), "\r"}
                                 << QList<bool>{false, false, false, false, false};
        // Three values that must not be mixed up: a real NULL, an empty text, and the two
        // characters backslash and N as ordinary text.
        QTest::newRow("null and empty") << QList<QByteArray>{"", "", "\\N"} << QList<bool>{true, false, false};
        QTest::newRow("one empty value") << QList<QByteArray>{""} << QList<bool>{false};
        QTest::newRow("utf-8") << QList<QByteArray>{"😀 é", "\\=table"} << QList<bool>{false, false};
    }
    void rowsKeepEveryValue()
    {
        QFETCH(QList<QByteArray>, values);
        QFETCH(QList<bool>, nulls);
        // A row is handed over as two parallel arrays, with a null pointer for NULL. The lengths
        // are needed because a value may contain zero bytes, so its end cannot be found by looking
        // for one.
        std::vector<const char*> pointers;
        std::vector<unsigned long> lengths;
        for (qsizetype i = 0; i < values.size(); ++i) {
            pointers.push_back(nulls[i] ? nullptr : values[i].constData());
            lengths.push_back((unsigned long)(values[i].size()));
        }
        QByteArray line;
        backup::appendRow(line, {pointers.data(), lengths.data(), int(values.size())});
        QVERIFY(line.endsWith('\n'));
        // The only line break is the one that ends the row. Breaks inside values must have been
        // escaped, or one row would be read back as several.
        QCOMPARE(line.count('\n'), qsizetype(1));
        // Lines that begin with these two characters mark the sections of the file, such as the
        // start of a table, so a row must not look like one.
        QVERIFY(!line.startsWith("\\="));
        backup::SplitRow split;
        QVERIFY(backup::splitRow(QByteArrayView(line).chopped(1), split));
        QCOMPARE(qsizetype(split.values.size()), values.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            // NULL is checked by the pointer before the bytes are compared, as comparing bytes
            // alone could not tell NULL from an empty value.
            QCOMPARE(split.values[size_t(i)] == nullptr, nulls[i]);
            if (!nulls[i])
                QCOMPARE(QByteArray(split.values[size_t(i)], qsizetype(split.lengths[size_t(i)])), values[i]);
        }
    }

    void malformedRowsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("backslash at the end") << QByteArray("a\\");
        QTest::newRow("unknown escape") << QByteArray("a\\x");
        // The mark for NULL counts only as a whole value; after other characters it is an error
        // and not a piece of text.
        QTest::newRow("NULL inside a value") << QByteArray("a\\N");
    }
    void malformedRowsAreRefused()
    {
        QFETCH(QByteArray, line);
        backup::SplitRow split;
        QVERIFY(!backup::splitRow(line, split));
    }

    void structureGoesToTheRestoreTables_data()
    {
        // The prefix goes on the table's name only, and the result is put in back-quotes even
        // where the statement had none. Comments, line breaks and the names of indexes and
        // triggers stay as they were.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("staged");
        QTest::newRow("create table") << "-- a comment\nCREATE TABLE companies (\n  id INT\n)"
                                      << "-- a comment\nCREATE TABLE `~restore~companies` (\n  id INT\n)";
        QTest::newRow("if not exists, quoted")
            << "CREATE TABLE IF NOT EXISTS `account month totals` (x INT)"
            << "CREATE TABLE IF NOT EXISTS `~restore~account month totals` (x INT)";
        QTest::newRow("alter table") << "ALTER TABLE `transaction details`\n  ADD INDEX ix (a)"
                                     << "ALTER TABLE `~restore~transaction details`\n  ADD INDEX ix (a)";
        QTest::newRow("create index") << "CREATE UNIQUE INDEX ix ON transactions (a)"
                                      << "CREATE UNIQUE INDEX ix ON `~restore~transactions` (a)";
        // The trigger's own statements name the tables as they will be once moved into place.
        QTest::newRow("trigger")
            << "CREATE TRIGGER `t x` AFTER INSERT ON `transaction details` FOR EACH ROW\n  INSERT INTO transactions VALUES (1)"
            << "CREATE TRIGGER `t x` AFTER INSERT ON `~restore~transaction details` FOR EACH ROW\n  INSERT INTO transactions VALUES (1)";
        // An empty result says that the statement defines no structure. QString compares a null
        // and an empty text as equal, so either would pass.
        QTest::newRow("rows are no structure") << "INSERT INTO `schema version` (version) VALUES (5)" << QString();
        QTest::newRow("nor is an update") << "UPDATE transactions SET posted = 'No'" << QString();
    }
    void structureGoesToTheRestoreTables()
    {
        QFETCH(QString, statement);
        QFETCH(QString, staged);
        QCOMPARE(dbtool::withPrefixedTable(statement, QStringLiteral("~restore~")), staged);
    }

    // The manifest as the whole file counts it; verify says so in one line.
    void verifyReadsTheWholeFile()
    {
        const Run run = tool({QStringLiteral("--quiet"), QStringLiteral("verify"), m_good});
        QCOMPARE(run.code, 0);
        // The number of tables is read from the source, so adding a table to the schema does not
        // break this test. The entries and lines are those of fillBooks.
        QCOMPARE(run.output.trimmed(), QStringLiteral("backup ok: %1 tables, 60 entries, 120 lines, schema version %2")
                                           .arg(tablesOf(*testsupport::connect(m_source)).size())
                                           .arg(Latest));
        const backup::Manifest manifest = backup::verifyBackup(m_good);
        // One numbering for each company. fillBooks numbers the entries of both from 1 to 30, so
        // both have the same highest number.
        QCOMPARE(manifest.numbering.size(), qsizetype(2));
        for (const backup::Numbering& n : manifest.numbering)
            QCOMPARE(n.highest, qint64(30));
        QCOMPARE(manifest.database, m_source.database);
        // Both times are in UTC and may differ by up to ten minutes either way, which leaves room
        // for a slow run since initTestCase wrote the file.
        QVERIFY(qAbs(manifest.takenAt.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        // `zcat` shows the content, the manifest and the closing record.
        QProcess zcat;
        // An outside program unpacks the file, which shows that it is ordinary gzip and can be
        // read without this tool.
        zcat.start(QStringLiteral("zcat"), {m_good});
        QVERIFY(zcat.waitForFinished(60000));
        const QByteArray shown = zcat.readAllStandardOutput();
        QVERIFY(shown.startsWith("Orvane Accounting backup\tformat 1\n\\=table\ttransactions\n"));
        QVERIFY(shown.contains("\"schemaVersion\":" + Latest.toUtf8()));
        QVERIFY(shown.endsWith('\n') && shown.contains("orvane-backup-end\t1\t"));
    }

    // ---- restore -----------------------------------------------------------------------------

    // The restored database holds every row and trigger the source held, check finds it sound,
    // and its triggers go on keeping the totals (neither missing nor counted twice).
    void restoreGivesBackTheSameBooks()
    {
        const db::ServerSettings target = noDatabase(QStringLiteral("tst_backup_restored"));
        const Run run = tool({QStringLiteral("--quiet"), QStringLiteral("restore"), m_good}, target);
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY(run.output.contains(QStringLiteral("every rule checked holds")));
        auto source = testsupport::connect(m_source);
        auto restored = testsupport::connect(target);
        // Compared before anything is added below, as the extra entry makes the two databases
        // differ.
        QCOMPARE(everything(*restored), everything(*source));
        QCOMPARE(invariantViolations(*restored), QStringList());

        // fillBooks adds the land account first and the bank account right after it, so the lowest
        // id and the next one are the first company's two accounts. The new entry takes number 31,
        // the first free one after 30, and its amounts of 5.00 and -5.00 cancel out.
        const int account = int(number(*restored, QStringLiteral("SELECT MIN(id) FROM accounts")));
        sample::addEntry(*restored, 1, 31, QDate(2025, 3, 3), {{account, "5.00"}, {account + 1, "-5.00"}});
        QCOMPARE(invariantViolations(*restored), QStringList());
        const Run check = tool({QStringLiteral("check")}, target);
        QVERIFY2(check.code == 0, qPrintable(check.output));
    }

    // Restored over books with --replace --yes: the database holds the backup's books alone.
    void replaceTakesThePlaceOfTheBooks()
    {
        const db::ServerSettings target = testsupport::freshDatabase(QStringLiteral("tst_backup_replaced"));
        {
            // The inner block closes this connection before the tool replaces the tables.
            auto c = testsupport::connect(target);
            sample::addCompany(*c, "Old books");
        }
        const Run run = tool({QStringLiteral("--quiet"), QStringLiteral("--replace"), QStringLiteral("--yes"),
                              QStringLiteral("restore"), m_good},
                             target);
        QVERIFY2(run.code == 0, qPrintable(run.output));
        auto source = testsupport::connect(m_source);
        auto restored = testsupport::connect(target);
        // The source has no company called "Old books", so a row left over from before would show
        // here.
        QCOMPARE(everything(*restored), everything(*source));
    }

    // Each bad input is refused with its message, and the target is as it was.
    void badInputChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("verifyCode");   // -1: verify is not asked
        QTest::newRow("truncated") << "truncated" << QStringList() << 4 << "is cut short or damaged at its end" << 1;
        QTest::newRow("one byte changed") << "changed" << QStringList() << 4
                                          << "was changed or damaged after it was written" << 1;
        QTest::newRow("last byte changed") << "last byte" << QStringList() << 4
                                           << "is cut short or damaged at its end" << 1;
        QTest::newRow("foreign file") << "foreign" << QStringList() << 4 << "is not a backup of Orvane Accounting" << 1;
        QTest::newRow("foreign gzip file") << "foreign gzip" << QStringList() << 4
                                           << "is not a backup of Orvane Accounting" << 1;
        QTest::newRow("empty file") << "empty" << QStringList() << 4 << "is not a backup of Orvane Accounting" << 1;
        // The file itself is sound, so verify accepts it with 0; only restore refuses, because it
        // would have to store books of a version it does not know.
        QTest::newRow("newer schema") << "newer" << QStringList() << 4
                                      << "newer than version " + Latest + ", the latest this tool knows" << 0;
        QTest::newRow("target holds books") << "books" << QStringList() << 4
                                            << "already holds tables" << -1;
        QTest::newRow("--replace without --yes") << "books" << QStringList{"--replace"} << 4
                                                 << "--replace would drop the" << -1;
        // Without --replace the other option changes nothing: the message is the same as with no
        // option at all.
        QTest::newRow("--yes without --replace") << "books" << QStringList{"--yes"} << 4
                                                 << "already holds tables" << -1;
    }
    // The kind decides what is prepared: a bad file for a target that does not exist, or the good
    // file for a target that already holds books. After that all kinds take the same path:
    // restore, compare the target, then verify where a code is given.
    void badInputChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(int, verifyCode);
        const QByteArray good = readFile(m_good);
        QString file = path(QStringLiteral("bad.backup.gz"));
        const QString targetName = QStringLiteral("tst_backup_bad");
        db::ServerSettings target = noDatabase(targetName);
        if (kind == QLatin1String("truncated")) {
            writeFile(file, good.left(good.size() / 2));
        } else if (kind == QLatin1String("changed")) {
            QByteArray bytes = good;
            // Flips the lowest bit of the byte in the middle and keeps the length, so the file is
            // complete but its content is no longer what was written.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
            writeFile(file, bytes);
        } else if (kind == QLatin1String("last byte")) {
            QByteArray bytes = good;
            // A gzip file ends with the length of the unpacked data. Changing its last byte leaves
            // the packed content intact but makes that length wrong, and the tool reports it like
            // a file cut short.
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x40);
            writeFile(file, bytes);
        } else if (kind == QLatin1String("foreign")) {
            writeFile(file, "-- MariaDB dump\nCREATE TABLE x (id INT);\n");
        } else if (kind == QLatin1String("foreign gzip")) {
            QProcess gzip;
            // The packing is valid here, so the refusal has to come from the content and not from
            // a failure to unpack.
            gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/schema.sql")});
            QVERIFY(gzip.waitForFinished(60000));
            writeFile(file, gzip.readAllStandardOutput());
        } else if (kind == QLatin1String("empty")) {
            writeFile(file, QByteArray());
        } else if (kind == QLatin1String("newer")) {
            // Only the recorded version is raised by one; the tables are the current ones. The
            // tool still has to back up such a database, as the file is made with it.
            const db::ServerSettings newer = testsupport::freshDatabase(QStringLiteral("tst_backup_newer"));
            testsupport::connect(newer)->executeDirect(
                QStringLiteral("UPDATE `schema version` SET version = %1").arg(CurrentSchemaVersion + 1));
            const Run made = tool({QStringLiteral("--quiet"), QStringLiteral("backup"), file}, newer);
            QVERIFY2(made.code == 0, qPrintable(made.output));
        } else {
            file = m_good;
            target = testsupport::freshDatabase(targetName);
            auto c = testsupport::connect(target);
            fillBooks(*c);
            // fillBooks gives the target the same kind of books as the backup holds. This extra
            // company sets them apart, so a restore that replaced them after all would be noticed.
            sample::addCompany(*c, "Only in the target");
        }
        const bool hadBooks = kind == QLatin1String("books");
        QMap<QString, QStringList> before;
        if (hadBooks)
            before = everything(*testsupport::connect(target));

        const Run run = tool(QStringList{QStringLiteral("--quiet")} + options + QStringList{QStringLiteral("restore"), file},
                             target);
        QVERIFY2(run.code == code, qPrintable(run.output));
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
        if (hadBooks) {
            QCOMPARE(everything(*testsupport::connect(target)), before);
        } else {
            // The target did not exist before. The tool may leave it missing or leave an empty
            // database, but no table may remain in it, not even one of the restore's own.
            QCOMPARE(programTablesIn(targetName), QStringList());
            if (databaseExists(targetName))
                QCOMPARE(tablesOf(*testsupport::connect(target)), QStringList());
        }
        if (verifyCode >= 0) {
            const Run verify = tool({QStringLiteral("--quiet"), QStringLiteral("verify"), file});
            QCOMPARE(verify.code, verifyCode);
            // A bad file must give the same message from both commands. Where verify succeeds, as
            // for the newer schema, there is no message to look for.
            if (verifyCode != 0)
                QVERIFY2(verify.output.contains(message), qPrintable(verify.output));
        }
    }

    // The server goes away halfway (the connection cut and no new one let through, as when the
    // server stops): before the books were moved into place the target holds none of them, and
    // the next restore finishes; during the upgrade that follows, the target holds the whole
    // books at the backup's version, and upgrade finishes it.
    void serverGoneHalfway_data()
    {
        QTest::addColumn<bool>("older");
        QTest::addColumn<QByteArray>("cutAt");
        // The statement at which the connection is cut picks the stage. A table with the restore
        // prefix is filled before the books are moved into place; the month totals are filled by
        // the upgrade, which only an older backup needs.
        QTest::newRow("while the rows load") << false << QByteArray("INSERT INTO `~restore~transaction details`");
        QTest::newRow("while the books are upgraded") << true << QByteArray("INSERT INTO `account month totals`");
    }
    void serverGoneHalfway()
    {
        QFETCH(bool, older);
        QFETCH(QByteArray, cutAt);
        QString file = m_good;
        db::ServerSettings source = m_source;
        if (older) {
            source = olderDatabase(1, QStringLiteral("tst_backup_cut_source"));
            file = path(QStringLiteral("older.backup.gz"));
            const Run made = tool({QStringLiteral("--quiet"), QStringLiteral("backup"), file}, source);
            QVERIFY2(made.code == 0, qPrintable(made.output));
        }
        const QString targetName = QStringLiteral("tst_backup_cut");
        const db::ServerSettings target = noDatabase(targetName);
        // Only the tool goes through the proxy. The test connects to the server directly, so it
        // can still look at the target after the cut.
        testsupport::CuttingProxy proxy;
        proxy.cutAt(testsupport::CuttingProxy::Cut::AfterReply, testsupport::CuttingProxy::ComQuery, cutAt);
        // Without this the tool could connect again and finish or tidy up, and the state a
        // vanished server leaves behind would not be tested.
        proxy.refuseConnectionsAfterCut(true);
        const Run cut = tool({QStringLiteral("--quiet"), QStringLiteral("restore"), file}, proxy.through(target));
        // Shows that the chosen statement was really reached. If its wording changed, nothing
        // would be cut and the checks below would judge an ordinary restore.
        QCOMPARE(proxy.connectionsCut(), 1);
        // A lost server gives 3, while the inputs refused in badInputChangesNothing give 4.
        QVERIFY2(cut.code == 3, qPrintable(cut.output));
        auto c = testsupport::connect(target);
        if (!older) {
            QVERIFY2(cut.output.contains(QStringLiteral("holds none of the backup's books")), qPrintable(cut.output));
            QCOMPARE(programTablesIn(targetName), QStringList());
            QVERIFY(!tablesOf(*c).isEmpty());   // the restore's own tables, left for the next one to remove
        } else {
            QVERIFY2(cut.output.contains(QStringLiteral("holds the whole books at version 1")), qPrintable(cut.output));
            QCOMPARE(ReadSchemaVersion(*c), 1);
            auto from = testsupport::connect(source);
            for (const QString& table : QStringList{"transactions", "transaction details", "companies", "accounts"})
                QCOMPARE(storedRows(*c, QStringLiteral("SELECT * FROM `%1` ORDER BY id").arg(table)),
                         storedRows(*from, QStringLiteral("SELECT * FROM `%1` ORDER BY id").arg(table)));
        }

        // The way on depends on what the cut left. Whole books at version 1 only need the upgrade;
        // without books the same restore is run again, and it has to cope with the work tables
        // still lying there.
        const Run again = older ? tool({QStringLiteral("upgrade")}, target)
                                : tool({QStringLiteral("restore"), QStringLiteral("--quiet"), file}, target);
        QVERIFY2(again.code == 0, qPrintable(again.output));
        QCOMPARE(ReadSchemaVersion(*c), CurrentSchemaVersion);
        // One list leaves out the restore's work tables and the other does not, so they are equal
        // only when none of those tables is left.
        QCOMPARE(programTablesIn(targetName), tablesOf(*c));
        QCOMPARE(invariantViolations(*c), QStringList());
        const Run check = tool({QStringLiteral("check")}, target);
        QVERIFY2(check.code == 0, qPrintable(check.output));
    }

    // A backup of a database at an older schema version is restored at that version and
    // upgraded to the current one, with the same books.
    void olderBackupIsUpgraded_data()
    {
        QTest::addColumn<int>("version");
        // Makes a row for each version below the current one, so a new schema version brings its
        // own row without a change here.
        for (int version = 1; version < CurrentSchemaVersion; ++version)
            QTest::addRow("version %d", version) << version;
    }
    void olderBackupIsUpgraded()
    {
        QFETCH(int, version);
        const db::ServerSettings source = olderDatabase(version, QStringLiteral("tst_backup_older_source"));
        const QString file = path(QStringLiteral("older.backup.gz"));
        const Run made = tool({QStringLiteral("--quiet"), QStringLiteral("backup"), file}, source);
        QVERIFY2(made.code == 0, qPrintable(made.output));
        // The backup must record the version its books have and not the latest one, since restore
        // decides by it where the upgrade starts.
        QCOMPARE(backup::verifyBackup(file).schemaVersion, version);
        const db::ServerSettings target = noDatabase(QStringLiteral("tst_backup_older"));
        const Run run = tool({QStringLiteral("restore"), file}, target);
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("Upgrading to version %1").arg(CurrentSchemaVersion)), qPrintable(run.output));
        auto from = testsupport::connect(source);
        auto c = testsupport::connect(target);
        QCOMPARE(ReadSchemaVersion(*c), CurrentSchemaVersion);
        // Every column the older books had holds the same values; the upgrade's new ones come after.
        for (const QString& table : QStringList{"wp_users", "companies", "access", "cost centres", "accounts", "objects",
                                     "financial years", "financial periods", "transactions", "transaction details"}) {
            // The column list is taken from the older database and used for both sides. SELECT *
            // would also return the columns added by the upgrade, and the rows could not be equal.
            const QString columns = columnsOf(*from, table);
            QCOMPARE(storedRows(*c, QStringLiteral("SELECT %1 FROM `%2` ORDER BY id").arg(columns, table)),
                     storedRows(*from, QStringLiteral("SELECT %1 FROM `%2` ORDER BY id").arg(columns, table)));
        }
        QCOMPARE(invariantViolations(*c), QStringList());
    }

    // Sixteen users save journal entries in four companies while the backup is taken. The backup
    // holds each company's entries numbered 1 to the highest it saw, without a gap; restored,
    // the books hold every invariant, and every account's balance by month equals the source's
    // over the entries up to those numbers (the source went on saving after the backup).
    void backupWhileSixteenSave()
    {
        const db::ServerSettings source = testsupport::freshDatabase(QStringLiteral("tst_backup_busy"));
        auto c = testsupport::connect(source);
        const int user = sample::addUser(*c, "saver", "saver@example.com", "Secret#1");
        QList<int> companies;
        QList<std::pair<int, int>> accounts;
        for (int k = 1; k <= 4; ++k) {
            const int company = sample::addCompany(*c, QStringLiteral("Company %1").arg(k));
            sample::grantAdmin(*c, company, user);
            const int centre = sample::addCostCentre(*c, company, 100, "Head Office");
            companies << company;
            accounts << std::pair{sample::addAccount(*c, centre, 11111, "Land"), sample::addAccount(*c, centre, 12110, "Bank")};
        }
        // The savers learn this path from their environment and end once the file exists. It is
        // removed first, so that one left behind cannot stop them at the start.
        const QString stop = path(QStringLiteral("stop-saving"));
        QFile::remove(stop);
        std::vector<std::unique_ptr<QProcess>> savers;
        for (int s = 0; s < 16; ++s) {
            auto saver = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("STOP_FILE"), stop);
            saver->setProcessEnvironment(environment);
            saver->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Spreads the sixteen savers over the four companies: savers 0, 4, 8 and 12 share the
            // first one, so four processes at a time compete for the same company's next entry
            // number.
            const int k = s % 4;
            saver->start(QStringLiteral(JOURNAL_SAVE_DRIVER),
                         {source.database, QString::number(companies[k]), QString::number(user),
                          QString::number(accounts[k].first), QStringLiteral("100000"), QStringLiteral("saver%1").arg(s),
                          QString::number(accounts[k].second)});
            savers.push_back(std::move(saver));
        }
        const auto saved = [&] { return number(*c, QStringLiteral("SELECT COUNT(*) FROM transactions")); };
        // Waits until 160 entries are saved, ten per saver on average, so that the backup starts
        // while saving is well under way. The wait ends after 1200 rounds of 50 ms, at least a
        // minute, even if the count is not reached.
        for (int i = 0; i < 1200 && saved() < 160; ++i)
            QThread::msleep(50);
        const qint64 before = saved();
        const QString file = path(QStringLiteral("busy.backup.gz"));
        const Run made = tool({QStringLiteral("--quiet"), QStringLiteral("backup"), file}, source);
        const qint64 after = saved();
        // Lets the source move on by another 160 entries after the backup, so that books restored
        // as of its end would differ from books as of the backup.
        for (int i = 0; i < 1200 && saved() < after + 160; ++i)
            QThread::msleep(50);
        writeFile(stop, "stop");
        for (const auto& saver : savers) {
            QVERIFY(saver->waitForFinished(120000));
            QCOMPARE(saver->exitCode(), 0);
        }
        // Checked only now, although the backup ended long ago: a failing check leaves the
        // function at once, and the savers should have been stopped by then.
        QVERIFY2(made.code == 0, qPrintable(made.output));
        const qint64 total = saved();
        qInfo("entries saved: %lld before the backup began, %lld when it ended, %lld in all", before, after, total);
        QVERIFY2(total > after, "the savers saved nothing after the backup, so it proves nothing");

        const backup::Manifest manifest = backup::verifyBackup(file);
        QCOMPARE(manifest.numbering.size(), qsizetype(4));
        // A company's first entry follows its last cost centre's number (here 100).
        QStringList snapshot;   // per company: the entries up to the backup's highest number
        // Turns the numberings into a condition that picks the same entries out of the source. A
        // highest number of 140 means 40 entries, 101 to 140, and selects the company's entries
        // with numbers up to 140.
        for (const backup::Numbering& n : manifest.numbering) {
            QCOMPARE(n.count, n.highest - 100);   // numbered from 101 without a gap
            snapshot << QStringLiteral("(t.`company id` = %1 AND t.`transaction number` <= %2)").arg(n.company).arg(n.highest);
        }
        // Whatever was saved before the backup began must be in it, and it cannot hold more than
        // was saved in all.
        QVERIFY(manifest.entries() >= before && manifest.entries() <= total);

        const db::ServerSettings target = noDatabase(QStringLiteral("tst_backup_busy_restored"));
        const Run run = tool({QStringLiteral("--quiet"), QStringLiteral("restore"), file}, target);
        QVERIFY2(run.code == 0, qPrintable(run.output));
        auto restored = testsupport::connect(target);
        QCOMPARE(invariantViolations(*restored), QStringList());
        QCOMPARE(number(*restored, QStringLiteral("SELECT COUNT(*) FROM transactions")), manifest.entries());
        // Only the %1 is replaced: QString::arg looks for a percent sign followed by a digit, so
        // the %Y and %m of the date format reach the server unchanged. The count beside each sum
        // reveals lines that are missing but cancel each other out.
        const QString balances = QStringLiteral(
            "SELECT t.`company id`, d.`account id`, DATE_FORMAT(t.`transaction date`, '%Y-%m'), SUM(d.amount), COUNT(*)\n"
            "FROM `transaction details` d JOIN transactions t ON t.id = d.`transaction id`\n"
            "WHERE %1\nGROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
        const auto atSnapshot = storedRows(*c, balances.arg(snapshot.join(QStringLiteral(" OR "))));
        // Two empty results would be equal as well, so the comparison below means something only
        // if there are rows.
        QVERIFY(!atSnapshot.isEmpty());
        // The condition 1 is true for every row: the restored books are taken whole, the source
        // only up to the backup's numbers.
        QCOMPARE(storedRows(*restored, balances.arg(QStringLiteral("1"))), atSnapshot);
        // The trial balance reads the month totals: they agree with the source's lines up to then.
        QCOMPARE(storedRows(*restored, QStringLiteral("SELECT `company id`, `account id`, DATE_FORMAT(month, '%Y-%m'), amount "
                                                      "FROM `account month totals` WHERE amount <> 0 ORDER BY 1, 2, 3")),
                 [&] {
                     QList<QStringList> sums;
                     // Brings the rows into the shape of the month totals. The last column, the
                     // count, is dropped, and a sum of 0.00 is left out because the query on the
                     // totals leaves out zeros too: 1, 5, 2025-03, 0.00, 4 loses its 4 and is then
                     // skipped.
                     for (QStringList row : atSnapshot) {
                         row.removeLast();
                         if (row.last() != QLatin1String("0.00"))
                             sums << row;
                     }
                     return sums;
                 }());
    }

    // ---- the program's Backup command ----------------------------------------------------------

    // Only an administrator of every company sees it; it saves the same file the tool writes.
    void backupFromTheProgram()
    {
        MainWindowFixture fx;
        const Books books = fillBooks(*fx.db);
        TfrmMain& w = fx.openWindow();
        // Nobody has logged in yet, so the command has to be hidden from the start and not only
        // after a login that lacks the right.
        QVERIFY(!w.acBackup->isVisible());
        fx.loginAs(books.clerk);
        QVERIFY(!w.acBackup->isVisible());
        fx.loginAs(books.admin);
        QVERIFY(w.acBackup->isVisible());
        const QString saved = path(QStringLiteral("from the program.backup.gz"));
        QString offered;
        // The answers to the file dialog and to the closing message are set up before the command
        // is triggered, because both appear while trigger() is still running. A dialog of another
        // kind is rejected, and the name offered then stays empty and fails the checks below.
        fx.dialogs.expect([&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            // The proposed name is read first, as selectFile replaces it with the path of this
            // test.
            offered = files->selectedFiles().value(0);
            files->selectFile(saved);
            dialog.accept();   // QFileDialog's own accept, which takes the chosen file
            return int(QDialog::Accepted);
        });
        fx.messages.expect(QStringLiteral("The backup is saved in %1: 60 journal entries with 120 lines, schema version %2.")
                               .arg(QDir::toNativeSeparators(saved), Latest));
        w.acBackup->trigger();
        QVERIFY(fx.dialogs.allConsumed());
        QVERIFY(fx.messages.allConsumed());
        QVERIFY2(QFileInfo(offered).fileName().startsWith(fx.server.database + QStringLiteral(" 20")), qPrintable(offered));
        QVERIFY(offered.endsWith(QStringLiteral(".backup.gz")));
        // The same check that is used on the tool's files reads this one, with the counts
        // fillBooks gives.
        const backup::Manifest manifest = backup::verifyBackup(saved);
        QCOMPARE(manifest.entries(), qint64(60));
        QCOMPARE(manifest.database, fx.server.database);

        // A company the user does not administer takes the command away at the next login.
        const int other = sample::addCompany(*fx.db, "Somebody else's");
        // The clerk administers the new company and the administrator does not, so the
        // administrator no longer covers every company. The right is looked at when logging in,
        // hence the second login.
        sample::grantAdmin(*fx.db, other, books.clerk);
        fx.loginAs(books.admin);
        QVERIFY(!w.acBackup->isVisible());
    }

private:
    // A database as the given schema version left it, with books: the parts of schema.sql up to
    // that version, the chart, and journal entries whose totals (from version 2 on) the
    // triggers keep.
    db::ServerSettings olderDatabase(int version, const QString& name)
    {
        // Dropping and creating go over a connection that does not name the database, since it may
        // not exist yet.
        auto root = testsupport::connect(testsupport::serverSettings());
        root->executeDirect(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        root->executeDirect(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name));
        const db::ServerSettings settings = databaseNamed(name);
        auto c = testsupport::connect(settings);
        const SchemaScript schema = schemaScript();
        // Each part builds on the ones before it, so they run in ascending order and stop at the
        // version asked for.
        for (int v = 1; v <= version; ++v)
            for (const QString& statement : schema.statements(v))
                c->executeDirect(statement);
        // The version is recorded by hand from version 2 on. At version 1 no row is written, and a
        // backup of such a database must still report version 1, as olderBackupIsUpgraded checks.
        if (version >= 2)
            c->executeDirect(QStringLiteral("INSERT INTO `schema version` (version) VALUES (%1)").arg(version));
        db::runScript(*c, QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/objects.sql"));
        // The entries come last because triggers act only on rows inserted after they exist;
        // entries added earlier would be missing from the totals.
        fillBooks(*c);
        return settings;
    }
};

// Creates the application object that the main window needs, unlike the text-only tests, which do
// without one.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
