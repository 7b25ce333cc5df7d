// Makes the benchmarks' ledger: a database made from schema.sql and objects.sql, filled with
// generated companies, accounts, periods and balanced journal entries, the same for the same
// sizes every time.
//
//   bench_ledger SOCKET DATABASE [--companies 3] [--cost-centres 20] [--accounts-per-centre 50]
//                [--years 3] [--entries 200000] [--lines 5] [--busy-entries 10000]

#include "LedgerGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_ledger SOCKET DATABASE [--entries N ...]\n");
        return 2;
    }
    try {
        const bench::LedgerSize size = bench::parseSize(args.mid(3));
        db::ServerSettings server;
        server.server = args[1];
        server.userName = QStringLiteral("root");
        auto admin = db::Connection::openMariaDb(server);
        QElapsedTimer clock;
        clock.start();
        const bench::Ledger l = bench::generateLedger(*admin, QStringLiteral(ORVANE_SOURCE_DIR), args[2], size);
        std::printf("ledger %s: %d companies, %lld accounts, %lld entries, %lld lines, "
                    "busiest period %s with %d entries of the first company; made in %.1f s\n",
                    qPrintable(l.database), int(l.companyIds.size()), l.accounts, l.headers, l.lines,
                    qPrintable(l.busyPeriodStart.toString(Qt::ISODate)), l.size.busyPeriodEntries,
                    double(clock.elapsed()) / 1000.0);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
