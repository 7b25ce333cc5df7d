// Makes the benchmarks' ledger: a database made from schema.sql and objects.sql, filled with
// generated companies, accounts, periods and balanced journal entries, the same for the same
// sizes every time; with --journal, the same ledger also as a plain-text journal for the
// command-line accounting tools, written from the database once it is made.
//
//   bench_ledger SOCKET DATABASE [--scale 1|10] [--companies 3] [--cost-centres 20] [--accounts-per-centre 50]
//                [--years 3] [--entries 200000] [--lines 5] [--busy-entries 10000] [--journal FILE]
//   bench_ledger SOCKET DATABASE --journal-only FILE     the journal of the ledger as it stands

#include "LedgerGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_ledger SOCKET DATABASE [--entries N ...] [--journal FILE]\n"
                             "       bench_ledger SOCKET DATABASE --journal-only FILE\n");
        return 2;
    }
    try {
        // The journal's flags are taken out before the sizes are read.
        QString journal;
        bool journalOnly = false;
        for (int i = 3; i + 1 < args.size(); ++i) {
            if (args[i] == QLatin1String("--journal") || args[i] == QLatin1String("--journal-only")) {
                journalOnly = args[i] == QLatin1String("--journal-only");
                journal = args[i + 1];
                args.remove(i, 2);
                break;
            }
        }
        if (journalOnly && args.size() > 3)
            throw std::invalid_argument("--journal-only takes no sizes: it writes the ledger as it stands");
        const bench::LedgerSize size = bench::parseSize(args.mid(3));
        db::ServerSettings server;
        server.server = args[1];
        server.userName = QStringLiteral("root");
        auto admin = db::Connection::openMariaDb(server);
        QElapsedTimer clock;
        clock.start();
        if (!journalOnly) {
            const bench::Ledger l = bench::generateLedger(*admin, QStringLiteral(ORVANE_SOURCE_DIR), args[2], size);
            std::printf("ledger %s: %d companies, %lld accounts, %lld entries, %lld lines, "
                        "busiest period %s with %d entries of the first company; made in %.1f s\n",
                        qPrintable(l.database), int(l.companyIds.size()), l.accounts, l.headers, l.lines,
                        qPrintable(l.busyPeriodStart.toString(Qt::ISODate)), l.size.busyPeriodEntries,
                        double(clock.elapsed()) / 1000.0);
        } else {
            admin->executeDirect(QStringLiteral("USE %1").arg(admin->quoteName(args[2])));
        }
        if (!journal.isEmpty()) {
            clock.restart();
            const qint64 postings = bench::writeJournal(*admin, journal);
            std::printf("journal %s: %lld postings of ledger %s; written in %.1f s\n", qPrintable(journal),
                        postings, qPrintable(args[2]), double(clock.elapsed()) / 1000.0);
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
