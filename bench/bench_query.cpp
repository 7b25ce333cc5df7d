// Data-layer benchmark on a large ledger: how fast a big result is fetched and walked, how fast
// locate finds rows in it, what one small parameterised request costs, and what a save of two
// rows in one transaction costs.
//
//   bench_query SOCKET [LINES]
//
// Builds a database "bench" on the server behind SOCKET with LINES journal lines (default
// 200000) spread over 500 accounts, then prints one line per measure.

#include "platform/data/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

template<class F>
double seconds(F work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_query SOCKET [LINES]\n");
        return 2;
    }
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200000;
    db::ServerSettings server;
    server.server = QString::fromLocal8Bit(argv[1]);
    server.userName = QStringLiteral("root");
    try {
        {
            auto admin = db::Connection::openMariaDb(server);
            admin->executeDirect(QStringLiteral("DROP DATABASE IF EXISTS bench"));
            admin->executeDirect(QStringLiteral("CREATE DATABASE bench"));
            admin->executeDirect(QStringLiteral("USE bench"));
            db::runScript(*admin, QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/schema.sql"));
            db::runScript(*admin, QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/objects.sql"));
            // The lines' headers first: the month totals' triggers read each line's date from it.
            admin->executeDirect(QStringLiteral(
                "INSERT INTO transactions (id, `company id`, `transaction type`, `transaction number`, "
                "`transaction date`, `transaction description`) "
                "SELECT seq + 1, 1, 'JE', seq + 1, '2025-01-01' + INTERVAL seq MOD 365 DAY, CONCAT('Entry ', seq) "
                "FROM seq_0_to_%1").arg((lines - 1) / 10));
            admin->executeDirect(QStringLiteral(
                "INSERT INTO `transaction details` (`transaction id`, `line nr`, `account id`, "
                "`line description`, amount, deleted) "
                "SELECT seq DIV 10 + 1, seq MOD 10 + 1, seq MOD 500 + 1, CONCAT('Line ', seq), "
                "(seq MOD 1000) * 1.25 - 600, 'No' FROM seq_0_to_%1").arg(lines - 1));
        }
        server.database = QStringLiteral("bench");
        auto c = db::Connection::openMariaDb(server);
        db::Query q(*c);
        q.sql() << "SELECT * FROM `transaction details` ORDER BY id";

        const double open = seconds([&] { q.open(); });
        Money total;
        const double walk = seconds([&] {
            for (q.first(); !q.eof(); q.next())
                total += q.fieldByName(QStringLiteral("amount")).asMoney();
        });
        const int lookups = 200;
        const double locate = seconds([&] {
            for (int i = 0; i < lookups; ++i)
                q.locate(QStringLiteral("transaction id;line nr"), {lines / 10 - i % 50, 1 + i % 10});
        });

        db::Query one(*c);
        one.sql() << "SELECT id, amount FROM `transaction details` WHERE (id = :id)";
        const int requests = 5000;
        const double small = seconds([&] {
            for (int i = 1; i <= requests; ++i) {
                one.bind(QStringLiteral("id"), i);
                one.open();
            }
        });

        // A save as the registers make one: in one transaction a row, a statement whose text names
        // that row's id (so it is prepared inside the transaction), a second row, the COMMIT.
        const int saves = 500;
        db::Query company(*c), access(*c), back(*c);
        company.sql() << "SELECT * FROM companies WHERE id = 0";
        access.sql() << "SELECT * FROM access WHERE id = 0";
        const double save = seconds([&] {
            for (int i = 1; i <= saves; ++i) {
                db::Transaction t(*c);
                company.open();
                company.insert();
                company.fieldByName(QStringLiteral("company name")) = QStringLiteral("Bench %1").arg(i);
                company.post();
                back.setSql({QStringLiteral("SELECT id FROM companies WHERE id = ")
                             + QString::number(company.fieldByName(QStringLiteral("id")).asInteger())});
                back.open();
                access.open();
                access.insert();
                access.fieldByName(QStringLiteral("wp_user id")) = 1;
                access.fieldByName(QStringLiteral("company id")) = back.field(0).asInteger();
                access.post();
                t.commit();
            }
        });

        std::printf("rows fetched            %d\n", q.recordCount());
        std::printf("open (fetch all rows)   %.3f s  (%.0f rows/s)\n", open, q.recordCount() / open);
        std::printf("walk and sum by name    %.3f s  (total %s)\n", walk, qPrintable(total.toText(QLocale::c())));
        std::printf("locate on two columns   %.3f ms each\n", locate * 1000 / lookups);
        std::printf("small bound request     %.1f us each\n", small * 1e6 / requests);
        std::printf("save of two rows        %.1f us each (a statement prepared inside)\n", save * 1e6 / saves);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
