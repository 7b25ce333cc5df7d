// The program's own database account, granted by orvane-database as scripts/run and whoever
// looks after a shared server grant it: the program does its work through its windows, and the
// month totals, the chart and the schema version cannot be written past it.

#include "RegisterDriver.h"

#include "orvane/main/Main.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/orvane/MainWindowFixture.h"
#include "tests/orvane/SampleData.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A missing right gives this code; a wrong statement or a refusal raised inside the database gives
// another. Comparing with it exactly keeps a mistyped table name from passing as a refusal.
const int TableCommandDenied = 1142;

// Takes the first column of the first row and ignores any further rows. The statement must return
// a row, as SELECT COUNT(*) does even on an empty table; nothing here tests for an empty result.
qint64 number(db::Connection& c, const QString& sql)
{
    db::Query q(c);
    q.sql() << sql;
    q.open();
    return q.field(0).asInteger();
}

} // namespace

// Qt Test runs initTestCase first, then the tests in the order they are declared, then
// cleanupTestCase. The tests share one database and do not reset it between them, so rows stored
// by the windows test are still there for the later ones. m_admin prepares data and reads results,
// while the statements under test run as the program's account.
class TestProgramAccount : public QObject {
    Q_OBJECT

    db::ServerSettings m_root;
    // A copy of m_root with another user name and password: same server, same database, fewer
    // rights.
    db::ServerSettings m_program;
    // Stays null when initTestCase stops before connecting, which is why cleanupTestCase tests it.
    std::unique_ptr<db::Connection> m_admin;
    QString m_administrator;

private slots:
    void initTestCase()
    {
        m_root = testsupport::freshDatabase(QStringLiteral("tst_program_account"));
        m_admin = testsupport::connect(m_root);
        m_program = m_root;
        // Accounts belong to the server, not to the database, so a fresh database does not clear
        // them away. The process id keeps runs on one server apart: process 4321 uses
        // orvane_program_4321.
        m_program.userName = QStringLiteral("orvane_program_%1").arg(QCoreApplication::applicationPid());
        m_program.password = QStringLiteral("Program#Password1");
        // Name and password go into the statement as they are, so neither may contain a quote. The
        // host part matters too: the grants and the drop must name the same 'localhost', since the
        // server takes another host for another account.
        m_admin->executeDirect(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'")
                                   .arg(m_program.userName, m_program.password));
        // What an earlier set-up gave: everything on the database, and a table right besides.
        // The grant takes both back.
        const QString account = QStringLiteral("'%1'@'localhost'").arg(m_program.userName);
        // A right on the whole database covers each table in it, the totals included. If the tool
        // only added rights, this one would stay and the UPDATE and INSERT rows of
        // refusedToTheProgram would go through.
        m_admin->executeDirect(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON `%1`.* TO %2").arg(m_root.database, account));
        // The server keeps table rights apart from database rights, so revoking the one above
        // leaves this one standing. The row "a month total removed" shows whether it was taken
        // back as well.
        m_admin->executeDirect(QStringLiteral("GRANT DELETE ON `%1`.`account month totals` TO %2")
                                   .arg(m_root.database, account));

        // The tool connects as whoever looks after the server: an account that holds everything
        // on the database, not the server's root.
        m_administrator = QStringLiteral("orvane_admin_%1").arg(QCoreApplication::applicationPid());
        m_admin->executeDirect(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'Admin#Password1'")
                                   .arg(m_administrator));
        // Holding a right is not enough to hand it on: without the GRANT OPTION the server would
        // refuse the grants the tool makes as this account.
        m_admin->executeDirect(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost' WITH GRANT OPTION")
                                   .arg(m_root.database, m_administrator));
        QProcess tool;
        // Puts error output into the same stream, so the single readAll below gets everything the
        // tool said.
        tool.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments go to the tool as a list, with no shell between, so they need no quoting.
        // The password is not among them: "-" is given as the password file and the password is
        // written to standard input.
        tool.start(QStringLiteral(ORVANE_DATABASE_TOOL),
                   {QStringLiteral("--server"), m_root.server, QStringLiteral("--user"), m_administrator,
                    QStringLiteral("--password-file"), QStringLiteral("-"), QStringLiteral("--database"),
                    m_root.database, QStringLiteral("grant"), m_program.userName + QStringLiteral("@localhost")});
        tool.write("Admin#Password1\n");
        // Ends the tool's input once the password is written. A tool that reads to the end of its
        // input would otherwise wait until the time limit.
        tool.closeWriteChannel();
        // False when the tool could not be started as well as when it runs longer than a minute. A
        // failure in initTestCase keeps the tests from running.
        QVERIFY(tool.waitForFinished(60000));
        // Printed ahead of the exit code check, because a failed QCOMPARE leaves the function and
        // the tool's explanation would be lost.
        qInfo().noquote() << tool.readAll().trimmed();
        QCOMPARE(tool.exitCode(), 0);
    }

    void cleanupTestCase()
    {
        if (!m_admin)
            return;
        // IF EXISTS because initTestCase may have stopped before it made one of the two accounts.
        for (const QString& user : {m_program.userName, m_administrator})
            m_admin->executeDirect(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(user));
    }

    // Registration, a company with its cost centres and year, and a journal entry, as a person
    // enters them: every table the program writes, written as the program's account.
    void programWorksThroughItsWindows()
    {
        QTemporaryDir folder;
        TemporaryLayoutFolder layouts;
        // The settings name the program's account, so the windows connect with it. With m_root
        // here the test would pass whatever had been granted.
        Settings settings(testsupport::writeSettingsFile(folder.path(), m_program));
        TfrmMain w(settings);
        w.show();
        RegisterDriver d(w);
        d.run(QStringLiteral("user"), {QStringLiteral("annie"), QStringLiteral("annie@example.com"),
                                       QStringLiteral("Secret#1")});
        d.run(QStringLiteral("login"), {QStringLiteral("annie"), QStringLiteral("Secret#1")});
        d.run(QStringLiteral("company"), {QStringLiteral("Alpha Ltd")});
        // The database was fresh and one company has been registered, so the query needs no WHERE:
        // its first row is that company.
        const int alpha = int(number(*m_admin, QStringLiteral("SELECT id FROM companies")));
        QVERIFY(selectComboId(w.cbCompany, alpha));
        w.RefreshFilters();
        d.run(QStringLiteral("costcentre"), {QStringLiteral("100"), QStringLiteral("Head Office")});
        d.run(QStringLiteral("costcentre"), {QStringLiteral("200"), QStringLiteral("Branch")});
        const QDate today = QDate::currentDate();
        // The year starts on the first of the current month, so today lies in its first period
        // whatever day the test runs. On 17 May 2025 the driver enters 2025-05-01.
        d.run(QStringLiteral("year"), {QStringLiteral("This year"),
                                       QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd"))});
        // These accounts are stored through the administrator's connection, not a window. The same
        // number, 11111, goes under both cost centres, whose ids are looked up by number because
        // the database assigns them.
        for (const int centre : {100, 200})
            sample::addAccount(*m_admin,
                               int(number(*m_admin, QStringLiteral("SELECT id FROM `cost centres` "
                                                                   "WHERE `cost centre number` = %1").arg(centre))),
                               11111, QStringLiteral("Land"));
        w.RefreshFilters();
        // The lines balance: 25.5 and -25.5 add up to zero. Each names its account as cost centre,
        // dot, account number, so 100.11111 and 200.11111 are two different accounts.
        d.run(QStringLiteral("journal"), {QStringLiteral("Land bought"), QStringLiteral("100.11111|Paid|25.5"),
                                          QStringLiteral("200.11111|Received|-25.5")});
        // Looked through before the tables are read, so a failed step is reported with the
        // window's own words and not merely as a wrong count further down.
        for (const QString& message : d.messages)
            QVERIFY2(!message.contains(QStringLiteral("could not")), qPrintable(message));

        QCOMPARE(rowsOf(*m_admin, QStringLiteral("SELECT COUNT(*) FROM wp_users WHERE user_login = 'annie'")),
                 QStringList{"1"});
        QCOMPARE(rowsOf(*m_admin, QStringLiteral("SELECT COUNT(*) FROM access WHERE administrator = 'Yes'")),
                 QStringList{"1"});
        QCOMPARE(rowsOf(*m_admin, QStringLiteral("SELECT COUNT(*) FROM `financial periods`")), QStringList{"12"});
        QCOMPARE(rowsOf(*m_admin, QStringLiteral("SELECT `transaction description`, `transaction number` "
                                                 "FROM transactions")),
                 QStringList{"Land bought|201"});   // numbered on from the last cost centre
        // The triggers wrote the totals for the account that may only read them.
        QCOMPARE(rowsOf(*m_admin, QStringLiteral("SELECT `cost centre number`, amount FROM `account month totals` "
                                                 "JOIN accounts ON accounts.id = `account id` "
                                                 "JOIN `cost centres` ON `cost centres`.id = `cost centre id` "
                                                 "ORDER BY 1")),
                 (QStringList{"100|25.50", "200|-25.50"}));
        // With a single entry the year totals equal the month totals. Amounts are read back with
        // two decimals, 25.5 as 25.50, and the ORDER BY fixes which cost centre comes first.
        QCOMPARE(rowsOf(*m_admin, QStringLiteral("SELECT `cost centre number`, amount FROM `account year totals` "
                                                 "JOIN accounts ON accounts.id = `account id` "
                                                 "JOIN `cost centres` ON `cost centres`.id = `cost centre id` "
                                                 "ORDER BY 1")),
                 (QStringList{"100|25.50", "200|-25.50"}));
    }

    // The server checks rights before it looks for rows, so these statements are refused even
    // where a table is empty or the ids in VALUES do not exist.
    void refusedToTheProgram_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("a month total changed")
            << "UPDATE `account month totals` SET amount = amount + 1";
        QTest::newRow("a month total added")
            << "INSERT INTO `account month totals` (`account id`, month, `company id`, amount) "
               "VALUES (1, '2025-01-01', 1, 5)";
        QTest::newRow("a month total removed") << "DELETE FROM `account month totals`";
        QTest::newRow("a year total changed") << "UPDATE `account year totals` SET amount = amount + 1";
        QTest::newRow("a year total added")
            << "INSERT INTO `account year totals` (`account id`, year, `company id`, amount) "
               "VALUES (1, '2025-01-01', 1, 5)";
        QTest::newRow("a journal line removed") << "DELETE FROM `transaction details`";
        // The condition makes no difference to the refusal: the program marks lines as deleted by
        // UPDATE, and has no DELETE right even for those already marked.
        QTest::newRow("a journal line removed from the history") << "DELETE FROM `transaction details` WHERE deleted = 'Yes'";
        QTest::newRow("a journal entry removed") << "DELETE FROM transactions";
        QTest::newRow("the history changed") << "UPDATE `journal history` SET details = 'nothing happened'";
        QTest::newRow("the history removed") << "DELETE FROM `journal history`";
        QTest::newRow("the chart changed") << "UPDATE objects SET level = 1";
        QTest::newRow("the schema version changed") << "UPDATE `schema version` SET version = 1";
        QTest::newRow("a table made") << "CREATE TABLE extra (id INT)";
    }

    void refusedToTheProgram()
    {
        QFETCH(QString, statement);
        const auto program = testsupport::connect(m_program);
        // Stays 0 when the statement goes through, so a right too many is reported as "error 0".
        int code = 0;
        try {
            program->executeDirect(statement);
        } catch (const db::DbError& e) {
            code = e.code();
        }
        QVERIFY2(code == TableCommandDenied, qPrintable(QStringLiteral("error %1").arg(code)));
        // What the account may do still works.
        QVERIFY(number(*program, QStringLiteral("SELECT COUNT(*) FROM `account month totals`")) >= 0);
        // A count is never negative, so the comparison itself always holds. What is tested is that
        // the SELECT runs: a refused one would throw and fail the test.
        QVERIFY(number(*program, QStringLiteral("SELECT COUNT(*) FROM `account year totals`")) >= 0);
    }

    // A posted entry is the books as audited: the database itself refuses the program's account
    // any change to it, whatever the program sends. Its unposted neighbour may still be corrected.
    void postedEntryRefusedToTheProgram_data()
    {
        QTest::addColumn<QString>("statement");
        // The program does hold the UPDATE and INSERT rights used here, so the error code of a
        // missing right does not apply. Each row names the message it expects instead.
        QTest::addColumn<QString>("reason");
        const QString changed = QStringLiteral("A posted journal entry cannot be changed");
        const QString linesChanged = QStringLiteral("The lines of a posted journal entry cannot be changed");
        QTest::newRow("moved to another date") << "UPDATE transactions SET `transaction date` = '2020-01-01' "
                                                  "WHERE posted = 'Yes'" << changed;
        QTest::newRow("described anew") << "UPDATE transactions SET `transaction description` = 'Other' "
                                           "WHERE posted = 'Yes'" << changed;
        QTest::newRow("set back to unposted") << "UPDATE transactions SET posted = 'No', `posting number` = NULL, "
                                                 "`posting hash` = NULL WHERE posted = 'Yes'" << changed;
        QTest::newRow("set back with a small letter") << "UPDATE transactions SET posted = 'no' WHERE posted = 'Yes'"
                                                      << changed;
        // The smallest change the amounts show: 12.50 would become 12.51.
        QTest::newRow("a line's amount by a cent") << "UPDATE `transaction details` SET amount = amount + 0.01 "
                                                      "WHERE `transaction id` = 1 AND `line nr` = 1" << linesChanged;
        QTest::newRow("a line marked deleted") << "UPDATE `transaction details` SET deleted = 'Yes' "
                                                  "WHERE `transaction id` = 1" << linesChanged;
        // The line belongs to the unposted entry 2 and would end up under the posted entry 1.
        // Checking only the entry a line comes from would let this through.
        QTest::newRow("a line moved under it") << "UPDATE `transaction details` SET `transaction id` = 1 "
                                                  "WHERE `transaction id` = 2" << linesChanged;
        QTest::newRow("a line added") << "INSERT INTO `transaction details` (`transaction id`, `line nr`, "
                                         "`account id`, `line description`, amount) VALUES (1, 3, 10, 'More', 1)"
                                      << "No line can be added to a posted journal entry";
        QTest::newRow("an entry stored as posted") << "INSERT INTO transactions (`company id`, `transaction type`, "
                                                      "`transaction number`, `transaction date`, "
                                                      "`transaction description`, posted) "
                                                      "VALUES (1, 'JE', 99, '2025-01-02', 'Posted at once', 'Yes')"
                                                   << "A journal entry is stored unposted and posted afterwards";
    }

    // Each row stores both entries anew, since the end of the test changes entry 2. The statement
    // must fail with the expected message and leave the stored rows as they were; the same kinds
    // of change must then succeed on the unposted entry.
    void postedEntryRefusedToTheProgram()
    {
        QFETCH(QString, statement);
        QFETCH(QString, reason);
        // Entry 1 posted, entry 2 not, each with two lines, as the root account stores them.
        m_admin->executeDirect(QStringLiteral("DELETE FROM `transaction details` WHERE `transaction id` IN (1, 2)"));
        // Lines go before the entries they refer to. From the second row on entry 1 is already
        // posted at this point, and the root account can still remove it.
        m_admin->executeDirect(QStringLiteral("DELETE FROM transactions WHERE id IN (1, 2)"));
        // The ids are given outright because the statements under test name entries 1 and 2.
        m_admin->executeDirect(QStringLiteral(
            "INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, `transaction date`, "
            "`transaction description`, `created by`) VALUES (1, 1, 'JE', 1, '2025-01-02', 'Posted', 1), "
            "(2, 1, 'JE', 2, '2025-01-03', 'Unposted', 1)"));
        m_admin->executeDirect(QStringLiteral(
            "INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount) "
            "VALUES (1, 1, 10, 'Paid', 12.5), (1, 2, 11, 'Received', -12.5), "
            "(2, 1, 10, 'Paid', 3), (2, 2, 11, 'Received', -3)"));
        // Posting comes last: an entry cannot be stored as posted, and a posted one takes no more
        // lines.
        m_admin->executeDirect(QStringLiteral("UPDATE transactions SET posted = 'Yes', `posted by` = 1, "
                                              "`posted at` = NOW(), `posting number` = 1, "
                                              "`posting hash` = REPEAT('0', 64) WHERE id = 1"));
        // Taken after posting, so the later comparison covers the posted state as well as dates,
        // descriptions, amounts and deletion marks. Ordering by the line's id keeps the two lists
        // comparable.
        const QStringList before = rowsOf(*m_admin, QStringLiteral(
            "SELECT t.id, posted, `transaction date`, `transaction description`, `line nr`, amount, deleted "
            "FROM transactions t JOIN `transaction details` d ON d.`transaction id` = t.id ORDER BY d.id"));

        const auto program = testsupport::connect(m_program);
        QString refusal;
        try {
            program->executeDirect(statement);
        } catch (const db::DbError& e) {
            refusal = e.message();
        }
        // If the statement went through, refusal is still empty and cannot contain the reason.
        // Contains, not equality, allows for other text around the message.
        QVERIFY2(refusal.contains(reason), qPrintable(QStringLiteral("refused with: ") + refusal));
        QCOMPARE(rowsOf(*m_admin, QStringLiteral(
                     "SELECT t.id, posted, `transaction date`, `transaction description`, `line nr`, amount, deleted "
                     "FROM transactions t JOIN `transaction details` d ON d.`transaction id` = t.id ORDER BY d.id")),
                 before);

        // The unposted entry is still the program's to correct, and the history to add to.
        program->executeDirect(QStringLiteral("UPDATE `transaction details` SET deleted = 'Yes' WHERE `transaction id` = 2"));
        program->executeDirect(QStringLiteral("UPDATE transactions SET `transaction description` = 'Corrected' "
                                              "WHERE id = 2"));
        // Sends a time far in the past on purpose. Had it been kept, the count below of rows older
        // than an hour would be 1 instead of 0.
        program->executeDirect(QStringLiteral("INSERT INTO `journal history` (`company id`, `transaction id`, action, "
                                              "`wp_user id`, `changed at`) VALUES (1, 2, 'Edited', 1, '2000-01-01')"));
        // The history's time is the server's, not what the program sent.
        QCOMPARE(rowsOf(*m_admin, QStringLiteral("SELECT COUNT(*) FROM `journal history` "
                                                 "WHERE `changed at` < NOW() - INTERVAL 1 HOUR")),
                 QStringList{"0"});
        // Done as root, because the program's account may add to the history but not remove from
        // it. The next row then counts only its own record.
        m_admin->executeDirect(QStringLiteral("DELETE FROM `journal history`"));
    }
};

QTEST_MAIN(TestProgramAccount)
#include "tst_program_account.moc"
