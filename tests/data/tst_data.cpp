// The data layer's reconnect rule against the real server, with connections cut through the
// proxy at chosen moments: lost replies, dropped sessions, several servers, a server that does not
// answer. The cases that need no proxy are in tst_query.

#include "platform/data/Query.h"
#include "shared/Settings.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/TestDatabase.h"
#include "StoredRows.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

using db::Query;
using namespace datacases;

namespace {

int lineCount(const db::ServerSettings& settings)
{
    auto other = testsupport::connect(settings);
    Query q(*other);
    q.sql() << "SELECT id FROM `transaction details`";
    q.open();
    return q.recordCount();
}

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
};

QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
