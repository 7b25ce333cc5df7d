// The program on a Galera cluster of three nodes (galera.sh starts them and makes the database
// before this runs): the reliability suite's journal load with its savers spread over the nodes,
// once with every node up and once with a node killed in the middle and started again; two users
// on two nodes saving the same thing in a register; a desktop whose node is killed. Afterwards
// every node holds the same rows, the invariants hold on each, nothing a user was told was saved
// is missing and nothing is stored twice. The run ends with one line of counts.

#include "tests/reliability/Invariants.h"
#include "tests/reliability/JournalBooks.h"
#include "tests/reliability/JournalMix.h"
#include "tests/reliability/RegisterDriver.h"
#include "tests/reliability/SameThing.h"
#include "tests/reliability/Saver.h"

#include "base/Money.h"
#include "orvane/journal/EntryLife.h"
#include "orvane/main/Startup.h"
#include "platform/ui/ComboId.h"
#include "shared/Settings.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/RunHandler.h"
#include "tests/orvane/SampleData.h"
#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

namespace {

const QString Base = qEnvironmentVariable("ORVANE_CLUSTER_BASE");
const int FirstPort = qEnvironmentVariableIntValue("ORVANE_CLUSTER_PORT");
constexpr int Nodes = 3;

struct Tally {
    int saves = 0;
    int kills = 0;
    int lost = 0;
    int duplicated = 0;
    int violations = 0;
    int refused = 0;   // saves whose user was told they were not saved
    int partial = 0;   // saves stored in part
    int posts = 0;     // postings of one entry asked for
    int postsRefused = 0;
    bool nodesEqual = true;
} tally;

// Root on the cluster's database, through the nodes from `first` on, round to the one before.
db::ServerSettings nodesFrom(int first, const QString& database = QStringLiteral("orvane"))
{
    db::ServerSettings settings;
    QStringList servers;
    for (int i = 0; i < Nodes; ++i)
        servers << QStringLiteral("127.0.0.1:%1").arg(FirstPort + 1 + (first - 1 + i) % Nodes);
    settings.server = servers.join(u',');
    settings.port = unsigned(FirstPort + first);
    settings.database = database;
    settings.userName = QStringLiteral("root");
    return settings;
}

// One node alone: what that node itself holds.
std::unique_ptr<db::Connection> onNode(int n, const QString& database)
{
    db::ServerSettings settings = nodesFrom(n, database);
    settings.server = QStringLiteral("127.0.0.1");
    return db::Connection::openMariaDb(settings);
}

QString firstCell(db::Connection& c, const QString& sql)
{
    return storedRows(c, sql).value(0).value(0);
}

bool galera(const QString& command, int node = 0)
{
    QStringList args{QStringLiteral(CLUSTER_DIR "/galera.sh"), command, Base, QString::number(FirstPort)};
    if (node > 0)
        args << QString::number(node);
    return QProcess::execute(QStringLiteral("bash"), args) == 0;
}

// Once every node is in step and has applied all the cluster committed.
bool nodesSettled()
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QSet<QString> committed;
        bool synced = true;
        for (int n = 1; n <= Nodes && synced; ++n) {
            try {
                auto c = onNode(n, {});
                synced = storedRows(*c, "SHOW STATUS LIKE 'wsrep_local_state_comment'").value(0).value(1) == "Synced";
                committed << storedRows(*c, "SHOW STATUS LIKE 'wsrep_last_committed'").value(0).value(1);
            } catch (const db::DbError&) {
                synced = false;
            }
        }
        if (synced && committed.size() == 1)
            return true;
        QThread::msleep(200);
    }
    return false;
}

// Everything the program writes, per table, as the node holds it.
QStringList contents(db::Connection& c)
{
    QStringList tables;
    for (const char* table : {"wp_users", "wp_usermeta", "companies", "access", "`cost centres`", "accounts",
                              "`financial years`", "`financial periods`", "transactions", "`transaction details`",
                              "`account month totals`", "`account year totals`", "`journal history`"})
        tables << QLatin1String(table) + u' '
                      + storedRows(c, QStringLiteral("CHECKSUM TABLE ") + QLatin1String(table)).value(0).value(1);
    return tables;
}

// The invariants on every node, and whether the nodes hold the same rows.
void checkEveryNode(const QString& database)
{
    QVERIFY(nodesSettled());
    QStringList reference;
    for (int n = 1; n <= Nodes; ++n) {
        auto c = onNode(n, database);
        const QStringList violations = invariantViolations(*c);
        tally.violations += int(violations.size());
        QVERIFY2(violations.isEmpty(), qPrintable(QStringLiteral("node %1: ").arg(n) + violations.join(" / ")));
        const QStringList held = contents(*c);
        if (n == 1)
            reference = held;
        tally.nodesEqual = tally.nodesEqual && held == reference;
        QCOMPARE(held, reference);
    }
}

// One row of counts, blank-separated: each of `counts` is a statement giving one number.
QString counts(const QStringList& statements)
{
    QStringList parts;
    for (const QString& statement : statements)
        parts << u'(' + statement + u')';
    return QStringLiteral("SELECT CONCAT_WS(' ', ") + parts.join(QStringLiteral(", ")) + u')';
}

// What each node holds of the things the races contend for, and the invariants it breaks: said
// when a race ends otherwise than with one user told, to show which save went where.
QString raceRowsOnEveryNode(const QString& database)
{
    QStringList said;
    for (int n = 1; n <= Nodes; ++n) {
        auto c = onNode(n, database);
        said << QStringLiteral("node %1:").arg(n);
        for (const char* sql : {"SELECT id, `company name` FROM companies",
                                "SELECT id, `company id`, `wp_user id`, administrator FROM access",
                                "SELECT id, `company id`, `cost centre number`, `cost centre description` FROM `cost centres`",
                                "SELECT id, `company id`, `financial year description` FROM `financial years`",
                                "SELECT `financial year id`, COUNT(*) FROM `financial periods` GROUP BY 1",
                                "SELECT ID, user_login FROM wp_users"}) {
            QStringList rows;
            for (const QStringList& row : storedRows(*c, QLatin1String(sql)))
                rows << row.join(u',');
            said << QStringLiteral("  %1: %2").arg(QLatin1String(sql), rows.join(QStringLiteral("; ")));
        }
        said << QStringLiteral("  invariants: ") + invariantViolations(*c).join(QStringLiteral(" / "));
    }
    return said.join(u'\n');
}

// A database on the cluster as the suite's cases need it: three users and a company the first
// two administer, and for journal entries what addJournalBooks adds.
struct Books {
    QString database;
    std::unique_ptr<db::Connection> db;
    int annie = 0, bert = 0, carol = 0, alpha = 0, beta = 0;

    // A database made afresh holds the users and the first company with its administrators only;
    // the journal's companies, cost centres, accounts and years come with `journalReady`.
    Books(const QString& name, bool make, bool journalReady) : database(name)
    {
        if (make) {
            db::Connection::openMariaDb(nodesFrom(1, {}))->executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
            const int made = QProcess::execute(QStringLiteral(DATABASE_TOOL),
                                               {QStringLiteral("--server"), nodesFrom(1).server, QStringLiteral("--user"),
                                                QStringLiteral("root"), QStringLiteral("--database"), name,
                                                QStringLiteral("create")});
            if (made != 0)
                throw std::runtime_error("orvane-database create ended with " + std::to_string(made));
        }
        db = db::Connection::openMariaDb(nodesFrom(1, name));
        annie = sample::addUser(*db, "annie", "annie@example.com", "Secret#1");
        bert = sample::addUser(*db, "bert", "bert@example.com", "Secret#1");
        carol = sample::addUser(*db, "carol", "carol@example.com", "Secret#1");
        alpha = sample::addCompany(*db, "Alpha Ltd");
        sample::grantAdmin(*db, alpha, annie);
        sample::grantAdmin(*db, alpha, bert);
        if (!journalReady)
            return;
        beta = addJournalBooks(*db, alpha, annie, bert);
    }
};

} // namespace

class TestCluster : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<Books> m_books;   // the database orvane-database made
    int m_races = 0;

    // A settings file of the program that reaches `database` on the cluster from node `home` on.
    QString settingsFile(int home, const QString& database)
    {
        const QString folder = m_folder.filePath(QStringLiteral("%1-node%2").arg(database).arg(home));
        QDir().mkpath(folder);
        return testsupport::writeSettingsFile(folder, nodesFrom(home, database));
    }

    QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("TMPDIR"), m_folder.path());
        return env;
    }

    void startSaver(Saver& saver, const QString& database, int home, int user, int company, int parties, int at,
                    const QString& action, const QStringList& values)
    {
        const QString barrier = m_folder.filePath(QStringLiteral("barrier-") + QTest::currentDataTag());
        QDir().mkpath(barrier);
        saver.start(QStringList{settingsFile(home, database), QString::number(user), QString::number(company), barrier,
                                QString::number(parties), QString::number(at), action}
                        + values,
                    environment());
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY2(!Base.isEmpty() && FirstPort > 0, "run through cluster-tests.sh, which starts the cluster");
        m_books = std::make_unique<Books>(QStringLiteral("orvane"), false, true);
    }

    void cleanupTestCase()
    {
        const QString line = QStringLiteral("cluster: %1 saves, refused %2 of %1, %3 stored in part, %4 node kills, "
                                            "%5 lost, %6 duplicated, %7 invariant violations, nodes equal: %8; "
                                            "%9 postings, refused %10")
                                 .arg(tally.saves)
                                 .arg(tally.refused)
                                 .arg(tally.partial)
                                 .arg(tally.kills)
                                 .arg(tally.lost)
                                 .arg(tally.duplicated)
                                 .arg(tally.violations)
                                 .arg(tally.nodesEqual ? "yes" : "no")
                                 .arg(tally.posts)
                                 .arg(tally.postsRefused);
        std::printf("%s\n", line.toUtf8().constData());
        QFile summary(QStringLiteral(CLUSTER_SUMMARY));
        if (summary.open(QIODevice::WriteOnly | QIODevice::Truncate))
            summary.write(line.toUtf8() + '\n');
    }

    // Six desktops, two on each node, enter journal entries into two companies at once (each
    // company from all three nodes), with a node killed in the middle and started again in the
    // second run. Every entry accepted without a message is stored once, whole and as typed,
    // under a number of its own; an entry refused is not stored, and its user heard why.
    void journalLoad_data()
    {
        QTest::addColumn<int>("killed");   // the node killed in the middle, 0 for none
        QTest::newRow("every node up") << 0;
        QTest::newRow("node 2 killed and started again") << 2;
    }

    void journalLoad()
    {
        QFETCH(int, killed);
        const Books& books = *m_books;
        const int saverCount = 6;
        const int entryCount = qEnvironmentVariableIntValue("ORVANE_CLUSTER_ENTRIES") > 0
                                   ? qEnvironmentVariableIntValue("ORVANE_CLUSTER_ENTRIES")
                                   : 12;
        struct Plan {
            int company = 0;
            int user = 0;
            QList<MixedEntry> entries;
            Saver saver;
        };
        std::vector<Plan> plans(saverCount);
        const QString run = QString::fromLatin1(QTest::currentDataTag());
        const qint64 conflictsBefore = conflicts();
        for (int s = 0; s < saverCount; ++s) {
            Plan& plan = plans[size_t(s)];
            plan.company = s < saverCount / 2 ? books.alpha : books.beta;
            plan.user = s % 2 ? books.bert : books.annie;
            const QStringList accounts = plan.company == books.alpha ? QStringList{"100.11111", "200.11111"}
                                                                     : QStringList{"100.11111"};
            const QString tag = QStringLiteral("%1 saver %2").arg(run).arg(s + 1);
            const quint32 seed = 2200 + quint32(s) + quint32(killed) * 100;
            plan.entries = journalMix(seed, entryCount, tag, accounts);
            startSaver(plan.saver, books.database, 1 + s % Nodes, plan.user, plan.company, saverCount, 1, "journalmix",
                       {QString::number(seed), QString::number(entryCount), tag, accounts.join(',')});
        }

        if (killed > 0) {
            // Once the savers are a third of the way, the node goes as in a power cut; the savers
            // on it go on through the next node, and it comes back while they work.
            const QDeadlineTimer deadline(240000);
            qsizetype begun = 0;
            while (begun < saverCount * entryCount / 3 && !deadline.hasExpired()) {
                begun = 0;
                for (Plan& plan : plans) {
                    plan.saver.process->waitForReadyRead(20);
                    plan.saver.read();
                    begun += plan.saver.lines.filter(QRegularExpression(QStringLiteral("^entry\t"))).size();
                }
            }
            QVERIFY(galera("kill", killed));
            ++tally.kills;
            QThread::sleep(2);
            QVERIFY(galera("rejoin", killed));
        }

        LoadOutcome outcome;
        for (Plan& plan : plans) {
            QVERIFY(plan.saver.process->waitForFinished(300000));
            plan.saver.read();
            plan.saver.lines << QString::fromUtf8(plan.saver.process->readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(plan.saver.process->exitCode(), 0);
            QVERIFY2(plan.saver.lines.contains("done"), qPrintable(plan.saver.lines.join(" / ")));
            addOutcome(outcome, plan.entries, plan.saver.lines, plan.company, plan.user);
        }
        QCOMPARE(outcome.unexpected, QStringList());
        const QMap<QString, QStringList>& expected = outcome.saved;
        checkEveryNode(books.database);

        const QString thisRun = run + QStringLiteral(" saver %");
        const QMap<QString, int> headers = headerCounts(*books.db, thisRun);
        tally.saves += outcome.refusedSaves;
        tally.refused += outcome.refusedSaves;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const int times = headers.value(it.key());
            ++tally.saves;
            tally.lost += times < 1 ? 1 : 0;
            tally.duplicated += times > 1 ? times - 1 : 0;
        }
        for (const QString& description : std::as_const(outcome.refused))
            tally.duplicated += headers.value(description);   // its user will type it again
        QCOMPARE(headers.size(), expected.size());
        QCOMPARE(storedEntries(*books.db, thisRun), expected);
        numbersUniqueAndUnbroken(books.database);
        qInfo("%lld entries saved; %d saves refused with the program's message; %lld saves lost to another "
              "node's at the same moment and made again",
              qint64(expected.size()), outcome.refusedSaves, conflicts() - conflictsBefore);
        // What the refused were told, by how often.
        QMap<QString, int> told;
        for (const Plan& plan : plans)
            for (const QString& message : plan.saver.messages())
                ++told[message];
        QStringList tellings;
        for (auto it = told.cbegin(); it != told.cend(); ++it)
            tellings << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
        qInfo("told: %s", qPrintable(tellings.join(QStringLiteral(" / "))));
        // With every node up most saves get through. How many do while a node is gone and comes
        // back depends on how long the cluster takes to give it up and take it in again, which
        // is this machine's speed, not the program's correctness (checked above): there saving
        // must go on, nothing more.
        if (killed == 0)
            QVERIFY2(expected.size() > saverCount * entryCount / 2, qPrintable(tellings.join(QStringLiteral(" / "))));
        else
            QVERIFY2(!expected.isEmpty(), qPrintable(tellings.join(QStringLiteral(" / "))));
    }

    // A save whose node is killed in its middle, before it sends its COMMIT or just as it is
    // about to: its user is told it was not saved, and no node holds any of it.
    void saveCutOffByItsNode_data()
    {
        QTest::addColumn<int>("fromTheEnd");   // the request of OK held while the node goes, 0 = the last
        QTest::newRow("before the commit") << 1;
        QTest::newRow("at the commit") << 0;
    }

    void saveCutOffByItsNode()
    {
        QFETCH(int, fromTheEnd);
        const Books& books = *m_books;
        const QString description = QStringLiteral("Cut off %1").arg(QString::fromLatin1(QTest::currentDataTag()));
        const QStringList entry{description, "100.11111|Cut off|10.00", "200.11111|Cut off|-10.00"};
        // How many requests OK makes for such an entry, the COMMIT last.
        Saver probe;
        startSaver(probe, books.database, 2, books.annie, books.alpha, 0, 0, "journal",
                   {QStringLiteral("Probe ") + description, entry[1], entry[2]});
        QVERIFY(probe.finish());
        const QStringList counted = probe.lines.filter(QRegularExpression(QStringLiteral("^requests\t")));
        QCOMPARE(counted.size(), 1);
        const int held = counted[0].mid(9).toInt() - fromTheEnd;

        Saver saver;
        startSaver(saver, books.database, 2, books.annie, books.alpha, 2, held, "journal", entry);
        QVERIFY(saver.waitForLine(QStringLiteral("barrier")));
        QVERIFY(galera("kill", 2));
        ++tally.kills;
        QFile release(m_folder.filePath(QStringLiteral("barrier-") + QTest::currentDataTag() + QStringLiteral("/release")));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        QVERIFY(saver.finish());
        QCOMPARE(saver.process->exitCode(), 0);
        QCOMPARE(saver.messages(), QStringList{"Journal entry could not be saved.  Please try again."});

        QVERIFY(galera("rejoin", 2));
        checkEveryNode(books.database);
        for (int n = 1; n <= Nodes; ++n) {
            const qint64 count = firstCell(*onNode(n, books.database),
                                           QStringLiteral("SELECT COUNT(*) FROM transactions WHERE "
                                                          "`transaction description` = '%1'").arg(description))
                                     .toLongLong();
            tally.duplicated += int(count);   // its user will type it again
            QCOMPARE(count, 0);
        }
    }

    // Two users on two nodes save the same thing at the same moment: both have passed the
    // program's read-before-write checks when they write. One is stored; the other user hears
    // the register's own message, never a database error.
    void sameThingSavedOnTwoNodes_data() { sameThingRows(); }

    void sameThingSavedOnTwoNodes()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(int, at);
        QFETCH(QString, stored);
        QFETCH(QStringList, refusals);
        // ORVANE_CLUSTER_RACES runs each race that many times, each on a database of its own.
        const int races = std::max(1, qEnvironmentVariableIntValue("ORVANE_CLUSTER_RACES"));
        for (int race = 1; race <= races; ++race) {
            const QString database = QStringLiteral("race_%1").arg(++m_races);
            const Books books(database, true, false);
            Saver a, b;
            startSaver(a, database, 1, books.annie, books.alpha, 2, at, action, first);
            startSaver(b, database, 2, books.bert, books.alpha, 2, at, action, second);
            for (Saver* saver : {&a, &b}) {
                QVERIFY(saver->finish());
                QCOMPARE(saver->process->exitCode(), 0);
                QVERIFY2(saver->lines.contains("barrier"), qPrintable(saver->lines.join(" / ")));
            }
            QVERIFY(nodesSettled());
            const qint64 count = firstCell(*books.db, stored).toLongLong();
            tally.lost += count < 1 ? 1 : 0;
            tally.duplicated += count > 1 ? int(count - 1) : 0;
            tally.partial += count > 1 ? 1 : 0;
            QCOMPARE(count, 1);
            const QStringList heard = a.messages() + b.messages();
            QVERIFY2(heard.size() == 1, qPrintable(a.lines.join(" / ") + QStringLiteral(" // ") + b.lines.join(" / ")
                                                   + QStringLiteral("\n") + raceRowsOnEveryNode(database)));
            QVERIFY2(refusals.contains(heard[0]), qPrintable(heard[0]));
            checkEveryNode(database);
            QDir(m_folder.filePath(QStringLiteral("barrier-") + QTest::currentDataTag())).removeRecursively();
            db::Connection::openMariaDb(nodesFrom(1, {}))->executeDirect(QStringLiteral("DROP DATABASE ") + database);
        }
        if (races > 1)
            qInfo("%d races, none stored in part", races);
    }

    // Two users post the same company's entries one at a time, each through a node of their
    // own: every posting takes the company's chain head, a row both nodes write. A posting that
    // loses to the other node's begins again as a save does; one refused after its last attempt
    // leaves its entry unposted. Afterwards each node holds one unbroken chain that verify-books
    // finds intact, and every entry is posted once or not at all.
    void postingThroughTwoNodes()
    {
        // A name of its own each run: a node may still hold the triggers of a database of the same
        // name dropped and made again through another node, and refuse with them for a while.
        const QString database = QStringLiteral("posting_%1").arg(QCoreApplication::applicationPid());
        const Books books(database, true, true);
        const QString account = QStringLiteral("SELECT accounts.id FROM accounts JOIN `cost centres` c ON "
                                               "c.id = accounts.`cost centre id` WHERE c.`company id` = %1 AND "
                                               "c.`cost centre number` = %2");
        const int first = firstCell(*books.db, account.arg(books.alpha).arg(100)).toInt();
        const int second = firstCell(*books.db, account.arg(books.alpha).arg(200)).toInt();
        const int entries = 60;
        QList<qint64> headers;
        for (int e = 1; e <= entries; ++e)
            headers << sample::addEntry(*books.db, books.alpha, 100 + e, QDate::currentDate(),
                                        {{first, QStringLiteral("%1.00").arg(e), QStringLiteral("Posted")},
                                         {second, QStringLiteral("-%1.00").arg(e), QStringLiteral("Posted")}},
                                        QStringLiteral("Posting race %1").arg(e));
        QVERIFY(nodesSettled());

        // Each poster takes the entries in turn, the other from the other end, so that they
        // meet in the middle and then post the same entries at the same moment.
        struct Poster {
            int node = 0;
            QList<qint64> order;
            int posted = 0, refused = 0, already = 0;
            QStringList errors;
        };
        Poster a, b;
        a.node = 1;
        a.order = headers;
        b.node = 2;
        std::reverse_copy(headers.cbegin(), headers.cend(), std::back_inserter(b.order));
        const auto post = [&](Poster& poster, qint64 user) {
            auto c = onNode(poster.node, database);
            for (qint64 header : poster.order) {
                try {
                    poster.posted += PostJournalEntries(*c, books.alpha, {header}, user);
                } catch (const JournalEntryRefused&) {
                    ++poster.already;   // the other had posted it
                } catch (const db::DbError& e) {
                    ++poster.refused;
                    poster.errors << QString::fromUtf8(e.what());
                }
            }
        };
        const qint64 conflictsBefore = conflicts();
        std::thread other([&] { post(b, books.bert); });
        post(a, books.annie);
        other.join();
        QVERIFY(nodesSettled());

        tally.posts += int(a.order.size() + b.order.size());
        tally.postsRefused += a.refused + b.refused;
        qInfo("posting through two nodes: %d and %d posted, %d and %d found posted by the other, %d and %d refused "
              "after their last attempt (%s); %lld postings lost to the other node's and made again",
              a.posted, b.posted, a.already, b.already, a.refused, b.refused,
              qPrintable((a.errors + b.errors).mid(0, 3).join(QStringLiteral(" / "))), conflicts() - conflictsBefore);
        const qint64 posted = firstCell(*books.db, QStringLiteral("SELECT COUNT(*) FROM transactions WHERE posted = "
                                                                  "'Yes'")).toLongLong();
        QCOMPARE(posted, qint64(a.posted + b.posted));
        QVERIFY2(posted >= entries - a.refused - b.refused, "an entry neither poster posted stayed unposted");
        QVERIFY(posted > 0);
        checkEveryNode(database);
        for (int n = 1; n <= Nodes; ++n) {
            QProcess tool;
            tool.setProcessChannelMode(QProcess::MergedChannels);
            tool.start(QStringLiteral(DATABASE_TOOL),
                       {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                        QString::number(FirstPort + n), QStringLiteral("--user"), QStringLiteral("root"),
                        QStringLiteral("--database"), database, QStringLiteral("verify-books")});
            QVERIFY(tool.waitForFinished(120000));
            const QString said = QString::fromUtf8(tool.readAll());
            QVERIFY2(tool.exitCode() == 0, qPrintable(QStringLiteral("node %1: ").arg(n) + said));
            QVERIFY2(said.contains(QStringLiteral("\"Alpha Ltd\": %1 posted entries, chain intact").arg(posted)),
                     qPrintable(said));
        }
        db::Connection::openMariaDb(nodesFrom(1, {}))->executeDirect(QStringLiteral("DROP DATABASE ") + database);
    }

    // A save on node 1 is held just after its first write while the same save made through
    // node 2 is stored. Node 1 applies that write and throws the held save's transaction away
    // while the held save is idle; the held save's next request is a statement prepare, whose
    // answer cannot say so. The held save is then made again whole, or refused with its
    // register's message; nothing of it is stored in part, and the winner's save is whole.
    void saveThrownAwayByAnotherNode_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("winner");
        QTest::addColumn<int>("at");   // the held request; 0 or less: counted from the COMMIT back
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("refusedWhole");   // the counts when the held save was refused
        QTest::addColumn<QStringList>("refusals");
        // The requests of OK: the name check, START TRANSACTION, the empty company, its INSERT,
        // then the company read back by its name, the first statement prepared after the write.
        QTest::newRow("company") << "company" << QStringList{"Thrown Ltd"} << QStringList{"Thrown Ltd"} << 5
                                 << counts({"SELECT COUNT(*) FROM companies WHERE `company name` = 'Thrown Ltd'",
                                            "SELECT COUNT(*) FROM access a JOIN companies c ON c.id = a.`company id` "
                                            "WHERE c.`company name` = 'Thrown Ltd'",
                                            "SELECT COUNT(*) FROM access WHERE `company id` NOT IN (SELECT id FROM companies)"})
                                 << "1 1 0" << "1 1 0" << QStringList{QStringLiteral("Company could not be saved.  Please try again.")};
        // The description check, the company's latest year, START TRANSACTION, the empty year,
        // its INSERT, then the year read back.
        QTest::newRow("year") << "year" << QStringList{"FY Thrown", "2021-03-01"} << QStringList{"FY Thrown", "2021-03-01"} << 6
                              << counts({"SELECT COUNT(*) FROM `financial years` WHERE `financial year description` = 'FY Thrown'",
                                         "SELECT COUNT(*) FROM `financial periods` p JOIN `financial years` y "
                                         "ON y.id = p.`financial year id` WHERE y.`financial year description` = 'FY Thrown'",
                                         "SELECT COUNT(*) FROM `financial periods` "
                                         "WHERE `financial year id` NOT IN (SELECT id FROM `financial years`)"})
                              << "1 12 0" << "1 12 0" << QStringList{QStringLiteral("Financial year could not be saved.  Please try again.")};
        // The two checks, START TRANSACTION, the empty user, its INSERT, then its id read back.
        QTest::newRow("user") << "user" << QStringList{"thrown", "held@example.com", "Secret#1"}
                              << QStringList{"thrown", "winner@example.com", "Secret#1"} << 6
                              << counts({"SELECT COUNT(*) FROM wp_users WHERE user_login = 'thrown'",
                                         "SELECT COUNT(*) FROM wp_usermeta m JOIN wp_users u ON u.ID = m.user_id "
                                         "WHERE u.user_login = 'thrown'",
                                         "SELECT COUNT(*) FROM wp_usermeta WHERE user_id NOT IN (SELECT ID FROM wp_users)"})
                              << "1 2 0" << "1 2 0" << QStringList{QStringLiteral("User could not be created.  Please try again.")};
        // Two entries of one company, under the same number: the held one's lines are read by
        // the id of its header, a statement prepared anew for every entry; then two lines and
        // the COMMIT. The held entry is made again under the next number; when its attempts run
        // out (a cluster slowed down), it is refused and none of it is stored.
        QTest::newRow("journal") << "journal" << QStringList{"Thrown held", "100.11111|Held|7.00", "200.11111|Held|-7.00"}
                                 << QStringList{"Thrown winner", "100.11111|Won|8.00", "200.11111|Won|-8.00"} << -3
                                 << counts({"SELECT COUNT(*) FROM transactions WHERE `transaction description` LIKE 'Thrown %'",
                                            "SELECT COUNT(*) FROM `transaction details` d JOIN transactions t "
                                            "ON t.id = d.`transaction id` WHERE t.`transaction description` LIKE 'Thrown %' "
                                            "AND d.deleted = 'No'",
                                            "SELECT COUNT(DISTINCT `transaction number`) FROM transactions "
                                            "WHERE `transaction description` LIKE 'Thrown %'"})
                                 << "2 4 2" << "1 2 1"
                                 << QStringList{QStringLiteral("Journal entry could not be saved.  Please try again.")};
    }

    void saveThrownAwayByAnotherNode()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, held);
        QFETCH(QStringList, winner);
        QFETCH(int, at);
        QFETCH(QString, stored);
        QFETCH(QString, whole);
        QFETCH(QString, refusedWhole);
        QFETCH(QStringList, refusals);
        std::unique_ptr<Books> fresh;
        if (action != QLatin1String("journal"))
            fresh = std::make_unique<Books>(QStringLiteral("thrown_%1").arg(++m_races), true, false);
        const Books& books = fresh ? *fresh : *m_books;
        int request = at;
        if (at <= 0) {
            Saver probe;
            startSaver(probe, books.database, 1, books.annie, books.alpha, 0, 0, action,
                       QStringList{QStringLiteral("Probe ") + held[0]} + held.mid(1));
            QVERIFY(probe.finish());
            const QStringList counted = probe.lines.filter(QRegularExpression(QStringLiteral("^requests\t")));
            QCOMPARE(counted.size(), 1);
            request = counted[0].mid(9).toInt() + at;
        }
        const qint64 abortsBefore = nodeStatus(1, "wsrep_local_bf_aborts");

        Saver victim, other;
        startSaver(victim, books.database, 1, books.annie, books.alpha, 2, request, action, held);
        QVERIFY(victim.waitForLine(QStringLiteral("barrier")));
        startSaver(other, books.database, 2, books.bert, books.alpha, 0, 0, action, winner);
        QVERIFY(other.finish());
        QCOMPARE(other.process->exitCode(), 0);
        QCOMPARE(other.messages(), QStringList());
        // A read on node 1 waits until the node has applied what the cluster committed: the
        // winner's write, and with it the end of the held save's transaction.
        firstCell(*onNode(1, books.database), stored);
        QFile release(m_folder.filePath(QStringLiteral("barrier-") + QTest::currentDataTag() + QStringLiteral("/release")));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        QVERIFY(victim.finish());
        QCOMPARE(victim.process->exitCode(), 0);
        QVERIFY2(nodeStatus(1, "wsrep_local_bf_aborts") > abortsBefore,
                 "node 1 did not throw the held save away: the case did not happen");

        QVERIFY(nodesSettled());
        // The held save lost to the other's on purpose: its refusal is not counted as one.
        const QStringList told = victim.messages();
        const QString expected = told.isEmpty() ? whole : refusedWhole;
        const QString counted = firstCell(*books.db, stored);
        tally.partial += counted != expected ? 1 : 0;
        QVERIFY2(counted == expected, qPrintable(QStringLiteral("stored %1, whole is %2; held told \"%3\"\n")
                                                     .arg(counted, expected, told.join(QStringLiteral(" / ")))
                                                 + raceRowsOnEveryNode(books.database)));
        QVERIFY2(told.isEmpty() || (told.size() == 1 && refusals.contains(told[0])),
                 qPrintable(told.join(QStringLiteral(" / "))));
        checkEveryNode(books.database);
    }

    // A desktop whose node is killed while it sits idle goes on with its next request on the
    // next node: the journal entry it saves then is stored once and its user hears nothing, or,
    // when the save meets the cluster still waiting for the killed node, it is refused with the
    // program's message and nothing is stored.
    void desktopGoesOnWhenItsNodeIsKilled()
    {
        QStringList heard;
        setMessageResponder([&](const QString&, const QString& text, bool) {
            heard << text;
            return true;
        });
        const auto quiet = qScopeGuard([] { setMessageResponder({}); });
        const Books& books = *m_books;
        std::unique_ptr<TfrmMain> window = StartUp(Settings(settingsFile(3, books.database)));
        QVERIFY(window);
        window->show();
        RunHandler([&] { window->Login(books.annie); });
        selectComboId(window->cbCompany, books.alpha);
        window->RefreshFilters();
        QCOMPARE(firstCell(*window->fdcMain, "SELECT @@port").toInt(), FirstPort + 3);

        QVERIFY(galera("kill", 3));
        ++tally.kills;
        RegisterDriver driver(*window);
        QVERIFY(driver.run(QStringLiteral("journal"),
                           {"After the node went", "100.11111|Moved over|125.50", "200.11111|Moved over|-125.50"}));
        // While the driver works the window, what its user is told reaches the driver. The save
        // may meet the cluster while it still waits for the killed node, and be refused: then its
        // user is told so with the program's message, and nothing is stored.
        const QStringList told = heard + driver.messages;
        QVERIFY2(told.isEmpty() || told == QStringList{QStringLiteral("Journal entry could not be saved.  Please try again.")},
                 qPrintable(told.join(QStringLiteral(" / "))));
        QCOMPARE(firstCell(*window->fdcMain, "SELECT @@port").toInt(), FirstPort + 1);
        const QString savedThrough = firstCell(*window->fdcMain, "SELECT CONCAT(@@port, ' session ', CONNECTION_ID())");
        const int requests = driver.requests;
        window->close();
        window.reset();

        QVERIFY(galera("rejoin", 3));
        const QString entry = QStringLiteral("FROM transactions WHERE `transaction description` = 'After the node went'");
        const qint64 count = firstCell(*books.db, QStringLiteral("SELECT COUNT(*) ") + entry).toLongLong();
        // A save the user was not told of is there once, a refused one not at all; if not, where
        // it went is said.
        const qint64 expectedCount = told.isEmpty() ? 1 : 0;
        ++tally.saves;
        tally.lost += count < expectedCount ? 1 : 0;
        tally.duplicated += count > expectedCount ? int(count - expectedCount) : 0;
        QStringList held;
        for (int n = 1; n <= Nodes; ++n)
            held << QStringLiteral("node %1 holds %2, last header id %3")
                        .arg(n)
                        .arg(firstCell(*onNode(n, books.database), QStringLiteral("SELECT COUNT(*) ") + entry))
                        .arg(firstCell(*onNode(n, books.database), "SELECT MAX(id) FROM transactions"));
        QVERIFY2(count == expectedCount,
                 qPrintable(QStringLiteral("saved through %1 after %2 requests, told \"%3\"; ")
                                .arg(savedThrough)
                                .arg(requests)
                                .arg(told.join(QStringLiteral(" / ")))
                            + held.join(QStringLiteral("; "))));
        checkEveryNode(books.database);
    }

private:
    static qint64 nodeStatus(int node, const char* name)
    {
        return storedRows(*onNode(node, {}), QStringLiteral("SHOW STATUS LIKE '%1'").arg(QLatin1String(name)))
            .value(0)
            .value(1)
            .toLongLong();
    }

    // Saves that the cluster refused at commit because another node's save of the same rows (the
    // same journal entry number, the same month total) came first, as the nodes counted them.
    static qint64 conflicts()
    {
        qint64 total = 0;
        for (int n = 1; n <= Nodes; ++n) {
            auto c = onNode(n, {});
            for (const char* status : {"wsrep_local_cert_failures", "wsrep_local_bf_aborts"})
                total += storedRows(*c, QStringLiteral("SHOW STATUS LIKE '%1'").arg(status)).value(0).value(1).toLongLong();
        }
        return total;
    }

    // On every node, each company's journal entry numbers are distinct and without a gap: no two
    // nodes handed out the same number, and none was skipped.
    static void numbersUniqueAndUnbroken(const QString& database)
    {
        for (int n = 1; n <= Nodes; ++n) {
            auto c = onNode(n, database);
            const QList<QStringList> broken = storedRows(
                *c, "SELECT `company id`, COUNT(*), COUNT(DISTINCT `transaction number`), "
                    "MAX(`transaction number`) - MIN(`transaction number`) + 1 FROM transactions "
                    "GROUP BY `company id` HAVING COUNT(*) <> COUNT(DISTINCT `transaction number`) "
                    "OR COUNT(*) <> MAX(`transaction number`) - MIN(`transaction number`) + 1");
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("node %1: ").arg(n) + broken.value(0).join('|')));
        }
    }
};

QTEST_MAIN(TestCluster)
#include "tst_cluster.moc"
