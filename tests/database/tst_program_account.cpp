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

const int TableCommandDenied = 1142;

qint64 number(db::Connection& c, const QString& sql)
{
    db::Query q(c);
    q.sql() << sql;
    q.open();
    return q.field(0).asInteger();
}

} // namespace

class TestProgramAccount : public QObject {
    Q_OBJECT

    db::ServerSettings m_root;
    db::ServerSettings m_program;
    std::unique_ptr<db::Connection> m_admin;
    QString m_administrator;

private slots:
    void initTestCase()
    {
        m_root = testsupport::freshDatabase(QStringLiteral("tst_program_account"));
        m_admin = testsupport::connect(m_root);
        m_program = m_root;
        m_program.userName = QStringLiteral("orvane_program_%1").arg(QCoreApplication::applicationPid());
        m_program.password = QStringLiteral("Program#Password1");
        m_admin->executeDirect(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'")
                                   .arg(m_program.userName, m_program.password));
        // What an earlier set-up gave: everything on the database, and a table right besides.
        // The grant takes both back.
        const QString account = QStringLiteral("'%1'@'localhost'").arg(m_program.userName);
        m_admin->executeDirect(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON `%1`.* TO %2").arg(m_root.database, account));
        m_admin->executeDirect(QStringLiteral("GRANT DELETE ON `%1`.`account month totals` TO %2")
                                   .arg(m_root.database, account));

        // The tool connects as whoever looks after the server: an account that holds everything
        // on the database, not the server's root.
        m_administrator = QStringLiteral("orvane_admin_%1").arg(QCoreApplication::applicationPid());
        m_admin->executeDirect(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'Admin#Password1'")
                                   .arg(m_administrator));
        m_admin->executeDirect(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost' WITH GRANT OPTION")
                                   .arg(m_root.database, m_administrator));
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(ORVANE_DATABASE_TOOL),
                   {QStringLiteral("--server"), m_root.server, QStringLiteral("--user"), m_administrator,
                    QStringLiteral("--password-file"), QStringLiteral("-"), QStringLiteral("--database"),
                    m_root.database, QStringLiteral("grant"), m_program.userName + QStringLiteral("@localhost")});
        tool.write("Admin#Password1\n");
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(60000));
        qInfo().noquote() << tool.readAll().trimmed();
        QCOMPARE(tool.exitCode(), 0);
    }

    void cleanupTestCase()
    {
        if (!m_admin)
            return;
        for (const QString& user : {m_program.userName, m_administrator})
            m_admin->executeDirect(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(user));
    }

    // Registration, a company with its cost centres and year, and a journal entry, as a person
    // enters them: every table the program writes, written as the program's account.
    void programWorksThroughItsWindows()
    {
        QTemporaryDir folder;
        TemporaryLayoutFolder layouts;
        Settings settings(testsupport::writeSettingsFile(folder.path(), m_program));
        TfrmMain w(settings);
        w.show();
        RegisterDriver d(w);
        d.run(QStringLiteral("user"), {QStringLiteral("annie"), QStringLiteral("annie@example.com"),
                                       QStringLiteral("Secret#1")});
        d.run(QStringLiteral("login"), {QStringLiteral("annie"), QStringLiteral("Secret#1")});
        d.run(QStringLiteral("company"), {QStringLiteral("Alpha Ltd")});
        const int alpha = int(number(*m_admin, QStringLiteral("SELECT id FROM companies")));
        QVERIFY(selectComboId(w.cbCompany, alpha));
        w.RefreshFilters();
        d.run(QStringLiteral("costcentre"), {QStringLiteral("100"), QStringLiteral("Head Office")});
        d.run(QStringLiteral("costcentre"), {QStringLiteral("200"), QStringLiteral("Branch")});
        const QDate today = QDate::currentDate();
        d.run(QStringLiteral("year"), {QStringLiteral("This year"),
                                       QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd"))});
        for (const int centre : {100, 200})
            sample::addAccount(*m_admin,
                               int(number(*m_admin, QStringLiteral("SELECT id FROM `cost centres` "
                                                                   "WHERE `cost centre number` = %1").arg(centre))),
                               11111, QStringLiteral("Land"));
        w.RefreshFilters();
        d.run(QStringLiteral("journal"), {QStringLiteral("Land bought"), QStringLiteral("100.11111|Paid|25.5"),
                                          QStringLiteral("200.11111|Received|-25.5")});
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
        QCOMPARE(rowsOf(*m_admin, QStringLiteral("SELECT `cost centre number`, amount FROM `account year totals` "
                                                 "JOIN accounts ON accounts.id = `account id` "
                                                 "JOIN `cost centres` ON `cost centres`.id = `cost centre id` "
                                                 "ORDER BY 1")),
                 (QStringList{"100|25.50", "200|-25.50"}));
    }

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
        QTest::newRow("a journal entry moved") << "UPDATE transactions SET `transaction date` = '2020-01-01'";
        QTest::newRow("the chart changed") << "UPDATE objects SET level = 1";
        QTest::newRow("the schema version changed") << "UPDATE `schema version` SET version = 1";
        QTest::newRow("a table made") << "CREATE TABLE extra (id INT)";
    }

    void refusedToTheProgram()
    {
        QFETCH(QString, statement);
        const auto program = testsupport::connect(m_program);
        int code = 0;
        try {
            program->executeDirect(statement);
        } catch (const db::DbError& e) {
            code = e.code();
        }
        QVERIFY2(code == TableCommandDenied, qPrintable(QStringLiteral("error %1").arg(code)));
        // What the account may do still works.
        QVERIFY(number(*program, QStringLiteral("SELECT COUNT(*) FROM `account month totals`")) >= 0);
        QVERIFY(number(*program, QStringLiteral("SELECT COUNT(*) FROM `account year totals`")) >= 0);
    }
};

QTEST_MAIN(TestProgramAccount)
#include "tst_program_account.moc"
