// Several users, dropped connections and hostile text against the real windows and a real
// server: nothing saved may be lost, stored twice or half-written, no typed text may act as SQL,
// and no secret may leak. After every case the invariant script runs over the case's database.
// The run ends with one line of counts.

#include "Invariants.h"
#include "JournalBooks.h"
#include "JournalMix.h"
#include "SameThing.h"
#include "Saver.h"
#include "RegisterDriver.h"

#include "orvane/access/CreateUser.h"
#include "orvane/journal/JournalEntry.h"
#include "orvane/main/Main.h"
#include "base/Money.h"
#include "platform/data/DbError.h"
#include "platform/ui/ComboId.h"
#include "shared/Digest.h"
#include "shared/gui/Boodskap.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "platform/ui/StringGrid.h"
#include "shared/Settings.h"
#include "tests/orvane/MainWindowFixture.h"
#include "tests/orvane/SampleData.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <limits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// What the whole run measured; printed at its end.
struct Tally {
    int cases = 0;
    int violations = 0;
    int lost = 0;
    int duplicated = 0;
    int secrets = 0;
} tally;

const QString CompanyNotSaved = QStringLiteral("Company could not be saved.  Please try again.");
const QString YearNotSaved = QStringLiteral("Financial year could not be saved.  Please try again.");
const QString UserNotCreated = QStringLiteral("User could not be created.  Please try again.");

// ---- the database ------------------------------------------------------------------------------

qint64 number(db::Connection& c, const QString& sql)
{
    const db::ResultSet result = c.execute(sql, {});
    return result.rows.isEmpty() ? -1 : result.rows[0][0].toLongLong();
}

QString first(db::Connection& c, const QString& sql)
{
    const QList<QStringList> rows = storedRows(c, sql);
    return rows.isEmpty() ? QString() : rows[0].value(0);
}

// Every row of the tables the program writes, one text per row, to see what a step changed.
QMap<QString, QStringList> snapshot(db::Connection& c)
{
    QMap<QString, QStringList> tables;
    for (const QString& table : {"wp_users", "wp_usermeta", "companies", "access", "`cost centres`", "accounts",
                                 "`financial years`", "`financial periods`", "transactions",
                                 "`transaction details`"}) {
        QStringList rows;
        for (const QStringList& row : storedRows(c, QStringLiteral("SELECT * FROM ") + table))
            rows << row.join(QLatin1Char('|'));
        tables[table] = rows;
    }
    tables[QStringLiteral("objects")] = {first(c, QStringLiteral("CHECKSUM TABLE objects EXTENDED"))};
    return tables;
}

struct Change {
    int added = 0;
    int removed = 0;   // rows gone or altered
};

Change compare(const QMap<QString, QStringList>& before, const QMap<QString, QStringList>& after)
{
    Change change;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QStringList old = before.value(it.key());
        for (const QString& row : it.value())
            change.added += old.contains(row) ? 0 : 1;
        for (const QString& row : old)
            change.removed += it.value().contains(row) ? 0 : 1;
    }
    return change;
}

QString hexOf(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

// The statements on one database that ran for `Seconds` or longer, as the server measured them:
// while a case watches, the server keeps its slow query log in a table. Sessions take the
// threshold when they connect, so the program's connection must be opened after the watch
// begins. A SLEEP(5) that ran, in any statement, lasts longer than the threshold, and an
// ordinary statement of these cases never comes near it.
class SlowStatements {
public:
    static constexpr double Seconds = 3;

    explicit SlowStatements(db::Connection& admin) : m_admin(admin)
    {
        m_saved = storedRows(admin, QStringLiteral("SELECT @@GLOBAL.slow_query_log, @@GLOBAL.long_query_time, "
                                                   "@@GLOBAL.log_output")).value(0);
        admin.executeDirect(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
        admin.executeDirect(QStringLiteral("SET GLOBAL long_query_time = %1").arg(Seconds));
        admin.executeDirect(QStringLiteral("SET GLOBAL slow_query_log = ON"));
        m_database = first(admin, QStringLiteral("SELECT DATABASE()"));
        m_since = first(admin, QStringLiteral("SELECT NOW(6)"));
    }
    ~SlowStatements()
    {
        if (m_saved.size() != 3)
            return;
        m_admin.executeDirect(QStringLiteral("SET GLOBAL slow_query_log = %1").arg(m_saved[0]));
        m_admin.executeDirect(QStringLiteral("SET GLOBAL long_query_time = %1").arg(m_saved[1]));
        m_admin.executeDirect(QStringLiteral("SET GLOBAL log_output = '%1'").arg(m_saved[2]));
    }
    SlowStatements(const SlowStatements&) = delete;
    SlowStatements& operator=(const SlowStatements&) = delete;

    // "seconds: statement" for each, as the server logged it (bound values written in).
    QStringList found() const
    {
        QStringList statements;
        for (const QStringList& row :
             storedRows(m_admin, QStringLiteral("SELECT TIME_TO_SEC(query_time), sql_text FROM mysql.slow_log "
                                                "WHERE db = '%1' AND start_time >= '%2' ORDER BY start_time")
                                     .arg(m_database, m_since)))
            statements << row[0] + QStringLiteral(": ") + row[1];
        return statements;
    }

private:
    db::Connection& m_admin;
    QStringList m_saved;
    QString m_database;
    QString m_since;
};

// ---- processes ---------------------------------------------------------------------------------


// Children write their layout files and temporary files into folders of the test's own.
QProcessEnvironment childEnvironment(const QString& dataHome, const QString& temp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("TMPDIR"), temp);
    return env;
}

// ---- texts the program may answer hostile input with --------------------------------------------

bool isProgramRefusal(const QString& text)
{
    static const QStringList fixed = {
        QStringLiteral("Company name already in use."),
        QStringLiteral("Cost Centre Number already in use."),
        QStringLiteral("Cost Centre Description already in use."),
        QStringLiteral("Financial year description already exist."),
        QStringLiteral("Username already in use."),
        QStringLiteral("Email already in use."),
        QStringLiteral("Email address supplied invalid."),
        QStringLiteral("Username may only contain lowercase letters and numbers."),
        QStringLiteral("Username / Email not found.  Please check details or create the user first."),
        QStringLiteral("Username / Email could not be found."),
        QStringLiteral("Password not correct."),
        QStringLiteral("The user was already added to the company."),
    };
    return fixed.contains(text) || text.startsWith(QLatin1String("The value you supplied for "))
           || (text.startsWith(QLatin1String("Period ")) && !text.contains(QLatin1String("could not")))
           || text.startsWith(QLatin1String("Line description not specified on line nr "));
}

// Typed text that would do harm if it ever became part of a statement, and texts at the length
// limits. Values of one table are told apart by more than letter case.
QStringList hostileCorpus()
{
    return {
        QStringLiteral("O'Brien & Sons"),
        QStringLiteral("\"Quoted\" Holdings"),
        QStringLiteral("Back`tick` Traders"),
        QStringLiteral("Slash\\ed\\\\ Ltd\\"),
        QStringLiteral("100% Pure_Water"),
        QStringLiteral("%%__%%"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("a'); DROP TABLE companies; --"),
        QStringLiteral("Name -- trailing comment"),
        QStringLiteral("Name # hash comment"),
        QStringLiteral("/* block */ Name"),
        QStringLiteral("'; SELECT SLEEP(5); -- "),
        QStringLiteral("\" OR SLEEP(5) OR \""),
        QStringLiteral("1' AND (SELECT 1 FROM (SELECT(SLEEP(5)))a)-- -"),
        QStringLiteral("\\'; UPDATE access SET administrator='Yes'; #"),
        QStringLiteral("Grüße 😀 Bäckerei"),
        QStringLiteral("𝄞 Music 𝄢 House"),
        QStringLiteral("'"),
        QStringLiteral("_%"),
        QString(50, QLatin1Char('L')),
        QString(51, QLatin1Char('M')),
        QString(48, QLatin1Char('S')) + QStringLiteral("😀"),
        QString(49, QLatin1Char('T')) + QStringLiteral("😀"),
        QStringLiteral("😀").repeated(25),
    };
}

// A fresh database with two administrators of one company and a third user without rights, a
// settings file that reaches it, and folders of its own for the saver processes' files.
struct Books {
    db::ServerSettings server = testsupport::freshDatabaseForCurrentTest();
    std::unique_ptr<db::Connection> db = testsupport::connect(server);
    QTemporaryDir folder;
    QString ini = testsupport::writeSettingsFile(folder.path(), server);
    int annie = sample::addUser(*db, "annie", "annie@example.com", "Secret#1");
    int bert = sample::addUser(*db, "bert", "bert@example.com", "Secret#1");
    int carol = sample::addUser(*db, "carol", "carol@example.com", "Secret#1");
    int alpha = sample::addCompany(*db, "Alpha Ltd");
    QString barrier = folder.path() + QStringLiteral("/barrier");
    QString dataHome = folder.path() + QStringLiteral("/data");
    QString temp = folder.path() + QStringLiteral("/tmp");

    Books()
    {
        sample::grantAdmin(*db, alpha, annie);
        sample::grantAdmin(*db, alpha, bert);
        QDir().mkpath(barrier);
        QDir().mkpath(dataHome);
        QDir().mkpath(temp);
    }

    // What journal entries need (addJournalBooks).
    int beta = 0;
    void journalReady() { beta = addJournalBooks(*db, alpha, annie, bert); }

    // rel_saver's arguments for `user` saving through `action`, held at request `at` of OK
    // until `parties` savers have come that far.
    QStringList saver(int user, int parties, int at, const QString& action, const QStringList& values) const
    {
        return QStringList{ini, QString::number(user), QString::number(alpha), barrier, QString::number(parties),
                           QString::number(at), action} + values;
    }
    QProcessEnvironment environment() const { return childEnvironment(dataHome, temp); }
};

// Ends the connection `id` from `killer`, as a server administrator or a failing network does,
// and returns once the server has let it go.
void killConnection(db::Connection& killer, qint64 id)
{
    killer.executeDirect(QStringLiteral("KILL CONNECTION %1").arg(id));
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()
           && number(killer, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id)) > 0)
        QThread::msleep(2);
}

// Runs a function of scripts/lib/mariadb.sh on a server folder of the test's own.
int serverScript(const QString& function, const QString& base)
{
    return QProcess::execute(QStringLiteral("bash"),
                             {QStringLiteral("-c"), QStringLiteral(". \"$1\"; %1 \"$2\"").arg(function), QStringLiteral("_"),
                              QStringLiteral(ORVANE_SOURCE_DIR "/scripts/lib/mariadb.sh"), base});
}

// The files under `folder` holding any of `secrets`, with how often.
QStringList filesHolding(const QString& folder, const QStringList& secrets, const QDateTime& since = {},
                         qint64 largest = 8 * 1024 * 1024)
{
    QStringList hits;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (since.isValid() && info.lastModified() < since)
            continue;
        if (info.size() > largest)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        for (const QString& secret : secrets)
            if (content.contains(secret.toUtf8()))
                hits << path;
    }
    return hits;
}

} // namespace

class TestReliability : public QObject {
    Q_OBJECT

    QString m_database;       // the running case's database on the test server
    bool m_checked = false;   // the case ran the invariants itself

    // The case's database is checked after the case.
    void watch(db::Connection& c) { m_database = first(c, QStringLiteral("SELECT DATABASE()")); }

    // Runs the invariants now (for a database that does not outlive the case).
    void checkInvariantsNow(db::Connection& c)
    {
        const QStringList violations = invariantViolations(c);
        tally.violations += int(violations.size());
        m_checked = true;
        QCOMPARE(violations, QStringList());
    }

    static void count(qint64 stored)
    {
        if (stored < 1)
            ++tally.lost;
        if (stored > 1)
            tally.duplicated += int(stored - 1);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        ++tally.cases;
        m_database.clear();
        m_checked = false;
    }

    void cleanup()
    {
        if (m_checked)
            return;
        if (m_database.isEmpty())
            QFAIL("the case named no database for the invariants");
        auto c = testsupport::connect(testsupport::serverSettings(m_database));
        const QStringList violations = invariantViolations(*c);
        tally.violations += int(violations.size());
        QCOMPARE(violations, QStringList());
    }

    void cleanupTestCase()
    {
        const QString line = QStringLiteral("reliability: %1 cases, %2 invariant violations, %3 lost, %4 duplicated, "
                                            "%5 secrets found")
                                 .arg(tally.cases)
                                 .arg(tally.violations)
                                 .arg(tally.lost)
                                 .arg(tally.duplicated)
                                 .arg(tally.secrets);
        std::printf("%s\n", line.toUtf8().constData());
        QFile summary(QStringLiteral(RELIABILITY_SUMMARY));
        if (summary.open(QIODevice::WriteOnly | QIODevice::Truncate))
            summary.write(line.toUtf8() + '\n');
    }

    // ---- the invariant script itself --------------------------------------------------------------

    // Each rule of the script finds the damage it is about, so a clean result means something.
    void invariantScriptFindsDamage_data()
    {
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<QString>("rule");
        const QString year = QStringLiteral("INSERT INTO `financial years` (id, `company id`, `financial year description`, "
                                            "`last day of financial year`) VALUES (50, 1, 'FY', '2020-02-29')");
        const auto period = [](int n, const QString& start, const QString& end, const QString& deleted = "No") {
            return QStringLiteral("INSERT INTO `financial periods` (`financial year id`, `period number`, `start date`, "
                                  "`end date`, `period description`, `period open`, `period deleted`) "
                                  "VALUES (50, %1, '%2', '%3', 'P', 'Yes', '%4')").arg(n).arg(start, end, deleted);
        };
        const QString header = QStringLiteral("INSERT INTO transactions (id, `company id`, `transaction type`, "
                                              "`transaction number`, `transaction date`, `transaction description`) "
                                              "VALUES (%1, 1, 'JE', %2, '2020-01-01', 'Entry')");
        const QString line = QStringLiteral("INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, "
                                            "`line description`, amount, deleted) VALUES (%1, %2, 1, 'Line', %3, '%4')");
        QTest::newRow("header without lines") << QStringList{header.arg(7).arg(1)} << "a journal entry header without a live line";
        QTest::newRow("header with deleted lines only")
            << QStringList{header.arg(7).arg(1), line.arg(7).arg(1).arg("10").arg("Yes"),
                           line.arg(7).arg(2).arg("-10").arg("Yes")}
            << "a journal entry header without a live line";
        QTest::newRow("unbalanced") << QStringList{header.arg(7).arg(1), line.arg(7).arg(1).arg("10").arg("No"),
                                                   line.arg(7).arg(2).arg("-9.99").arg("No")}
                                    << "the live lines of a header do not sum to zero";
        QTest::newRow("line gap") << QStringList{header.arg(7).arg(1), line.arg(7).arg(1).arg("10").arg("No"),
                                                 line.arg(7).arg(3).arg("-10").arg("No")}
                                  << "the live lines of a header are not numbered 1 to n";
        QTest::newRow("orphan line") << QStringList{"DROP TRIGGER `account month totals line added`",
                                                    line.arg(99).arg(1).arg("0").arg("No")}
                                     << "a line without its header";
        QTest::newRow("month total off by a cent")
            << QStringList{header.arg(7).arg(1), line.arg(7).arg(1).arg("10").arg("No"), line.arg(7).arg(2).arg("-10").arg("No"),
                           "UPDATE `account month totals` SET amount = amount + 0.01"}
            << "an account month total that is not the sum of its live lines";
        QTest::newRow("month total missing")
            << QStringList{header.arg(7).arg(1), line.arg(7).arg(1).arg("10").arg("No"), line.arg(7).arg(2).arg("-9").arg("No"),
                           "DELETE FROM `account month totals`"}
            << "an account month total that is not the sum of its live lines";
        QTest::newRow("a replaced line still counted")
            << QStringList{header.arg(7).arg(1), line.arg(7).arg(1).arg("10").arg("No"), line.arg(7).arg(2).arg("-10").arg("No"),
                           "DROP TRIGGER `account month totals line changed`",
                           "UPDATE `transaction details` SET deleted = 'Yes' WHERE `line nr` = 1"}
            << "an account month total that is not the sum of its live lines";
        QTest::newRow("posted outside the chain")
            << QStringList{header.arg(7).arg(1), line.arg(7).arg(1).arg("10").arg("No"), line.arg(7).arg(2).arg("-10").arg("No"),
                           "UPDATE transactions SET posted = 'Yes', `posted by` = 1"}
            << "a posted journal entry without its place in the company's chain, or an unposted one with one";
        QTest::newRow("reversal dated before its entry")
            << QStringList{header.arg(7).arg(1), line.arg(7).arg(1).arg("10").arg("No"), line.arg(7).arg(2).arg("-10").arg("No"),
                           header.arg(8).arg(2), line.arg(8).arg(1).arg("-10").arg("No"), line.arg(8).arg(2).arg("10").arg("No"),
                           "UPDATE transactions SET reverses = 7, `transaction date` = `transaction date` - INTERVAL 1 DAY "
                           "WHERE id = 8"}
            << "an entry reversed by an entry dated before it";
        QTest::newRow("number twice")
            << QStringList{"ALTER TABLE transactions DROP INDEX uq_transaction_number", header.arg(7).arg(4),
                           header.arg(8).arg(4), line.arg(7).arg(1).arg("0").arg("No"), line.arg(8).arg(1).arg("0").arg("No")}
            << "a journal number used twice in one company and type";
        QTest::newRow("year without periods") << QStringList{year} << "a year without a live period";
        QTest::newRow("period without year") << QStringList{period(1, "2020-01-01", "2020-01-31").replace("VALUES (50", "VALUES (51")}
                                             << "a period without its year";
        QTest::newRow("periods 1 and 3")
            << QStringList{year, period(1, "2020-01-01", "2020-01-31"), period(3, "2020-02-01", "2020-02-29")}
            << "the live periods of a year are not numbered 1 to n";
        QTest::newRow("period backwards") << QStringList{year, period(1, "2020-02-29", "2020-01-01")}
                                          << "a live period that ends before it starts";
        QTest::newRow("gap between periods")
            << QStringList{year, period(1, "2020-01-01", "2020-01-30"), period(2, "2020-02-01", "2020-02-29")}
            << "a live period that does not start the day after the previous one ends";
        QTest::newRow("last day wrong")
            << QStringList{year, period(1, "2020-01-01", "2020-01-31"), period(2, "2020-02-01", "2020-02-28")}
            << "a year whose last day is not the end of its last live period";
        QTest::newRow("last day of a deleted period")
            << QStringList{year, period(1, "2020-01-01", "2020-01-31"), period(2, "2020-02-01", "2020-02-29", "Yes")}
            << "a year whose last day is not the end of its last live period";
        QTest::newRow("access twice")
            << QStringList{"ALTER TABLE access DROP INDEX uq_access_company_user",
                           "INSERT INTO access (`company id`, `wp_user id`, administrator) VALUES (1, 1, 'Yes')",
                           "INSERT INTO access (`company id`, `wp_user id`) VALUES (1, 1)"}
            << "more than one access row for a company and a user";
        QTest::newRow("company without administrator") << QStringList{"INSERT INTO companies (`company name`) VALUES ('Lone')"}
                                                       << "a company that nobody may administer: its creator's access row is missing";
        QTest::newRow("company name twice")
            << QStringList{"ALTER TABLE companies DROP INDEX uq_company_name",
                           "INSERT INTO companies (`company name`) VALUES ('Alpha Ltd')"}
            << "a company name used twice";
        QTest::newRow("cost centre number twice")
            << QStringList{"ALTER TABLE `cost centres` DROP INDEX uq_cost_centre_number",
                           "INSERT INTO `cost centres` (`company id`, `cost centre number`, `cost centre description`) VALUES (1, '7', 'A')",
                           "INSERT INTO `cost centres` (`company id`, `cost centre number`, `cost centre description`) VALUES (1, '7', 'B')"}
            << "a cost centre number used twice in one company";
        QTest::newRow("cost centre description twice")
            << QStringList{"ALTER TABLE `cost centres` DROP INDEX uq_cost_centre_description",
                           "INSERT INTO `cost centres` (`company id`, `cost centre number`, `cost centre description`) VALUES (1, '7', 'Same')",
                           "INSERT INTO `cost centres` (`company id`, `cost centre number`, `cost centre description`) VALUES (1, '8', 'Same')"}
            << "a cost centre description used twice in one company";
        QTest::newRow("year description twice")
            << QStringList{"ALTER TABLE `financial years` DROP INDEX uq_financial_year_description",
                           year, period(1, "2020-01-01", "2020-02-29"),
                           "INSERT INTO `financial years` (id, `company id`, `financial year description`) VALUES (51, 1, 'FY')"}
            << "a year description used twice in one company";
        QTest::newRow("login twice")
            << QStringList{"ALTER TABLE wp_users DROP INDEX uq_user_login",
                           "INSERT INTO wp_users (user_login, user_email) VALUES ('annie', 'other@example.com')"}
            << "a user login used twice";
        QTest::newRow("e-mail twice")
            << QStringList{"ALTER TABLE wp_users DROP INDEX uq_user_email",
                           "INSERT INTO wp_users (user_login, user_email) VALUES ('other', 'annie@example.com')"}
            << "a user e-mail address used twice";
        QTest::newRow("account twice")
            << QStringList{"ALTER TABLE accounts DROP INDEX uq_account_object_cost_centre",
                           "INSERT INTO `cost centres` (id, `company id`, `cost centre number`, `cost centre description`) VALUES (5, 1, '7', 'A')",
                           "INSERT INTO accounts (`cost centre id`, `object id`, `account description`) VALUES (5, 1, 'One')",
                           "INSERT INTO accounts (`cost centre id`, `object id`, `account description`) VALUES (5, 1, 'Two')"}
            << "an account opened twice on one object and cost centre";
        QTest::newRow("meta without user") << QStringList{"INSERT INTO wp_usermeta (user_id, meta_key) VALUES (99, 'k')"}
                                           << "a meta row without its user";
        QTest::newRow("meta key twice") << QStringList{"INSERT INTO wp_usermeta (user_id, meta_key) VALUES (1, 'k')",
                                                       "INSERT INTO wp_usermeta (user_id, meta_key) VALUES (1, 'k')"}
                                        << "a meta key written twice for one user";
    }

    void invariantScriptFindsDamage()
    {
        QFETCH(QStringList, damage);
        QFETCH(QString, rule);
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        const int annie = sample::addUser(*c, "annie", "annie@example.com", "Secret#1");
        sample::grantAdmin(*c, sample::addCompany(*c, "Alpha Ltd"), annie);
        QCOMPARE(invariantViolations(*c), QStringList());
        c->executeDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        for (const QString& statement : damage)
            c->executeDirect(statement);
        const QStringList found = invariantViolations(*c);
        QVERIFY2(!found.filter(rule + QStringLiteral(": ")).isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        m_checked = true;   // the damage is the point here, not a finding
    }

    // The account month totals follow every change a statement can make to lines and headers,
    // and a change that would leave a line without its header is refused, so the totals can
    // never disagree with the lines the reports would read.
    void monthTotalsFollowTheLines_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a line added") << "INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, "
                                         "`line description`, amount) VALUES (1, 3, 12, 'More', 0.01)" << false;
        QTest::newRow("amount changed") << "UPDATE `transaction details` SET amount = amount - 0.01 WHERE id = 1" << false;
        QTest::newRow("line flagged deleted, as a rewrite does")
            << "UPDATE `transaction details` SET deleted = 'Yes' WHERE `transaction id` = 2" << false;
        QTest::newRow("line to another account") << "UPDATE `transaction details` SET `account id` = 13 WHERE id = 2" << false;
        QTest::newRow("line to another header") << "UPDATE `transaction details` SET `transaction id` = 2 WHERE id = 1" << false;
        QTest::newRow("line removed") << "DELETE FROM `transaction details` WHERE id = 3" << false;
        QTest::newRow("header to another month") << "UPDATE transactions SET `transaction date` = '2025-02-01' WHERE id = 1"
                                                 << false;
        QTest::newRow("header to another company") << "UPDATE transactions SET `company id` = 2 WHERE id = 2" << false;
        QTest::newRow("header described again") << "UPDATE transactions SET `transaction description` = 'x', posted = 'Yes'"
                                                << false;
        QTest::newRow("header without lines removed") << "DELETE FROM transactions WHERE id = 3" << false;
        QTest::newRow("a line for no header")
            << "INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount) "
               "VALUES (99, 1, 10, 'Lost', 5)" << true;
        QTest::newRow("line moved to no header") << "UPDATE `transaction details` SET `transaction id` = 99 WHERE id = 1"
                                                 << true;
        QTest::newRow("header with lines removed") << "DELETE FROM transactions WHERE id = 1" << true;
        QTest::newRow("header with lines renumbered") << "UPDATE transactions SET id = 50 WHERE id = 2" << true;
    }

    void monthTotalsFollowTheLines()
    {
        QFETCH(QString, change);
        QFETCH(bool, refused);
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        c->executeDirect(QStringLiteral(
            "INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, `transaction date`, "
            "`transaction description`) VALUES (1, 1, 'JE', 1, '2025-01-31', 'a'), (2, 1, 'JE', 2, '2025-03-01', 'b'), "
            "(3, 2, 'JE', 1, '2025-03-02', 'c')"));
        c->executeDirect(QStringLiteral(
            "INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, `line description`, amount) "
            "VALUES (1, 1, 10, 'A', 100.25), (1, 2, 11, 'B', -100.25), (2, 1, 10, 'C', 7), (2, 2, 12, 'D', -7)"));
        const QString totals = QStringLiteral("SELECT * FROM `account month totals` ORDER BY `account id`, month, `company id`");
        const QList<QStringList> before = storedRows(*c, totals);
        QCOMPARE(before.size(), 4);
        bool failed = false;
        try {
            c->executeDirect(change);
        } catch (const db::DbError& e) {
            failed = true;
            QCOMPARE(e.code(), 1048);   // Column 'month' cannot be null
        }
        QCOMPARE(failed, refused);
        if (refused)
            QCOMPARE(storedRows(*c, totals), before);
        // The invariants, run after the case, compare every total with its lines; headers and
        // lines left unbalanced here on purpose are not the point.
        const QStringList off = invariantViolations(*c).filter(
            QStringLiteral("an account month total that is not the sum of its live lines: "));
        QCOMPARE(off, QStringList());
        m_checked = true;
    }

    // ---- connections that drop -------------------------------------------------------------------

    // The saving connection is killed by the server before each request of the save in turn:
    // the checks, the first row, every row after it, the commit. Each time the database holds the
    // whole save or nothing; nothing comes with the program's save message, and OK again in the
    // dialog, which stays open, stores the save exactly once.
    void connectionKilledDuringSave_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("saveMessage");
        QTest::addColumn<QString>("entity");   // %1 = the save's key
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("whole");
        QTest::newRow("company with its access row")
            << "company" << CompanyNotSaved << "SELECT COUNT(*) FROM companies WHERE `company name` = '%1'"
            << "SELECT COUNT(*) FROM companies c LEFT JOIN access a ON a.`company id` = c.id WHERE c.`company name` = '%1'"
               " UNION ALL SELECT COUNT(*) FROM companies WHERE `company name` = '%1'"
            << 2;
        QTest::newRow("year with its periods")
            << "year" << YearNotSaved << "SELECT COUNT(*) FROM `financial years` WHERE `financial year description` = '%1'"
            << "SELECT COUNT(*) FROM `financial years` WHERE `financial year description` = '%1' UNION ALL "
               "SELECT COUNT(*) FROM `financial periods` p JOIN `financial years` y ON y.id = p.`financial year id` "
               "WHERE y.`financial year description` = '%1'"
            << 13;
        QTest::newRow("journal entry with its lines")
            << "journal" << QStringLiteral("Journal entry could not be saved.  Please try again.")
            << "SELECT COUNT(*) FROM transactions WHERE `transaction description` = '%1'"
            << "SELECT COUNT(*) FROM transactions WHERE `transaction description` = '%1' UNION ALL "
               "SELECT COUNT(*) FROM `transaction details` d JOIN transactions t ON t.id = d.`transaction id` "
               "WHERE t.`transaction description` = '%1'"
            << 4;
        QTest::newRow("user with its meta rows")
            << "user" << UserNotCreated << "SELECT COUNT(*) FROM wp_users WHERE user_login = '%1'"
            << "SELECT COUNT(*) FROM wp_users WHERE user_login = '%1' UNION ALL SELECT COUNT(*) FROM wp_usermeta m "
               "JOIN wp_users u ON u.ID = m.user_id WHERE u.user_login = '%1'"
            << 3;
    }

    void connectionKilledDuringSave()
    {
        QFETCH(QString, action);
        QFETCH(QString, saveMessage);
        QFETCH(QString, entity);
        QFETCH(QString, rows);
        QFETCH(int, whole);
        Books books;
        watch(*books.db);
        if (action == QLatin1String("journal"))
            books.journalReady();
        Settings settings(books.ini);
        TemporaryLayoutFolder layouts;
        TfrmMain w(settings);
        w.show();
        RegisterDriver d(w);
        w.Login(books.annie);
        QVERIFY(selectComboId(w.cbCompany, books.alpha));
        w.RefreshFilters();

        const auto valuesFor = [&](int i) {
            if (action == QLatin1String("journal"))
                return QStringList{QStringLiteral("Killed entry %1").arg(i), QStringLiteral("100.11111|Debit|10.01"),
                                   QStringLiteral("200.11111|Credit|-4"), QStringLiteral("200.11111|Credit|-6.01")};
            if (action == QLatin1String("company"))
                return QStringList{QStringLiteral("Killed %1 Ltd").arg(i)};
            if (action == QLatin1String("year"))
                return QStringList{QStringLiteral("FY %1").arg(2000 + i), QStringLiteral("%1-03-01").arg(2000 + i)};
            return QStringList{QStringLiteral("killed%1").arg(i), QStringLiteral("killed%1@example.com").arg(i),
                               QStringLiteral("Secret#1")};
        };
        const auto rowsOfSave = [&](int i) {
            qint64 total = 0;
            for (const QStringList& row : storedRows(*books.db, rows.arg(valuesFor(i)[0])))
                total += row[0].toLongLong();
            return total;
        };

        // A save nobody disturbs, to learn how many requests it makes.
        d.run(action, valuesFor(0));
        QCOMPARE(d.messages, QStringList());
        QCOMPARE(rowsOfSave(0), whole);
        const int requests = d.requests;
        QVERIFY(requests > 3);

        int refused = 0;
        for (int k = 1; k <= requests; ++k) {
            const QString key = valuesFor(k)[0];
            d.messages.clear();
            const qint64 victim = number(*w.fdcMain, QStringLiteral("SELECT CONNECTION_ID()"));
            qint64 afterFirstOk = -1;
            QStringList firstMessages;
            d.onRequest = [&](int request) {
                if (request == k)
                    killConnection(*books.db, victim);
            };
            d.afterOk = [&](QDialog& dialog, QPushButton* ok) {
                if (afterFirstOk >= 0)
                    return;   // the dialog of the second try
                d.onRequest = nullptr;
                afterFirstOk = rowsOfSave(k);
                firstMessages = d.messages;
                d.messages.clear();
                if (dialog.isVisible() && !firstMessages.isEmpty())
                    d.pressOk(ok);   // the user presses OK again
            };
            d.run(action, valuesFor(k));
            d.afterOk = nullptr;
            QVERIFY2(afterFirstOk == 0 || afterFirstOk == whole,
                     qPrintable(QStringLiteral("killed before request %1: %2 of %3 rows").arg(k).arg(afterFirstOk).arg(whole)));
            if (afterFirstOk == 0) {
                ++refused;
                QCOMPARE(firstMessages, QStringList{saveMessage});
            } else {
                QCOMPARE(firstMessages, QStringList());
            }
            QCOMPARE(d.messages, QStringList());
            const qint64 stored = number(*books.db, entity.arg(key));
            count(stored);
            QCOMPARE(stored, 1);
            QCOMPARE(rowsOfSave(k), whole);
        }
        qInfo("%d requests, %d kills inside the save", requests, refused);
        QVERIFY(refused > 0);   // some kills landed inside the transaction
    }

    // The server goes down and comes back while the program sits idle: the next refresh opens a
    // new connection and shows what is there now, without a message.
    void serverRestartedWhileIdle()
    {
        const QString base = QStringLiteral("/tmp/orvane-rel-%1").arg(QCoreApplication::applicationPid());
        QCOMPARE(serverScript(QStringLiteral("mariadb_start"), base), 0);
        const auto stop = qScopeGuard([&] {
            serverScript(QStringLiteral("mariadb_stop"), base);
            QDir(base).removeRecursively();
        });
        db::ServerSettings server = testsupport::serverSettings();
        server.server = base + QStringLiteral("/mariadb.sock");
        {
            auto admin = testsupport::connect(server);
            admin->executeDirect(QStringLiteral("CREATE DATABASE books"));
            admin->executeDirect(QStringLiteral("USE books"));
            db::runScript(*admin, QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/schema.sql"));
            db::runScript(*admin, QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/objects.sql"));
        }
        server.database = QStringLiteral("books");
        auto c = testsupport::connect(server);
        const int annie = sample::addUser(*c, "annie", "annie@example.com", "Secret#1");
        sample::grantAdmin(*c, sample::addCompany(*c, "Alpha Ltd"), annie);
        c.reset();

        QTemporaryDir folder;
        TemporaryLayoutFolder layouts;
        Settings settings(testsupport::writeSettingsFile(folder.path(), server));
        TfrmMain w(settings);
        w.show();
        RegisterDriver d(w);
        w.Login(annie);
        QCOMPARE(entries(w.cbCompany), QStringList{"Alpha Ltd"});

        QCOMPARE(serverScript(QStringLiteral("mariadb_stop"), base), 0);
        QCOMPARE(serverScript(QStringLiteral("mariadb_start"), base), 0);
        c = testsupport::connect(server);
        sample::grantAdmin(*c, sample::addCompany(*c, "Beta Ltd"), annie);

        w.RefreshFilters();
        QCOMPARE(d.messages, QStringList());
        QCOMPARE(entries(w.cbCompany), (QStringList{"All", "Alpha Ltd", "Beta Ltd"}));
        checkInvariantsNow(*c);
    }

    // ---- hostile text ------------------------------------------------------------------------------

    // Every text of the corpus typed into one box of a window that reaches the database: it is
    // stored and read back byte for byte as the box holds it, or refused with one of the
    // program's messages with nothing changed. Nothing else changes, and no database error shows.
    // In the values, %1 is the hostile text, {n} a running number and {day} the next year's first day.
    void hostileText_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("readBack");   // the stored text in hexadecimal, when stored
        QTest::addColumn<int>("added");          // rows a stored value brings; 0: always refused
        QTest::addColumn<QStringList>("more");   // texts for this box besides the corpus
        QTest::newRow("company name") << "company" << QStringList{"%1"} << "edtCompanyName"
                                      << "SELECT HEX(`company name`) FROM companies ORDER BY id DESC LIMIT 1" << 2 << QStringList{};
        QTest::newRow("cost centre description") << "costcentre" << QStringList{"{n}", "%1"} << "edtCostCentreDescription"
                                                 << "SELECT HEX(`cost centre description`) FROM `cost centres` ORDER BY id DESC LIMIT 1"
                                                 << 1 << QStringList{};
        QTest::newRow("year description") << "year" << QStringList{"%1", "{day}"} << "edtFinancialYearDescription"
                                          << "SELECT HEX(`financial year description`) FROM `financial years` ORDER BY id DESC LIMIT 1"
                                          << 13 << QStringList{};
        QTest::newRow("period description") << "year" << QStringList{"Year {n}", "{day}", "%1"} << "sg"
                                            << "SELECT HEX(`period description`) FROM `financial periods` "
                                               "WHERE `period number` = 1 ORDER BY id DESC LIMIT 1"
                                            << 13 << QStringList{};
        QTest::newRow("registration user name") << "user" << QStringList{"%1", "u{n}@example.com", "Secret#1"} << "edtUsername"
                                                << "SELECT HEX(user_login) FROM wp_users ORDER BY ID DESC LIMIT 1" << 3 << QStringList{};
        QTest::newRow("registration e-mail") << "user" << QStringList{"mail{n}", "%1", "Secret#1"} << "edtEmail"
                                             << "SELECT HEX(user_email) FROM wp_users ORDER BY ID DESC LIMIT 1" << 3
                                             << QStringList{"100%_pure@example.com", "__%%@example.com", "x--comment@example.com",
                                                            "o.brien+tag@example.com", QString(38, 'e') + "@example.com",
                                                            QString(39, 'f') + "@example.com"};
        QTest::newRow("registration password") << "user" << QStringList{"pass{n}", "pass{n}@example.com", "%1"} << "edtPassword"
                                               << "SELECT user_pass FROM wp_users ORDER BY ID DESC LIMIT 1" << 3 << QStringList{};
        QTest::newRow("journal entry description") << "journal" << QStringList{"%1", "100.11111|Debit|5", "200.11111|Credit|-5"}
                                                   << "edtJournalEntryDescription"
                                                   << "SELECT HEX(`transaction description`) FROM transactions ORDER BY id DESC LIMIT 1"
                                                   << 3 << QStringList{};
        QTest::newRow("journal line description") << "journal" << QStringList{"Entry {n}", "100.11111|%1|5", "200.11111|Credit|-5"}
                                                  << "sgLine"
                                                  << "SELECT HEX(`line description`) FROM `transaction details` "
                                                     "WHERE `line nr` = 1 ORDER BY `transaction id` DESC LIMIT 1"
                                                  << 3 << QStringList{};
        QTest::newRow("login name") << "login" << QStringList{"%1", "Secret#1"} << "edtUsername" << "" << 0 << QStringList{};
        QTest::newRow("login password") << "login" << QStringList{"annie", "%1"} << "edtPassword" << "" << 0 << QStringList{};
        QTest::newRow("user added to a company") << "adduser" << QStringList{"%1"} << "edtUsername" << "" << 0 << QStringList{};
    }

    void hostileText()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, values);
        QFETCH(QString, box);
        QFETCH(QString, readBack);
        QFETCH(int, added);
        QFETCH(QStringList, more);
        Books books;
        watch(*books.db);
        if (action == QLatin1String("journal"))
            books.journalReady();
        const SlowStatements slow(*books.db);
        Settings settings(books.ini);
        TemporaryLayoutFolder layouts;
        TfrmMain w(settings);
        w.show();
        RegisterDriver d(w);
        w.Login(books.annie);
        QVERIFY(selectComboId(w.cbCompany, books.alpha));
        w.RefreshFilters();

        QDate nextYear(2001, 1, 1);
        int stored = 0;
        const QStringList corpus = hostileCorpus() + more;
        for (int i = 0; i < corpus.size(); ++i) {
            const QString hostile = corpus[i];
            QStringList filled;
            for (const QString& v : values) {
                QString value = v;
                value.replace(QLatin1String("{n}"), QString::number(100 + i))
                    .replace(QLatin1String("{day}"), nextYear.toString(Qt::ISODate))
                    .replace(QLatin1String("%1"), hostile);
                filled << value;
            }
            QString typed;
            d.afterOk = [&](QDialog& dialog, QPushButton*) {
                if (box == QLatin1String("sg"))
                    typed = dialog.findChild<StringGrid*>(box)->cell(3, 1);
                else if (box == QLatin1String("sgLine"))
                    typed = dialog.findChild<StringGrid*>(QStringLiteral("sg"))->cell(JE.LineDescription, 1);
                else
                    typed = dialog.findChild<QLineEdit*>(box)->text();
            };
            if (action == QLatin1String("login"))
                w.Logout();
            const auto before = snapshot(*books.db);
            d.messages.clear();
            d.run(action, filled);
            const auto after = snapshot(*books.db);
            const Change change = compare(before, after);
            const QString what = QStringLiteral("%1 typed into %2").arg(hostile, box);
            QVERIFY2(d.messages.size() <= 1, qPrintable(what + ": " + d.messages.join(" / ")));
            if (qEnvironmentVariableIsSet("REL_DEBUG"))
                qInfo("%s -> %s", qPrintable(what), qPrintable(d.messages.join(" / ")));
            if (!d.messages.isEmpty()) {
                QVERIFY2(isProgramRefusal(d.messages[0]), qPrintable(what + ": " + d.messages[0]));
                QVERIFY2(change.added == 0 && change.removed == 0, qPrintable(what + " was refused, yet rows changed"));
                continue;
            }
            QVERIFY2(added > 0, qPrintable(what + " was let through"));
            QVERIFY2(change.added == added && change.removed == 0,
                     qPrintable(QStringLiteral("%1: %2 rows added, %3 changed").arg(what).arg(change.added).arg(change.removed)));
            ++stored;
            if (box == QLatin1String("edtPassword")) {
                // Only the digest is stored, and the password as typed logs the new user in.
                QCOMPARE(first(*books.db, readBack), wp_hash_password(typed, settings.pepperCores()));
                w.Logout();
                d.run(QStringLiteral("login"), {filled[0], typed});
                QCOMPARE(d.messages, QStringList());
                QCOMPARE(w.userId(), int(number(*books.db, QStringLiteral("SELECT MAX(ID) FROM wp_users"))));
                w.Login(books.annie);
                QVERIFY(selectComboId(w.cbCompany, books.alpha));
            } else {
                QCOMPARE(first(*books.db, readBack), hexOf(typed));
                // An edit box takes 50 characters (a grid cell takes what its column holds), and the
                // user name box turns capitals into small letters.
                QString expected = box.startsWith(QLatin1String("sg")) ? hostile : hostile.left(50);
                if (box == QLatin1String("edtUsername"))
                    expected = LowerCaseLatinLetters(expected);
                QVERIFY2(typed == expected, qPrintable(what + " was stored as " + typed));
            }
            if (action == QLatin1String("year"))
                nextYear = nextYear.addYears(1);
        }
        d.afterOk = nullptr;
        if (added > 0)
            QVERIFY(stored > 0);
        // No SLEEP of the corpus ran: the server saw no statement of this case run long.
        QCOMPARE(slow.found(), QStringList());
    }

    // The watch on slow statements sees a SLEEP the program's connection runs, in a prepared
    // statement with a bound value as the program sends all typed text: an empty watch above
    // means no SLEEP ran, not that the watch is blind.
    void sleepIsSeenByTheServer()
    {
        Books books;
        watch(*books.db);
        const SlowStatements slow(*books.db);
        Settings settings(books.ini);
        TemporaryLayoutFolder layouts;
        TfrmMain w(settings);
        db::Query quick(*w.fdcMain);
        quick.setSql({QStringLiteral("SELECT SLEEP(:Seconds) AS slept")});
        quick.bind(QStringLiteral("Seconds"), 0.1);
        quick.open();
        QCOMPARE(slow.found(), QStringList());
        db::Query sleeper(*w.fdcMain);
        sleeper.setSql({QStringLiteral("SELECT SLEEP(:Seconds) AS slept")});
        sleeper.bind(QStringLiteral("Seconds"), SlowStatements::Seconds + 0.2);
        sleeper.open();
        const QStringList found = slow.found();
        QCOMPARE(found.size(), 1);
        QVERIFY2(found[0].contains(QLatin1String("SLEEP(")), qPrintable(found[0]));
    }

    // ---- secrets ---------------------------------------------------------------------------------

    // A database password and pepper cores nobody could guess, through a start, a login, a save,
    // a connection the server refuses and a crash: none of them shows in any output, layout
    // file, temporary file or anything the crash leaves.
    void secretsStayHidden()
    {
        Books books;
        watch(*books.db);
        const auto random = [] { return QString::number(QRandomGenerator::global()->generate64(), 36); };
        const auto pick = [](const char* from, int length) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += QLatin1Char(from[QRandomGenerator::global()->bounded(int(qstrlen(from)))]);
            return text;
        };
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const QString password = QStringLiteral("DbPw") + random();
        const QString wrongPassword = QStringLiteral("DbPwWrong") + random();
        const PepperCores peppers{pick(letters, 4) + pick("0123456789", 4),
                                  pick(letters, 4) + QLatin1Char(' ') + pick(letters, 6) + pick("0123456789", 3)};
        const QStringList secrets = {password, wrongPassword, peppers.shortCore, peppers.longCore};
        const QString account = QStringLiteral("rel_%1").arg(QCoreApplication::applicationPid());
        books.db->executeDirect(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(account));
        books.db->executeDirect(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'").arg(account, password));
        const auto dropUser = qScopeGuard([&] {
            books.db->executeDirect(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(account));
        });
        books.db->executeDirect(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'localhost'").arg(books.server.database, account));
        books.db->executeDirect(QStringLiteral("UPDATE wp_users SET user_pass = '%1' WHERE ID = %2")
                                    .arg(wp_hash_password(QStringLiteral("Secret#1"), peppers)).arg(books.annie));

        const auto writeIni = [&](const QString& folder, const QString& pw) {
            db::ServerSettings server = books.server;
            server.userName = account;
            server.password = pw;
            QDir().mkpath(folder);
            const QString path = testsupport::writeSettingsFile(folder, server);
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Digest/ShortPepperCore"), peppers.shortCore);
            ini.setValue(QStringLiteral("Digest/LongPepperCore"), peppers.longCore);
            return path;
        };
        const QDateTime since = QDateTime::currentDateTime().addSecs(-2);
        const QString good = writeIni(books.folder.path() + QStringLiteral("/good"), password);
        const QString wrong = writeIni(books.folder.path() + QStringLiteral("/wrong"), wrongPassword);

        QProcessEnvironment env = books.environment();
        env.insert(QStringLiteral("REL_LOGIN"), QStringLiteral("annie"));
        env.insert(QStringLiteral("REL_PASSWORD"), QStringLiteral("Secret#1"));
        Saver saver, refused;
        saver.process->setProcessChannelMode(QProcess::MergedChannels);
        refused.process->setProcessChannelMode(QProcess::MergedChannels);
        saver.start({good, "0", "0", books.barrier, "0", "0", "company", "Secret Save Ltd"}, env);
        refused.start({wrong, "0", "0", books.barrier, "0", "0", "none"}, env);
        QVERIFY(saver.finish());
        QVERIFY(refused.finish());

        // A run that crashes in the middle of a save, its secrets in memory: killed with SIGABRT
        // while it holds the save open, in a folder of its own and allowed a core file, so that
        // whatever the crash leaves is there to search.
        const QString crashFolder = books.folder.path() + QStringLiteral("/crash");
        QDir().mkpath(crashFolder);
        Saver crashed;
        crashed.process->setProcessChannelMode(QProcess::MergedChannels);
        crashed.process->setWorkingDirectory(crashFolder);
        crashed.process->setChildProcessModifier([] {
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_CORE, &unlimited);
        });
        crashed.start({good, QString::number(books.annie), "0", books.barrier, "99", "5", "company", "Crash Ltd"}, env);
        QVERIFY(crashed.waitForLine("barrier"));
        QCOMPARE(::kill(pid_t(crashed.process->processId()), SIGABRT), 0);
        QVERIFY(crashed.process->waitForFinished(60000));
        crashed.read();
        crashed.lines << QString::fromUtf8(crashed.process->readAll()).split(QLatin1Char('\n'));
        QCOMPARE(crashed.process->exitStatus(), QProcess::CrashExit);
        QCOMPARE(number(*books.db, "SELECT COUNT(*) FROM companies WHERE `company name` = 'Crash Ltd'"), 0);
        qInfo("the crash left %s in its folder",
              qPrintable(QDir(crashFolder).entryList(QDir::Files | QDir::Hidden).join(QLatin1String(", "))));
        // Where the kernel writes core files into the crashing process's folder, a process that
        // lets itself be dumped does leave one there, and the search finds a secret in it.
        QFile pattern(QStringLiteral("/proc/sys/kernel/core_pattern"));
        const QString corePattern = pattern.open(QIODevice::ReadOnly) ? QString::fromUtf8(pattern.readAll()).trimmed() : QString();
        if (!corePattern.isEmpty() && !corePattern.startsWith(QLatin1Char('|')) && !corePattern.contains(QLatin1Char('/'))) {
            const QString controlFolder = books.folder.path() + QStringLiteral("/control");
            QDir().mkpath(controlFolder);
            QProcess control;
            control.setWorkingDirectory(controlFolder);
            control.setChildProcessModifier([] {
                const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
                ::setrlimit(RLIMIT_CORE, &unlimited);
            });
            control.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("kept=$1; kill -ABRT $$"),
                                                   QStringLiteral("_"), password});
            QVERIFY(control.waitForFinished(60000));
            QCOMPARE(control.exitStatus(), QProcess::CrashExit);
            QVERIFY(!filesHolding(controlFolder, {password}, {}, std::numeric_limits<qint64>::max()).isEmpty());
        } else {
            qInfo("core files go to \"%s\", not to the crashing process's folder", qPrintable(corePattern));
        }

        // The runs did what they should: the save is stored, the refused connection said so.
        QCOMPARE(saver.process->exitCode(), 0);
        QCOMPARE(saver.messages(), QStringList());
        QCOMPARE(number(*books.db, "SELECT COUNT(*) FROM companies WHERE `company name` = 'Secret Save Ltd'"), 1);
        QCOMPARE(refused.process->exitCode(), 2);
        QCOMPARE(refused.messages().size(), 1);
        QVERIFY2(refused.messages()[0].contains(QLatin1String("Access denied")), qPrintable(refused.messages()[0]));
        // The layout folder that is searched below is the one the runs wrote their layouts to.
        QVERIFY(QDirIterator(books.dataHome, QDir::Files, QDirIterator::Subdirectories).hasNext());

        // The search finds a secret where one is: in the settings file.
        QCOMPARE(filesHolding(books.folder.path() + QStringLiteral("/good"), {password}).size(), 1);

        QStringList hits;
        for (const Saver* run : {&saver, &refused, &crashed})
            for (const QString& secret : secrets)
                if (run->lines.join(QLatin1Char('\n')).contains(secret))
                    hits << QStringLiteral("output of a run");
        hits << filesHolding(books.dataHome, secrets) << filesHolding(books.temp, secrets)
             << filesHolding(crashFolder, secrets, {}, std::numeric_limits<qint64>::max())
             << filesHolding(QDir::tempPath(), secrets, since).filter(QRegularExpression(QStringLiteral("^(?!")
                                                                                        + QRegularExpression::escape(books.folder.path())
                                                                                        + QStringLiteral(")")));
        tally.secrets += int(hits.size());
        QCOMPARE(hits, QStringList());
    }

    // ---- the settings file scripts/run writes -------------------------------------------------------

    // scripts/run writes the settings file, with the database password in it, through
    // write_settings_file. What that leaves is readable and writable by its owner alone: a new
    // file, one written under an open umask, and one an earlier run left readable by everybody;
    // and a reader who had the old file open does not read the new text through it.
    void settingsFileOfTheRunScript_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("umask");
        QTest::newRow("new file") << false << "077";
        QTest::newRow("new file, open umask") << false << "000";
        QTest::newRow("file readable by all already there") << true << "022";
    }

    void settingsFileOfTheRunScript()
    {
        QFETCH(bool, existing);
        QFETCH(QString, umask);
        m_checked = true;   // no database here
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/Orvane Accounting.ini");
        const QString secret = QStringLiteral("DbPw") + QString::number(QRandomGenerator::global()->generate64(), 36);
        const QString text = QStringLiteral("[Database]\nPassword=\"%1\"\n").arg(secret);
        QFile earlier(path);
        if (existing) {
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("[Database]\nPassword=\"old\"\n");
            earlier.close();
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
            QVERIFY(earlier.open(QIODevice::ReadOnly));   // somebody who could read it then
        }
        QProcess bash;
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"),
                                            QStringLiteral("set -e; umask \"$2\"; . \"$1\"; write_settings_file \"$3\""),
                                            QStringLiteral("_"), QStringLiteral(ORVANE_SOURCE_DIR "/scripts/lib/settings.sh"),
                                            umask, path});
        QVERIFY(bash.waitForStarted());
        bash.write(text.toUtf8());
        bash.closeWriteChannel();
        QVERIFY(bash.waitForFinished());
        QCOMPARE(bash.exitCode(), 0);

        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(QString::number(status.st_mode & 07777, 8), QStringLiteral("600"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), text);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Orvane Accounting.ini"});
        if (existing) {
            const bool seen = earlier.readAll().contains(secret.toUtf8());
            tally.secrets += seen ? 1 : 0;
            QVERIFY2(!seen, "the new password reached a reader of the old file");
        }

        // scripts/run writes its settings file this way and no other.
        QFile run(QStringLiteral(ORVANE_SOURCE_DIR "/scripts/run"));
        QVERIFY(run.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(run.readAll());
        QVERIFY(script.contains(QLatin1String("write_settings_file \"$ini\" <<")));
        QVERIFY(!script.contains(QRegularExpression(QStringLiteral(">>?\\s*\"\\$ini\""))));
    }

    // ---- several users at the same moment ---------------------------------------------------------

    // Two desktops save the same thing; both have passed the program's read-before-write checks
    // when they write (they wait for each other at the first request that writes or begins the
    // save). One save is stored, the other user is told so in the program's words.
    void sameThingSavedByTwoUsers_data() { sameThingRows(); }

    void sameThingSavedByTwoUsers()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(int, at);
        QFETCH(QString, stored);
        QFETCH(QStringList, refusals);
        Books books;
        watch(*books.db);
        Saver a, b;
        a.start(books.saver(books.annie, 2, at, action, first), books.environment());
        b.start(books.saver(books.bert, 2, at, action, second), books.environment());
        QVERIFY(a.finish());
        QVERIFY(b.finish());
        QCOMPARE(a.process->exitCode(), 0);
        QCOMPARE(b.process->exitCode(), 0);
        QVERIFY2(a.lines.contains("barrier") && b.lines.contains("barrier"), "both savers reached the write");

        const qint64 count = number(*books.db, stored);
        TestReliability::count(count);
        QCOMPARE(count, 1);
        // The winner hears nothing; the loser hears one of the program's own messages.
        QStringList heard = a.messages() + b.messages();
        QCOMPARE(heard.size(), 1);
        QVERIFY2(refusals.contains(heard[0]), qPrintable(heard[0]));
    }

    // Eight desktops enter a hundred journal entries each, four into each of two companies, all
    // at once (held until all eight have pressed OK on their first), through the editor: entries
    // of 1 to 100 lines in a mix each saver draws from a seed of its own. Every entry accepted
    // without a message is stored once, whole and as typed, under a number of its own (the
    // invariants); every entry refused is not stored, and its user was told why in the
    // program's words.
    void journalLoad()
    {
        Books books;
        watch(*books.db);
        books.journalReady();
        const int saverCount = 8;
        const int entryCount = 100;
        struct Plan {
            int user = 0;
            int company = 0;
            QList<MixedEntry> entries;
            Saver saver;
        };
        std::vector<Plan> plans(saverCount);
        for (int s = 0; s < saverCount; ++s) {
            Plan& plan = plans[size_t(s)];
            plan.user = s % 2 ? books.bert : books.annie;
            plan.company = s < saverCount / 2 ? books.alpha : books.beta;
            const QStringList accounts = plan.company == books.alpha ? QStringList{"100.11111", "200.11111"}
                                                                     : QStringList{"100.11111"};
            const QString tag = QStringLiteral("Saver %1").arg(s + 1);
            const quint32 seed = 1300 + quint32(s);
            plan.entries = journalMix(seed, entryCount, tag, accounts);
            QStringList args = books.saver(plan.user, saverCount, 1, "journalmix",
                                           {QString::number(seed), QString::number(entryCount), tag, accounts.join(',')});
            args[2] = QString::number(plan.company);
            plan.saver.start(args, books.environment());
        }

        // What must be stored: per description its company, its user and its lines as typed.
        LoadOutcome outcome;
        for (Plan& plan : plans) {
            QVERIFY(plan.saver.finish(240000));
            QCOMPARE(plan.saver.process->exitCode(), 0);
            QVERIFY(plan.saver.lines.contains("barrier") && plan.saver.lines.contains("done"));
            addOutcome(outcome, plan.entries, plan.saver.lines, plan.company, plan.user);
        }
        QCOMPARE(outcome.unexpected, QStringList());
        const QMap<QString, QStringList>& expected = outcome.saved;
        const qint64 expectedLines = outcome.savedLines;

        const QMap<QString, QStringList> stored = storedEntries(*books.db, QStringLiteral("%"));
        const QMap<QString, int> headers = headerCounts(*books.db, QStringLiteral("%"));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const int times = headers.value(it.key());
            TestReliability::count(times);
        }
        for (const QString& description : outcome.refused)
            tally.duplicated += headers.value(description);   // its user will type it again
        qInfo("%lld entries of %lld lines stored; %d saves refused", qint64(expected.size()), expectedLines,
              outcome.refusedSaves);
        QCOMPARE(headers.size(), expected.size());
        QCOMPARE(stored, expected);
        QCOMPARE(number(*books.db, "SELECT COUNT(*) FROM `transaction details`"), expectedLines);
        QVERIFY(expected.size() > saverCount * entryCount / 2);
    }

    // A desktop that dies in the middle of its save (its process killed, its connection gone with
    // it) holds nobody up: the server rolls its half back and the next saver stores the same
    // company in full.
    void saverKilledMidSave()
    {
        Books books;
        watch(*books.db);
        Saver held, next;
        // The fifth request of the company save comes after the company row is written, inside
        // the save's transaction; the saver waits there for a party that never comes.
        held.start(books.saver(books.annie, 99, 5, "company", {"Held Ltd"}), books.environment());
        QVERIFY(held.waitForLine("barrier"));
        QCOMPARE(number(*books.db, "SELECT COUNT(*) FROM information_schema.INNODB_TRX t JOIN information_schema.PROCESSLIST p "
                                    "ON p.ID = t.trx_mysql_thread_id WHERE p.DB = DATABASE()"), 1);
        next.start(books.saver(books.bert, 0, 0, "company", {"Held Ltd"}), books.environment());
        QVERIFY(next.waitForLine("started"));
        held.process->kill();   // SIGKILL
        QVERIFY(held.process->waitForFinished(10000));
        QVERIFY(next.finish());
        QCOMPARE(next.process->exitCode(), 0);
        QCOMPARE(next.messages(), QStringList());
        const qint64 count = number(*books.db, "SELECT COUNT(*) FROM companies WHERE `company name` = 'Held Ltd'");
        TestReliability::count(count);
        QCOMPARE(count, 1);
        QCOMPARE(storedRows(*books.db, "SELECT a.`wp_user id`, a.administrator FROM access a JOIN companies c "
                                   "ON c.id = a.`company id` WHERE c.`company name` = 'Held Ltd'"),
                 (QList<QStringList>{{QString::number(books.bert), "Yes"}}));
    }
};

QTEST_MAIN(TestReliability)
#include "tst_reliability.moc"
