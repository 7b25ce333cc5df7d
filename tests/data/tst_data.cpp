// The data layer against the real server: binding, buffering, row writing, transactions and the
// reconnect rule; and the same Query over SQLite.

#include "platform/data/Query.h"
#include "shared/Settings.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

using db::Query;

namespace {

qint64 connectionId(db::Connection& c)
{
    Query q(c);
    q.sql() << "SELECT CONNECTION_ID() AS id";
    q.open();
    return q.fieldByName("id").asInteger();
}

void kill(const db::ServerSettings& settings, qint64 id)
{
    auto admin = testsupport::connect(settings);
    admin->executeDirect(QStringLiteral("KILL CONNECTION %1").arg(id));
}

int companyCount(const db::ServerSettings& settings)
{
    auto other = testsupport::connect(settings);
    Query q(*other);
    q.sql() << "SELECT id FROM companies";
    q.open();
    return q.recordCount();
}

int lineCount(const db::ServerSettings& settings)
{
    auto other = testsupport::connect(settings);
    Query q(*other);
    q.sql() << "SELECT id FROM `transaction details`";
    q.open();
    return q.recordCount();
}

// The entries the tests' lines belong to: the server refuses a line whose entry does not exist.
const char* const InsertHeadersText =
    "INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, "
    "`transaction date`, `transaction description`) "
    "VALUES (3, 1, 'JE', 3, '2025-01-01', 'three'), (7, 1, 'JE', 7, '2025-01-01', 'seven')";

const char* const InsertLineText =
    "INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, "
    "`line description`, amount, deleted) VALUES (7, 2, 1, 'as text', 1, 'No')";

// A journal line inserted into `query`'s empty result, not yet posted.
void prepareLine(Query& query)
{
    query.sql() << "SELECT * FROM `transaction details` WHERE id = -1";
    query.open();
    query.insert();
    query["transaction id"] = 7;
    query["line nr"] = 1;
    query["account id"] = 1;
    query["line description"] = QStringLiteral("posted");
    query["amount"] = QVariant::fromValue(Money::fromWhole(5));
    query["deleted"] = QStringLiteral("No");
}

void insertCompany(db::Connection& c, const QString& name)
{
    Query q(c);
    q.sql() << "SELECT * FROM companies WHERE id = 0";
    q.open();
    q.insert();
    q.fieldByName("company name").setValue(name);
    q.post();
}

// `settings` led to every proxy of `servers`, in that order, as a Server list.
db::ServerSettings throughAll(db::ServerSettings settings, const std::vector<testsupport::CuttingProxy*>& servers)
{
    QStringList list;
    for (const testsupport::CuttingProxy* proxy : servers)
        list << QStringLiteral("127.0.0.1:%1").arg(proxy->port());
    settings = servers.front()->through(settings);
    settings.server = list.join(u',');
    return settings;
}

// Which of `servers` took how many connections, as "a b c".
QString accepted(const std::vector<testsupport::CuttingProxy*>& servers)
{
    QStringList counts;
    for (const testsupport::CuttingProxy* proxy : servers)
        counts << QString::number(proxy->connectionsAccepted());
    return counts.join(u' ');
}

// A server that has gone: whatever was open to it is closed, and it takes no new connection.
void stop(testsupport::CuttingProxy& server)
{
    server.refuseConnections(true);
    server.closeAll();
}

} // namespace

class TestData : public QObject {
    Q_OBJECT

private slots:
    void typedTextTravelsBoundAndComesBackUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << "O'Brien & Sons";
        QTest::newRow("double quote") << "The \"Best\" Ltd";
        QTest::newRow("back-quote") << "Back`tick` Ltd";
        QTest::newRow("backslash") << "Slash\\ Ltd\\";
        QTest::newRow("injection attempt") << "x'); DROP TABLE companies; --";
        QTest::newRow("non-latin") << QString::fromUtf8("Ünïcödé 株式会社 ✓");
    }

    void typedTextTravelsBoundAndComesBackUnchanged()
    {
        QFETCH(QString, name);
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        insertCompany(*c, name);

        Query exists(*c);
        exists.sql() << "SELECT id FROM companies" << "WHERE" << "(`company name` = :CompanyName)";
        exists.bind("CompanyName", name);
        exists.open();
        QCOMPARE(exists.recordCount(), 1);

        Query read(*c);
        read.sql() << "SELECT * FROM companies WHERE id = " + QString::number(exists.fieldByName("id").asInteger());
        read.open();
        QCOMPARE(read.fieldByName("company name").asString(), name);
    }

    void emptyResultCarriesColumnsAndTakesAnInsert()
    {
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        Query q(*c);
        q.sql() << "SELECT * FROM companies WHERE id = 0";
        q.open();
        QCOMPARE(q.recordCount(), 0);
        QVERIFY(q.eof());
        QCOMPARE(q.fields().size(), 2);
        QCOMPARE(q.fields()[1].name, QStringLiteral("company name"));
        QVERIFY(q.fields()[0].primaryKey && q.fields()[0].autoIncrement);

        q.edit();   // editing an empty result appends a row
        q["company name"] = QStringLiteral("Alpha Ltd");
        q.post();
        QCOMPARE(q.recordCount(), 1);
        QVERIFY(q.fieldByName("id").asInteger() > 0);   // the new key is in the buffer
    }

    void postInsertsThenUpdatesByKey()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        insertCompany(*c, "Other Ltd");
        Query q(*c);
        q.sql() << "SELECT * FROM companies WHERE id = -1";
        q.open();
        q.insert();
        q["company name"] = QStringLiteral("First name");
        q.post();
        const qint64 id = q["id"].asInteger();
        q.edit();
        q["company name"] = QStringLiteral("Second name");
        q.post();

        Query check(*c);
        check.sql() << "SELECT * FROM companies ORDER BY id";
        check.open();
        QCOMPARE(check.recordCount(), 2);
        QVERIFY(check.locate("id", {id}));
        QCOMPARE(check["company name"].asString(), QStringLiteral("Second name"));
        QVERIFY(check.locate("company name", {"Other Ltd"}));   // the other row kept its name
    }

    void updateOfAVanishedRowIsAnError()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        insertCompany(*c, "Gone Ltd");
        Query q(*c);
        q.sql() << "SELECT * FROM companies";
        q.open();
        testsupport::connect(settings)->executeDirect("DELETE FROM companies");
        q.edit();
        q["company name"] = QStringLiteral("Renamed");
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.post());
    }

    void locateOnTwoColumns()
    {
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        c->executeDirect("INSERT INTO `financial periods` (`financial year id`, `period number`, `start date`, "
                         "`end date`, `period description`, `period open`, `period deleted`) VALUES "
                         "(1, 1, '2021-03-01', '2021-03-31', 'Mar', 'Yes', 'No'),"
                         "(2, 1, '2022-03-01', '2022-03-31', 'Mar', 'Yes', 'No'),"
                         "(2, 2, '2022-04-01', '2022-04-30', 'Apr', 'No', 'No')");
        Query q(*c);
        q.sql() << "SELECT * FROM `financial periods` ORDER BY id";
        q.open();
        QVERIFY(q.locate("financial year id;period number", {2, 1}));
        QCOMPARE(q["start date"].asDate(), QDate(2022, 3, 1));
        QVERIFY(q.locate("period number;financial year id", {"2", "2"}));
        QCOMPARE(q["period description"].asString(), QStringLiteral("Apr"));
        QVERIFY(!q.locate("financial year id;period number", {1, 2}));
    }

    void nullsReadAsZeroEmptyOrInvalid()
    {
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        Query q(*c);
        q.sql() << "SELECT NULL AS t, CAST(NULL AS SIGNED) AS i, CAST(NULL AS DATE) AS d,"
                << "CAST(NULL AS DECIMAL(15,2)) AS m";
        q.open();
        QVERIFY(q["t"].isNull());
        QCOMPARE(q["t"].asString(), QString());
        QCOMPARE(q["i"].asInteger(), 0);
        QVERIFY(!q["d"].asDate().isValid());
        QCOMPARE(q["m"].asMoney(), Money());
    }

    // Rows that repeat the row before share its text; every row must still read as stored.
    void textsOfSuccessiveRowsComeBackAsStored_data()
    {
        QTest::addColumn<QVariantList>("texts");   // one row each; an invalid QVariant is NULL
        const QString longer(300, QLatin1Char('L'));   // beyond the first fetch buffer
        QTest::newRow("the same on every row") << QVariantList{"Alpha Ltd", "Alpha Ltd", "Alpha Ltd"};
        QTest::newRow("a start of the text before") << QVariantList{"ab", "a", "abc", "ab", "ab"};
        QTest::newRow("same length, other text") << QVariantList{"No", "No", "Ja", "No"};
        QTest::newRow("empty between equals") << QVariantList{"x", "", "", "x"};
        QTest::newRow("null between equals") << QVariantList{"x", QVariant(), "x", QVariant(), QVariant(), ""};
        QTest::newRow("non-latin") << QVariantList{QString::fromUtf8("Ünïcödé"), QString::fromUtf8("Ünïcödé"),
                                                   QString::fromUtf8("Ünïcöde")};
        QTest::newRow("long between short") << QVariantList{"L", longer, "L", longer, longer, longer.left(256)};
    }

    void textsOfSuccessiveRowsComeBackAsStored()
    {
        QFETCH(QVariantList, texts);
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        c->executeDirect(QStringLiteral("CREATE TEMPORARY TABLE texts (n INT NOT NULL, t VARCHAR(400) NULL)"));
        for (int n = 0; n < texts.size(); ++n)
            c->execute(QStringLiteral("INSERT INTO texts (n, t) VALUES (?, ?)"), {n, texts[n]});
        Query q(*c);
        q.sql() << "SELECT t FROM texts ORDER BY n";
        q.open();
        QCOMPARE(q.recordCount(), texts.size());
        for (int n = 0; n < texts.size(); ++n, q.next()) {
            QCOMPARE(q["t"].isNull(), !texts[n].isValid());
            QCOMPARE(q["t"].asString(), texts[n].toString());
        }
    }

    void amountsAreExact()
    {
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        const QList<Money> amounts{Money::fromWhole(900000000), Money::fromUnits(-100),
                                   Money::fromUnits(12345678900), Money::fromWhole(-900000000)};
        c->executeDirect(InsertHeadersText);
        Query q(*c);
        q.sql() << "SELECT * FROM `transaction details` WHERE `transaction id` = -1";
        q.open();
        int line = 0;
        for (const Money& m : amounts) {
            q.insert();
            q["transaction id"] = 7;
            q["line nr"] = ++line;
            q["account id"] = 1;
            q["line description"] = QStringLiteral("line");
            q["amount"] = QVariant::fromValue(m);
            q["deleted"] = QStringLiteral("No");
            q.post();
        }
        Query read(*c);
        read.sql() << "SELECT amount, SUM(amount) OVER () AS total FROM `transaction details` ORDER BY `line nr`";
        read.open();
        for (const Money& m : amounts) {
            QCOMPARE(read["amount"].asMoney(), m);
            read.next();
        }
        read.first();
        QCOMPARE(read["total"].asMoney(), Money::fromUnits(12345678900 - 100));
    }

    void rolledBackTransactionLeavesNothing()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        {
            db::Transaction t(*c);
            insertCompany(*c, "Never Ltd");
            insertCompany(*c, "Neither Ltd");
        }   // not committed
        QVERIFY(!c->inTransaction());
        QCOMPARE(companyCount(settings), 0);

        db::Transaction t(*c);
        insertCompany(*c, "Kept Ltd");
        t.commit();
        QCOMPARE(companyCount(settings), 1);
    }

    void duplicateKeyIsItsOwnError()
    {
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        insertCompany(*c, "Twice Ltd");
        QVERIFY_THROWS_EXCEPTION(db::DuplicateKey, insertCompany(*c, "Twice Ltd"));
    }

    void idleConnectionKilledReconnectsSilently()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        insertCompany(*c, "Before Ltd");
        const qint64 before = connectionId(*c);
        kill(settings, before);
        Query q(*c);
        q.sql() << "SELECT * FROM companies";
        q.open();   // no error
        QCOMPARE(q.recordCount(), 1);
        QVERIFY(connectionId(*c) != before);
    }

    void connectionKilledInsideTransactionFailsAndStoresNothing()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        bool failed = false;
        try {
            db::Transaction t(*c);
            insertCompany(*c, "Half Ltd");
            kill(settings, connectionId(*c));
            insertCompany(*c, "Other half Ltd");
            t.commit();
        } catch (const db::ConnectionLost&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!c->inTransaction());
        QCOMPARE(companyCount(settings), 0);
        insertCompany(*c, "After Ltd");   // the connection is usable again afterwards
        QCOMPARE(companyCount(settings), 1);
    }

    // The connection drops after the request reached the server and before its reply came back.
    // Only a read may be sent again: a write may already have run, so it raises and is stored
    // once. Inside a transaction nothing is sent again.
    void lostReplyIsSentAgainOnlyForReads_data()
    {
        QTest::addColumn<int>("command");         // the request whose reply is lost
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("raises");
        QTest::addColumn<int>("linesStored");     // one line is there before
        QTest::addColumn<int>("connections");     // opened by the request

        const int execute = testsupport::CuttingProxy::ComStmtExecute;
        const int text = testsupport::CuttingProxy::ComQuery;
        QTest::newRow("post of an inserted row") << execute << "post" << false << true << 2 << 1;
        QTest::newRow("insert sent as text") << text << "insert text" << false << true << 2 << 1;
        QTest::newRow("open of a select") << execute << "open" << false << false << 1 << 2;
        QTest::newRow("select sent as text") << text << "select text" << false << false << 1 << 2;
        QTest::newRow("post in a transaction") << execute << "post" << true << true << 1 << 1;
        QTest::newRow("open in a transaction") << execute << "open" << true << true << 1 << 1;
    }

    void lostReplyIsSentAgainOnlyForReads()
    {
        QFETCH(int, command);
        QFETCH(QString, request);
        QFETCH(bool, inTransaction);
        QFETCH(bool, raises);
        QFETCH(int, linesStored);
        QFETCH(int, connections);

        const auto settings = testsupport::freshDatabaseForCurrentTest();
        testsupport::connect(settings)->executeDirect(InsertHeadersText);
        testsupport::connect(settings)->executeDirect(
            "INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, "
            "`line description`, amount, deleted) VALUES (3, 1, 1, 'before', -5, 'No')");
        testsupport::CuttingProxy proxy;
        auto c = testsupport::connect(proxy.through(settings));
        Query line(*c);
        if (request == "post")
            prepareLine(line);
        std::optional<db::Transaction> transaction;
        if (inTransaction)
            transaction.emplace(*c);

        proxy.cutAfterReplyTo(static_cast<unsigned char>(command));
        bool raised = false;
        try {
            if (request == "post") {
                line.post();
            } else if (request == "insert text") {
                c->executeDirect(InsertLineText);
            } else if (request == "open") {
                Query read(*c);
                read.sql() << "SELECT * FROM `transaction details`";
                read.open();
                QCOMPARE(read.recordCount(), 1);
                QCOMPARE(read["line description"].asString(), QStringLiteral("before"));
            } else {
                QCOMPARE(request, QStringLiteral("select text"));
                c->executeDirect("SELECT COUNT(*) FROM `transaction details`");
            }
        } catch (const db::ConnectionLost&) {
            raised = true;
        }
        QCOMPARE(proxy.connectionsCut(), 1);
        QVERIFY(!c->inTransaction());
        transaction.reset();
        QCOMPARE(lineCount(settings), linesStored);
        QCOMPARE(raised, raises);
        QCOMPARE(proxy.connectionsAccepted(), connections);

        // The next request opens the connection again.
        QVERIFY(connectionId(*c) > 0);
        QCOMPARE(lineCount(settings), linesStored);
    }

    // Several servers (the nodes of a cluster, here three ways to one server): the connection
    // opens on the first that answers, and after a lost connection goes on with the next in
    // order, round to the first, without an error for a request that may be sent again.
    void severalServersTheNextLiveOneIsUsed()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        testsupport::CuttingProxy a, b, c;
        const std::vector<testsupport::CuttingProxy*> servers{&a, &b, &c};
        a.refuseConnections(true);
        auto connection = testsupport::connect(throughAll(settings, servers));
        QCOMPARE(accepted(servers), QStringLiteral("0 1 0"));   // a refused connection is not counted
        insertCompany(*connection, "On B Ltd");

        a.refuseConnections(false);
        stop(b);
        QCOMPARE(companyCount(settings), 1);
        Query read(*connection);
        read.sql() << "SELECT * FROM companies";
        read.open();   // no error
        QCOMPARE(read.recordCount(), 1);
        QCOMPARE(accepted(servers), QStringLiteral("0 1 1"));   // C, the one after B, not A

        stop(c);
        insertCompany(*connection, "On A Ltd");   // found gone before the write went out
        QCOMPARE(accepted(servers), QStringLiteral("1 1 1"));
        QCOMPARE(companyCount(settings), 2);
    }

    // Lost inside a transaction, the save hears of it and nothing of it is stored; the next
    // request goes to the next server.
    void severalServersLostInsideATransaction()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        testsupport::CuttingProxy a, b;
        const std::vector<testsupport::CuttingProxy*> servers{&a, &b};
        auto connection = testsupport::connect(throughAll(settings, servers));
        bool failed = false;
        try {
            db::Transaction t(*connection);
            insertCompany(*connection, "Half Ltd");
            a.cutAfterReplyTo(testsupport::CuttingProxy::ComStmtExecute);
            insertCompany(*connection, "Other half Ltd");
            t.commit();
        } catch (const db::ConnectionLost&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(companyCount(settings), 0);
        insertCompany(*connection, "After Ltd");
        QCOMPARE(accepted(servers), QStringLiteral("1 1"));
        QCOMPARE(companyCount(settings), 1);
    }

    // A COMMIT whose answer was lost may have arrived: only its own server can end its session
    // and so make what is read afterwards final. That server is asked first while it answers,
    // and the next one when it does not.
    void severalServersCommitLostAsksItsOwnServerFirst_data()
    {
        QTest::addColumn<bool>("firstStillAnswers");
        QTest::addColumn<QString>("connections");
        QTest::newRow("it answers") << true << "2 0";
        QTest::newRow("it is gone") << false << "1 1";
    }

    void severalServersCommitLostAsksItsOwnServerFirst()
    {
        QFETCH(bool, firstStillAnswers);
        QFETCH(QString, connections);
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        testsupport::CuttingProxy a, b;
        const std::vector<testsupport::CuttingProxy*> servers{&a, &b};
        auto connection = testsupport::connect(throughAll(settings, servers));
        bool lost = false;
        try {
            db::Transaction t(*connection);
            insertCompany(*connection, "Committed Ltd");
            a.cutAt(testsupport::CuttingProxy::Cut::AfterReply, testsupport::CuttingProxy::ComQuery, "COMMIT");
            if (!firstStillAnswers)
                a.refuseConnections(true);
            t.commit();
        } catch (const db::ConnectionLost&) {
            lost = true;
        }
        QVERIFY(lost);
        Query read(*connection);
        read.sql() << "SELECT * FROM companies";
        read.open();
        QCOMPARE(read.recordCount(), 1);
        QCOMPARE(accepted(servers), connections);
    }

    // A connection the server has dropped while idle is found closed before a request goes
    // out: the request is sent once, on a new connection, and a write needs no retry.
    void writeAfterTheServerDroppedAnIdleConnectionIsSentOnce()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        testsupport::connect(settings)->executeDirect(InsertHeadersText);
        testsupport::CuttingProxy proxy;
        auto c = testsupport::connect(proxy.through(settings));
        Query line(*c);
        prepareLine(line);
        proxy.closeAll();
        line.post();   // no error
        QCOMPARE(proxy.connectionsAccepted(), 2);
        QCOMPARE(lineCount(settings), 1);

        proxy.closeAll();
        c->executeDirect(InsertLineText);
        QCOMPARE(proxy.connectionsAccepted(), 3);
        QCOMPARE(lineCount(settings), 2);
    }

    // A row another session holds is waited for only as long as the lock wait, and that is not
    // a deadlock: running the transaction again at once would only wait as long again.
    void lockHeldElsewhereIsTheServerBeingBusyNotADeadlock()
    {
        auto settings = testsupport::freshDatabaseForCurrentTest();
        auto holder = testsupport::connect(settings);
        insertCompany(*holder, "Held Ltd");
        settings.lockWaitTimeout = 1;
        auto waiter = testsupport::connect(settings);
        QCOMPARE(companyCount(settings), 1);
        {
            Query wait(*waiter);
            wait.sql() << "SELECT @@innodb_lock_wait_timeout";
            wait.open();
            QCOMPARE(wait.field(0).asInteger(), 1);
        }
        db::Transaction holding(*holder);
        holder->executeDirect("SELECT id FROM companies FOR UPDATE");
        db::Transaction waiting(*waiter);
        Query lock(*waiter);
        lock.sql() << "SELECT id FROM companies FOR UPDATE";
        try {
            lock.open();
            QFAIL("the locked row was read");
        } catch (const db::ServerBusy& e) {
            QCOMPARE(e.code(), 1205);
        } catch (const db::DbError& e) {
            QFAIL(qPrintable("not told apart from other errors: " + e.message()));
        }
    }

    // On a network path that swallows bytes the client waits no longer than the read timeout,
    // and does not ask again. The session cut off in the server is ended by the next connection,
    // so a row it locked is free again for everyone.
    void serverThatDoesNotAnswerIsGivenUp_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("a read") << false;
        QTest::newRow("holding a lock") << true;
    }

    void serverThatDoesNotAnswerIsGivenUp()
    {
        QFETCH(bool, inTransaction);
        auto settings = testsupport::freshDatabaseForCurrentTest();
        insertCompany(*testsupport::connect(settings), "Held Ltd");
        testsupport::CuttingProxy proxy;
        auto cutOff = proxy.through(settings);
        cutOff.readTimeout = 1;
        auto c = testsupport::connect(cutOff);
        const qint64 heldSession = connectionId(*c);
        std::optional<db::Transaction> transaction;
        if (inTransaction) {
            transaction.emplace(*c);
            c->executeDirect("SELECT id FROM companies FOR UPDATE");
        }

        proxy.cutAt(testsupport::CuttingProxy::Cut::Hold, testsupport::CuttingProxy::ComStmtExecute);
        Query read(*c);
        read.sql() << "SELECT id FROM companies";
        try {
            read.open();
            QFAIL("an answer came through a path that holds every byte");
        } catch (const db::NoAnswer& e) {
            QCOMPARE(e.message(), QStringLiteral("The database server did not answer within 1 seconds."));
        }
        QVERIFY(!c->inTransaction());
        transaction.reset();
        QCOMPARE(proxy.connectionsCut(), 1);
        QCOMPARE(proxy.connectionsAccepted(), 1);   // not asked again

        auto processes = testsupport::connect(settings);
        const QString held = "SELECT ID FROM information_schema.PROCESSLIST WHERE ID = " + QString::number(heldSession);
        Query stillThere(*processes);
        stillThere.sql() << held;
        stillThere.open();
        QCOMPARE(stillThere.recordCount(), 1);   // the server knows nothing of the cut

        QVERIFY(connectionId(*c) != heldSession);   // the next request connects again ...
        stillThere.open();
        QCOMPARE(stillThere.recordCount(), 0);      // ... and the cut-off session is gone
        settings.lockWaitTimeout = 1;
        auto other = testsupport::connect(settings);
        db::Transaction otherTransaction(*other);
        other->executeDirect("SELECT id FROM companies FOR UPDATE");   // not busy
    }

    // "localhost" is a host name like any other: with a port it is reached over TCP, not through
    // the client library's default socket.
    void localhostWithAPortConnectsOverTcp()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        testsupport::CuttingProxy proxy;
        auto local = proxy.through(settings);
        local.server = QStringLiteral("localhost");
        QTemporaryDir folder;
        const Settings file(testsupport::writeSettingsFile(folder.path(), local));
        const db::ServerSettings read = file.database();
        QCOMPARE(read.server, QStringLiteral("localhost"));
        QCOMPARE(read.port, unsigned(proxy.port()));

        auto c = db::Connection::openMariaDb(read);
        QCOMPARE(proxy.connectionsAccepted(), 1);
        insertCompany(*c, "Over TCP Ltd");
        QCOMPARE(companyCount(settings), 1);
    }

    void errorsNameWhatIsWrongAndNeverThePassword()
    {
        auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        Query q(*c);
        q.sql() << "SELECT * FROM companies WHERE (`company name` = :CompanyName)";
        try {
            q.open();
            QFAIL("a missing parameter must be refused");
        } catch (const db::DbError& e) {
            QVERIFY(e.message().contains("CompanyName"));
        }
        q.bind("companyname", "x");   // parameter names ignore case
        q.open();
        try {
            q.fieldByName("no such field");
            QFAIL("an unknown field must be refused");
        } catch (const db::DbError& e) {
            QVERIFY(e.message().contains("no such field"));
        }

        Query text(*c);
        text.sql() << "SELECT '42' AS digits, 'abc' AS letters";
        text.open();
        QCOMPARE(text["digits"].asInteger(), 42);
        try {
            text["letters"].asInteger();
            QFAIL("text that is no number must not read as an integer");
        } catch (const db::DbError& e) {
            QVERIFY(e.message().contains("letters"));
        }

        settings.userName = "nobody";
        settings.password = "Sup3r-Secret-Pw";
        try {
            testsupport::connect(settings);
            QFAIL("a wrong password must not connect");
        } catch (const db::DbError& e) {
            QVERIFY(!e.message().contains(settings.password));
            QVERIFY(!QString::fromUtf8(e.what()).contains(settings.password));
        }
    }

    void sqliteSpeaksTheSameQuery()
    {
        QTemporaryDir dir;
        auto c = db::Connection::openSqlite(dir.filePath("Local.db"));
        c->executeDirect("CREATE TABLE `file list` (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "`file name` TEXT, version INTEGER)");
        Query q(*c);
        q.sql() << "SELECT * FROM `file list`" << "ORDER BY id";
        q.open();
        for (const char* name : {"Orvane", "orvane", "Trial Balance.xlsx"}) {
            q.insert();
            q["file name"] = QString::fromUtf8(name);
            q["version"] = 0;
            q.post();
            QVERIFY(q["id"].asInteger() > 0);
        }
        QVERIFY(q.locate("file name", {"orvane"}));
        q.edit();
        q["version"] = 3;
        q.post();

        q.open();
        QCOMPARE(q.recordCount(), 3);
        QVERIFY(q.locate("file name", {"orvane"}));
        QCOMPARE(q["version"].asInteger(), 3);
        QVERIFY(q.locate("file name", {"Orvane"}));
        QCOMPARE(q["version"].asInteger(), 0);
    }
};

QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
