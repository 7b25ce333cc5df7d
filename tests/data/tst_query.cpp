// The data layer against the real server: binding, buffering, row writing, transactions, a
// session killed by the server, errors; and the same Query over SQLite. Runs on every system the
// program is built for (for Windows, under Wine over TCP); cases that cut connections through
// the proxy are in tst_data.

#include "platform/data/Query.h"
#include "StoredRows.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <thread>

using db::Query;
using namespace datacases;

namespace {

// These tests drive one connection through Query, direct statements and transactions, then check
// the outcome by reading back, often over a second session so that only committed rows count. The
// helpers ahead of the class break a session on purpose: one kills it by its id, the other leads
// it into a deadlock that it loses. Tests that use them then check which error reaches the caller,
// what is left in the tables and whether the connection still works. The last test repeats insert,
// locate and update on a SQLite file.
void kill(const db::ServerSettings& settings, qint64 id)
{
    // The order to kill goes over a session of its own, so the connection under test hears nothing
    // of it until it next talks to the server.
    auto admin = testsupport::connect(settings);
    admin->executeDirect(QStringLiteral("KILL CONNECTION %1").arg(id));
}

// Makes the transaction open on `victim` a deadlock victim: another session that has written more
// (so the server rolls back the lighter one, whichever of the two closes the circle) waits for a
// row the victim has locked, and the victim asks for a row the other session holds (rows 1 and
// 2). The other session commits afterwards.
void makeDeadlockVictim(db::ServerSettings settings, db::Connection& victim)
{
    // The circle needs both sides to hold a row first: the victim takes row 1 here, the other
    // session takes row 2 below, and only then does each ask for the other's.
    victim.executeDirect("SELECT id FROM companies WHERE id = 1 FOR UPDATE");
    // The other session must still be waiting for row 1 when the victim closes the circle; with a
    // short wait it could give up first and there would be no deadlock. The settings are a copy,
    // so the caller's stay as they were.
    settings.lockWaitTimeout = 120;
    auto other = testsupport::connect(settings);
    db::Transaction heavier(*other);
    // Five inserts and the update below are the weight: the server compares the rows changed, and
    // the victim must have changed fewer than these six.
    for (int i = 1; i <= 5; ++i)
        insertCompany(*other, QStringLiteral("Other %1").arg(i));
    other->executeDirect("UPDATE companies SET `company name` = 'Row two' WHERE id = 2");
    // This request blocks until the victim lets go of row 1, so it needs its own thread while this
    // one sends the victim's request. From here until the join, only that thread uses the other
    // connection.
    std::thread waits([&] {
        other->executeDirect("SELECT id FROM companies WHERE id = 1 FOR UPDATE");
        heavier.commit();
    });
    bool victimChosen = false;
    try {
        // Whichever request arrives second completes the circle. The victim's rollback frees row
        // 1, which lets the thread go on to its commit.
        victim.executeDirect("SELECT id FROM companies WHERE id = 2 FOR UPDATE");
    } catch (const db::Deadlock&) {
        victimChosen = true;
    }
    // The join comes before the check because a failed QVERIFY2 returns at once, and destroying a
    // thread that is still joinable ends the program.
    waits.join();
    QVERIFY2(victimChosen, "the server chose the other session as its victim");
}

} // namespace

// Qt Test runs each private slot as a test, and one ending in _data supplies the rows for its
// namesake. The server tests each ask for a fresh database and count on finding no companies in
// it.
class TestQuery : public QObject {
    Q_OBJECT

private slots:
    void typedTextTravelsBoundAndComesBackUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << "O'Brien & Sons";
        QTest::newRow("double quote") << "The \"Best\" Ltd";
        QTest::newRow("back-quote") << "Back`tick` Ltd";
        // The text ends in a backslash, which inside a quoted SQL literal would escape the closing
        // quote.
        QTest::newRow("backslash") << "Slash\\ Ltd\\";
        // Spliced into a statement, the first quote would end the value and the rest would run as
        // SQL; bound, it is just a name.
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
        // The pieces have no spaces at their ends, so this also relies on the SQL text keeping
        // them apart; run together they would read "companiesWHERE".
        exists.sql() << "SELECT id FROM companies" << "WHERE" << "(`company name` = :CompanyName)";
        exists.bind("CompanyName", name);
        exists.open();
        QCOMPARE(exists.recordCount(), 1);

        Query read(*c);
        // The second read finds the row by its number, so the name that comes back is checked
        // without the name having been used to find it.
        read.sql() << "SELECT * FROM companies WHERE id = " + QString::number(exists.fieldByName("id").asInteger());
        read.open();
        QCOMPARE(read.fieldByName("company name").asString(), name);
    }

    void emptyResultCarriesColumnsAndTakesAnInsert()
    {
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        Query q(*c);
        // Generated ids start at 1, so no row matches, yet the result must still describe its
        // columns.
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

    // An upgrade adds a column to a table while the program runs: a read prepared before it
    // still answers, now with the new column, inside a transaction as outside one.
    void readPreparedBeforeAColumnWasAdded()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        c->executeDirect("INSERT INTO companies (`company name`) VALUES ('Alpha Ltd')");
        Query q(*c);
        q.sql() << "SELECT * FROM companies WHERE id > 0";
        q.open();
        QCOMPARE(q.fields().size(), 2);
        // The column is added over another session, so the connection holding the prepared read
        // gets no notice of it.
        testsupport::connect(settings)->executeDirect("ALTER TABLE companies ADD COLUMN remark VARCHAR(20) NULL");
        for (const bool inTransaction : {false, true}) {
            // The optional lets one loop body serve both rounds. In the second, the transaction
            // lasts to the end of the body and is then dropped without a commit, which is harmless
            // as the round only reads.
            std::optional<db::Transaction> transaction;
            if (inTransaction)
                transaction.emplace(*c);
            q.close();
            q.open();
            QCOMPARE(q.fields().size(), 3);
            QCOMPARE(q.fieldByName("company name").asString(), QStringLiteral("Alpha Ltd"));
            // The row was stored before the column existed, and the column has no default, so it
            // reads as NULL.
            QVERIFY(q.fieldByName("remark").isNull());
        }
    }

    void postInsertsThenUpdatesByKey()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        // A second row is there to catch an update that is not limited to the key: it would rename
        // this one too.
        insertCompany(*c, "Other Ltd");
        Query q(*c);
        q.sql() << "SELECT * FROM companies WHERE id = -1";
        q.open();
        q.insert();
        q["company name"] = QStringLiteral("First name");
        q.post();
        // The id comes from the buffer after the post, without a new read. The next post needs it
        // to find the row.
        const qint64 id = q["id"].asInteger();
        q.edit();
        q["company name"] = QStringLiteral("Second name");
        q.post();

        Query check(*c);
        check.sql() << "SELECT * FROM companies ORDER BY id";
        check.open();
        // Two rows, not three: the second post changed the row just inserted instead of adding
        // another.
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
        // The row is still in the query's buffer while another session deletes it from the table,
        // so the update matches nothing. Without an error the user's change would be lost
        // unnoticed.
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
        // Column names are split at the semicolon and paired with the values in order. Year 1 also
        // has a period 1, so matching on the period alone would stop at the first row, in 2021.
        QVERIFY(q.locate("financial year id;period number", {2, 1}));
        QCOMPARE(q["start date"].asDate(), QDate(2022, 3, 1));
        // The columns may come in another order than in the table, and text values match number
        // columns.
        QVERIFY(q.locate("period number;financial year id", {"2", "2"}));
        QCOMPARE(q["period description"].asString(), QStringLiteral("Apr"));
        // Year 1 exists and so does period 2, but not in the same row, so the columns must match
        // together.
        QVERIFY(!q.locate("financial year id;period number", {1, 2}));
    }

    void nullsReadAsZeroEmptyOrInvalid()
    {
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        Query q(*c);
        // The casts give each NULL a column type, so that each reading below is tried on a column
        // of its own kind.
        q.sql() << "SELECT NULL AS t, CAST(NULL AS SIGNED) AS i, CAST(NULL AS DATE) AS d,"
                << "CAST(NULL AS DECIMAL(15,2)) AS m";
        q.open();
        QVERIFY(q["t"].isNull());
        // QString() compares equal to an empty text, so a caller who must tell NULL from empty has
        // to ask isNull().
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
        // Here one text begins with the other, in both directions: comparing only as far as the
        // shorter one would wrongly take "a" for a repeat of "ab".
        QTest::newRow("a start of the text before") << QVariantList{"ab", "a", "abc", "ab", "ab"};
        // Equal length is not enough to share a text; the contents must be compared as well.
        QTest::newRow("same length, other text") << QVariantList{"No", "No", "Ja", "No"};
        QTest::newRow("empty between equals") << QVariantList{"x", "", "", "x"};
        // A NULL must neither take over the "x" before it nor make the next "x" go missing, and
        // the last step goes from NULL to an empty text, which are different values.
        QTest::newRow("null between equals") << QVariantList{"x", QVariant(), "x", QVariant(), QVariant(), ""};
        QTest::newRow("non-latin") << QVariantList{QString::fromUtf8("Ünïcödé"), QString::fromUtf8("Ünïcödé"),
                                                   QString::fromUtf8("Ünïcöde")};
        // The last text is the first 256 of the 300 characters before it, so it tries the
        // shortened repeat again at a length where a text is long.
        QTest::newRow("long between short") << QVariantList{"L", longer, "L", longer, longer, longer.left(256)};
    }

    void textsOfSuccessiveRowsComeBackAsStored()
    {
        QFETCH(QVariantList, texts);
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        // A temporary table is visible only to the session that created it, so the inserts and the
        // read must all use this connection.
        c->executeDirect(QStringLiteral("CREATE TEMPORARY TABLE texts (n INT NOT NULL, t VARCHAR(400) NULL)"));
        // The position is stored with each text, since without an ORDER BY on it the server may
        // return rows in any order, and the order is what is being tested.
        for (int n = 0; n < texts.size(); ++n)
            c->execute(QStringLiteral("INSERT INTO texts (n, t) VALUES (?, ?)"), {n, texts[n]});
        Query q(*c);
        q.sql() << "SELECT t FROM texts ORDER BY n";
        q.open();
        QCOMPARE(q.recordCount(), texts.size());
        for (int n = 0; n < texts.size(); ++n, q.next()) {
            // An invalid QVariant turns into an empty string, just as NULL does when read as text,
            // so the comparison below cannot tell them apart and this one has to.
            QCOMPARE(q["t"].isNull(), !texts[n].isValid());
            QCOMPARE(q["t"].asString(), texts[n].toString());
        }
    }

    void amountsAreExact()
    {
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        // With 10000 units to the whole, these are 900000000, -0.01, 1234567.89 and -900000000:
        // large, small and negative amounts, all in whole hundredths.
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
            // The line number keeps the order of the list, so the read below can be compared
            // amount by amount.
            q["line nr"] = ++line;
            q["account id"] = 1;
            q["line description"] = QStringLiteral("line");
            q["amount"] = QVariant::fromValue(m);
            q["deleted"] = QStringLiteral("No");
            q.post();
        }
        Query read(*c);
        // SUM with an empty OVER () puts the total of all rows on each row, so one read gives both
        // the single amounts and the sum.
        read.sql() << "SELECT amount, SUM(amount) OVER () AS total FROM `transaction details` ORDER BY `line nr`";
        read.open();
        for (const Money& m : amounts) {
            QCOMPARE(read["amount"].asMoney(), m);
            read.next();
        }
        read.first();
        // The two amounts of 900000000 cancel out, leaving 12345678800 units, or 1234567.88;
        // rounding along the way would show here.
        QCOMPARE(read["total"].asMoney(), Money::fromUnits(12345678900 - 100));
    }

    void rolledBackTransactionLeavesNothing()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        {
            // The inner braces are the test: leaving them destroys the transaction without a
            // commit, and that has to roll back both inserts.
            db::Transaction t(*c);
            insertCompany(*c, "Never Ltd");
            insertCompany(*c, "Neither Ltd");
        }   // not committed
        QVERIFY(!c->inTransaction());
        // The count is given the settings and not the connection, so it sees what was committed
        // and not what one session has pending.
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
        // The id is generated anew for each row, so the clash comes from the name. A type of its
        // own lets a caller tell it from other errors without reading the message.
        QVERIFY_THROWS_EXCEPTION(db::DuplicateKey, insertCompany(*c, "Twice Ltd"));
    }

    void idleConnectionKilledReconnectsSilently()
    {
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        insertCompany(*c, "Before Ltd");
        // The server's id for the session is noted first; a different one at the end proves that a
        // new session took over.
        const qint64 before = connectionId(*c);
        // No transaction is open, so the session's end loses no pending work and the next read can
        // simply run on a new one.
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
            // This insert meets the dead session. A silent reconnect here would store the second
            // half without the first, so the loss must be reported instead.
            insertCompany(*c, "Other half Ltd");
            t.commit();
        } catch (const db::ConnectionLost&) {
            failed = true;
        }
        QVERIFY(failed);
        // The transaction object was destroyed on the way to the handler, so the connection must
        // already count as outside a transaction.
        QVERIFY(!c->inTransaction());
        QCOMPARE(companyCount(settings), 0);
        insertCompany(*c, "After Ltd");   // the connection is usable again afterwards
        QCOMPARE(companyCount(settings), 1);
    }

    // The server ends a save's transaction under it, telling it or not: the session killed
    // between two statements, the save chosen as a deadlock victim, a statement that commits
    // what came before it. A caller that carries on as if nothing had happened still stores
    // nothing more: each statement after the end and the COMMIT are refused unsent, until it has
    // rolled back; then the connection works as before.
    void transactionEndedByTheServerStoresNothingAfter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("stored");   // by the server's own doing
        QTest::newRow("session killed") << "kill" << QStringList{};
        QTest::newRow("deadlock victim") << "deadlock" << QStringList{};
        // Creating a table commits the open transaction on this server, so the row written before
        // it stays.
        QTest::newRow("implicit commit") << "implicit commit" << QStringList{"Before Ltd"};
    }

    void transactionEndedByTheServerStoresNothingAfter()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, stored);
        const auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        // The deadlock helper locks ids 1 and 2, so these two must be the first rows. Their names
        // lack " Ltd", which keeps them out of the filtered lists below.
        insertCompany(*c, "Row one");
        insertCompany(*c, "Row two");
        // The optional allows the transaction to be ended by hand further down, before the
        // connection is used again.
        std::optional<db::Transaction> t(std::in_place, *c);
        insertCompany(*c, "Before Ltd");
        try {
            if (how == "kill") {
                kill(settings, connectionId(*c));
            } else if (how == "deadlock") {
                makeDeadlockVictim(settings, *c);
                // A failed check inside the helper returns only from the helper, so the test has
                // to ask and stop by itself.
                if (QTest::currentTestFailed())
                    return;
            } else {
                c->executeDirect("CREATE TABLE scratch (i INT)");
            }
        } catch (const db::TransactionLost&) {
            // said at once
        }
        // Each insert has its own try, so the second is sent in even though the first was refused;
        // a connection that recovered after one refusal would store "Further Ltd".
        int refused = 0;
        for (const char* name : {"After Ltd", "Further Ltd"}) {
            try {
                insertCompany(*c, QString::fromLatin1(name));
            } catch (const db::DbError&) {
                ++refused;
            }
        }
        QCOMPARE(refused, 2);
        // A commit that returned normally would tell the caller that its work was stored.
        QVERIFY_THROWS_EXCEPTION(db::TransactionLost, t->commit());
        QVERIFY(!c->inTransaction());
        QCOMPARE(companyNames(settings).filter(QStringLiteral(" Ltd")), stored);
        t.reset();

        insertCompany(*c, "Later Ltd");
        // Exactly one name is added: the refused inserts were not kept back to be sent later.
        // After the implicit commit the list is "Before Ltd", "Later Ltd".
        QCOMPARE(companyNames(settings).filter(QStringLiteral(" Ltd")), stored + QStringList{"Later Ltd"});
    }

    // A row another session holds is waited for only as long as the lock wait, and that is not
    // a deadlock: running the transaction again at once would only wait as long again.
    void lockHeldElsewhereIsTheServerBeingBusyNotADeadlock()
    {
        auto settings = testsupport::freshDatabaseForCurrentTest();
        // The holder connects before the lock wait is shortened, so the one-second limit applies
        // to the waiter.
        auto holder = testsupport::connect(settings);
        insertCompany(*holder, "Held Ltd");
        settings.lockWaitTimeout = 1;
        auto waiter = testsupport::connect(settings);
        // The insert ran outside a transaction, so it is already committed and the waiter has a
        // row to be held up on.
        QCOMPARE(companyCount(settings), 1);
        {
            // This asks the server itself whether the setting arrived; the result would otherwise
            // depend on the server's default wait.
            Query wait(*waiter);
            wait.sql() << "SELECT @@innodb_lock_wait_timeout";
            wait.open();
            QCOMPARE(wait.field(0).asInteger(), 1);
        }
        // Row locks last until the transaction ends, and this one stays open to the end of the
        // test, so the waiter cannot get the row.
        db::Transaction holding(*holder);
        holder->executeDirect("SELECT id FROM companies FOR UPDATE");
        db::Transaction waiting(*waiter);
        Query lock(*waiter);
        lock.sql() << "SELECT id FROM companies FOR UPDATE";
        try {
            lock.open();
            // Both QFAIL and a failed check return from the test, so a read that succeeds cannot
            // slip through as a pass.
            QFAIL("the locked row was read");
        } catch (const db::ServerBusy& e) {
            QCOMPARE(e.code(), 1205);
        } catch (const db::DbError& e) {
            QFAIL(qPrintable("not told apart from other errors: " + e.message()));
        }
    }

    void errorsNameWhatIsWrongAndNeverThePassword()
    {
        auto settings = testsupport::freshDatabaseForCurrentTest();
        auto c = testsupport::connect(settings);
        Query q(*c);
        q.sql() << "SELECT * FROM companies WHERE (`company name` = :CompanyName)";
        try {
            // The parameter has no value yet. The query is refused by name, and the same object
            // must still work once the value is bound.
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
            // Returning 0 here would hide bad data, as 0 is also a genuine value and what NULL
            // reads as.
            text["letters"].asInteger();
            QFAIL("text that is no number must not read as an integer");
        } catch (const db::DbError& e) {
            QVERIFY(e.message().contains("letters"));
        }

        // Changing the settings now does not disturb the open connection; they matter for the next
        // connect.
        settings.userName = "nobody";
        settings.password = "Sup3r-Secret-Pw";
        try {
            testsupport::connect(settings);
            QFAIL("a wrong password must not connect");
        } catch (const db::DbError& e) {
            QVERIFY(!e.message().contains(settings.password));
            // The error can be read in two ways, and a caller may log either, so both texts are
            // searched.
            QVERIFY(!QString::fromUtf8(e.what()).contains(settings.password));
        }
    }

    void sqliteSpeaksTheSameQuery()
    {
        QTemporaryDir dir;
        // The directory is declared before the connection, so the file is closed before the
        // directory is removed.
        auto c = db::Connection::openSqlite(dir.filePath("Local.db"));
        c->executeDirect("CREATE TABLE `file list` (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "`file name` TEXT, version INTEGER)");
        Query q(*c);
        q.sql() << "SELECT * FROM `file list`" << "ORDER BY id";
        q.open();
        // The first two names differ only in case, which makes the locate below a test of exact
        // comparison.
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

        // Opening again without a close must run the query anew, so what follows is read from the
        // file and not from the edited buffer.
        q.open();
        QCOMPARE(q.recordCount(), 3);
        QVERIFY(q.locate("file name", {"orvane"}));
        QCOMPARE(q["version"].asInteger(), 3);
        QVERIFY(q.locate("file name", {"Orvane"}));
        // If locate ignored case, it would have stopped at this first row and the 3 would be here.
        QCOMPARE(q["version"].asInteger(), 0);
    }
};

// The guiless main creates a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
