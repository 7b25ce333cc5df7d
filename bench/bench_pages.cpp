// The main window's pages on a large ledger (made by bench_ledger), through the real routines
// of a real main window drawn offscreen:
//   - the journal entry list of the busiest period, for its company and for "All";
//   - the trial balance of the busiest period's year, for its company and for "All";
//   - the journal lines behind one account's amount in the busiest period, and behind a
//     top-level object over the whole year: the time to the window's first rows, the time to
//     read on as a user scrolls, and the program's memory while it does;
//   - saving a 100-line entry through the editor's save routine (this adds RUNS + 1 entries to
//     the first company's busiest period, so it runs last).
// Each measure runs once to warm the server's caches and then RUNS times; it prints the least,
// the median and the greatest time, and the parts of the list refresh on their own.
//
//   bench_pages SOCKET DATABASE [RUNS] [list|lines|balance|statements]
// With "list" only the journal list is measured, with "lines" only the journal lines, with
// "balance" only the trial balance, with "statements" only the balance sheet and the income
// statement beside the trial balance; none of them stores an entry.

#include "BenchWindow.h"
#include "LedgerGenerator.h"

#include "orvane/journal/JournalEntriesPage.h"
#include "orvane/journal/SaveJournalEntry.h"
#include "orvane/main/Main.h"
#include "orvane/trialbalance/JournalLines.h"
#include "orvane/trialbalance/JournalLinesStatements.h"
#include "orvane/trialbalance/RollUp.h"
#include "orvane/trialbalance/Statements.h"
#include "platform/data/Query.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>

namespace {

int runs = 10;

struct Timing {
    double least = 0, median = 0, greatest = 0;
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The time a piece of work takes; with `ownCpu` the processor time this program spends in it
// instead (the server's share of the work left out).
Timing measure(const std::function<void()>& work, bool ownCpu = false)
{
    work();   // warms the server's buffer pool and the statement caches
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = processCpuMs();
        work();
        ms << (ownCpu ? processCpuMs() - cpu : double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.first(), ms[ms.size() / 2], ms.last()};
}

void report(const char* what, const Timing& t, const QString& note = {})
{
    std::printf("%-44s %9.1f %9.1f %9.1f ms  %s\n", what, t.least, t.median, t.greatest, qPrintable(note));
    std::fflush(stdout);
}

// What the server does with a statement, one line per table.
void explain(db::Connection& c, const QStringList& lines)
{
    const db::ResultSet plan = c.execute(QStringLiteral("EXPLAIN ") + lines.join(QLatin1Char('\n')), {});
    auto col = [&plan](const char* name) {
        for (int i = 0; i < plan.fields.size(); ++i)
            if (plan.fields[i].name == QLatin1String(name))
                return i;
        return -1;
    };
    for (const auto& row : plan.rows)
        std::printf("    plan: %-22s type %-7s key %-30s rows %-8s %s\n",
                    qPrintable(row.value(col("table")).toString()), qPrintable(row.value(col("type")).toString()),
                    qPrintable(row.value(col("key")).toString()), qPrintable(row.value(col("rows")).toString()),
                    qPrintable(row.value(col("Extra")).toString()));
}

void journalList(TfrmMain& w, const bench::Ledger& l, int company, const char* label)
{
    bench::chooseFilters(w, company, l.busyYearId, l.busyPeriodId);
    w.pcMain->setCurrentWidget(w.tsJournalEntries);
    const Timing whole = measure([&] { w.RefreshFilterstsJournalEntries(); });
    const int rows = w.dsTransactions->rowCount();
    report(label, whole, QStringLiteral("%1 rows listed").arg(rows));

    // The parts: the statement alone on a query of its own, then the grid filled from a result.
    const QDate start = l.busyPeriodStart;
    const QDate end = start.addMonths(1).addDays(-1);
    const QStringList lines = JournalEntryListLines(start, end, company, w.ListedCompanyIds());
    db::Query q(*w.fdcMain);
    q.sql() << lines;
    report("  statement (open, all rows buffered)", measure([&] { q.open(); }));
    report("  - this program's CPU in it (rows to memory)", measure([&] { q.open(); }, true));
    report("  grid fill (DataSource refresh)", measure([&] { w.dsTransactions->refresh(); }));
    report("  whole filter refresh (as a list choice)", measure([&] { w.RefreshFilters(); }));
    explain(*w.fdcMain, lines);
}

void trialBalance(TfrmMain& w, const bench::Ledger& l, int company, const char* label)
{
    bench::chooseFilters(w, company, l.busyYearId, l.busyPeriodId);
    {
        // The page change itself refreshes; the warm-up of measure() does that job here.
        const QSignalBlocker quiet(w.pcMain);
        w.pcMain->setCurrentWidget(w.tsTrialBalance);
    }
    const Timing whole = measure([&] { w.RefreshFilterstsTrialBalance(); });
    report(label, whole, QStringLiteral("%1 grid rows, %2 columns").arg(w.sgTB->rowCount()).arg(w.sgTB->colCount()));

    // The roll-up alone, on the grid's own shape: its rows' levels (0 for an account row) and
    // as many amount columns, each row holding an amount of its own.
    QVector<int> levels;
    for (int r = 1; r < w.sgTB->rowCount(); ++r)
        levels << w.sgTB->cell(TB.Level, r).trimmed().toInt();
    const int columns = qMax(1, w.sgTB->colCount() - TB.OpeningBalance);
    QVector<QVector<Money>> own(levels.size(), QVector<Money>(columns));
    for (int r = 0; r < own.size(); ++r)
        for (int c = 0; c < columns; ++c)
            own[r][c] = Money::fromUnits(qint64(r + 1) * 100 + c);
    report("  roll-up alone (RollUp on the grid's shape)", measure([&] { RollUp(levels, own); }),
           QStringLiteral("%1 rows, %2 amount columns").arg(levels.size()).arg(columns));
}

// The balance sheet and the income statement of a company-year (each with the previous year
// beside it) against the trial balance of the same choice, in turns within each round so that a
// change of the machine's load falls on all three alike.
void statementsBesideTrialBalance(TfrmMain& w, const bench::Ledger& l, int company, const char* label)
{
    bench::chooseFilters(w, company, l.busyYearId, l.busyPeriodId);
    {
        const QSignalBlocker quiet(w.pcMain);
        w.pcMain->setCurrentWidget(w.tsStatements);
    }
    auto trialBalancePage = [&] { w.RefreshFilterstsTrialBalance(); };
    auto statement = [&](int kind) {
        return [&w, kind] {
            w.cbStatement->setCurrentIndex(kind);
            w.RefreshFilterstsStatements();
        };
    };
    const std::function<void()> works[] = {trialBalancePage, statement(0), statement(1)};
    QVector<double> ms[3];
    for (const auto& work : works)
        work();
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            QElapsedTimer t;
            t.start();
            works[k]();
            ms[k] << double(t.nsecsElapsed()) / 1e6;
        }
    }
    Timing t[3];
    for (int k = 0; k < 3; ++k) {
        std::sort(ms[k].begin(), ms[k].end());
        t[k] = {ms[k].first(), ms[k][ms[k].size() / 2], ms[k].last()};
    }
    report(label, t[0], QStringLiteral("%1 grid rows").arg(w.sgTB->rowCount()));
    report("  balance sheet, previous year beside it", t[1],
           QStringLiteral("%1 x the trial balance (medians)").arg(t[1].median / t[0].median, 0, 'f', 2));
    report("  income statement, previous year beside it", t[2],
           QStringLiteral("%1 x the trial balance (medians)").arg(t[2].median / t[0].median, 0, 'f', 2));
}

// The program's resident memory, in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The lines of one cell: the window made (the first page and the lines' sum, as a user sees it
// open), then as many further pages as `pages`, as a user scrolling through them.
void journalLinesOf(const TBCell& cell, const char* label, int pages)
{
    qint64 lines = 0;
    const Timing first = measure([&] {
        TfrmJournalLines window(cell, QString(), QString());
        lines = window.model->rowCount();
    });
    const double before = residentMiB();
    double peak = before;
    int rows = 0;
    const Timing scrolled = measure([&] {
        JournalLinesModel model(*frmMain->fdcMain, cell);
        for (int p = 1; p < pages && model.canFetchMore(); ++p) {
            model.fetchMore();
            peak = qMax(peak, residentMiB());
        }
        rows = model.rowCount();
    });
    db::Query total(*frmMain->fdcMain);
    total.setSql(JournalLinesTotalStatement(cell));
    total.open();
    report(label, first, QStringLiteral("first %1 rows of %2 lines").arg(lines)
                             .arg(total.fieldByName(QStringLiteral("lines")).asInteger()));
    report("  reading on to further pages", scrolled,
           QStringLiteral("%1 rows in %2 pages; memory %3 MiB before, at most %4 MiB")
               .arg(rows).arg(pages).arg(before, 0, 'f', 1).arg(peak, 0, 'f', 1));
    explain(*frmMain->fdcMain, JournalLinesPageStatement(cell, std::nullopt, 200));
    explain(*frmMain->fdcMain, JournalLinesTotalStatement(cell));
}

void journalLines(TfrmMain& w, const bench::Ledger& l)
{
    bench::chooseFilters(w, l.companyIds[0], l.busyYearId, l.busyPeriodId);
    w.RefreshFilterstsTrialBalance();
    db::Query periods(*w.fdcMain);
    periods.setSql(PeriodsStatement(l.busyYearId));
    periods.open();
    QDate yearStart;
    QDate yearEnd;
    QDate busyEnd;
    for (periods.first(); !periods.eof(); periods.next()) {
        const QDate start = periods.fieldByName(QStringLiteral("start date")).asDate();
        const QDate end = periods.fieldByName(QStringLiteral("end date")).asDate();
        if (!yearStart.isValid())
            yearStart = start;
        yearEnd = end;
        if (start == l.busyPeriodStart)
            busyEnd = end;
    }

    // The account row of the first company with the most lines in its busiest period.
    const db::ResultSet busiest = w.fdcMain->execute(QStringLiteral(
        "SELECT `cost centre number`, `object number`, COUNT(*) AS n FROM `transaction details`, transactions, "
        "accounts, `cost centres`, objects WHERE `transaction details`.`transaction id` = transactions.id "
        "AND `transaction details`.`account id` = accounts.id AND accounts.`cost centre id` = `cost centres`.id "
        "AND accounts.`object id` = objects.id AND `cost centres`.`company id` = %1 "
        "AND `transaction date` BETWEEN '%2' AND '%3' GROUP BY accounts.id ORDER BY n DESC LIMIT 1")
        .arg(l.companyIds[0]).arg(l.busyPeriodStart.toString(Qt::ISODate), busyEnd.toString(Qt::ISODate)), {});
    TBCell account;
    account.companyIds = {l.companyIds[0]};
    account.costCentreNumber = busiest.rows.value(0).value(0).toInt();
    account.objectNumbers = {busiest.rows.value(0).value(1).toInt()};
    account.yearStart = yearStart;
    account.periodStart = l.busyPeriodStart;
    account.periodEnd = busyEnd;
    journalLinesOf(account, "journal lines, one account, busiest period", 10);

    // The top-level object with the most accounts under it, over the whole year.
    QList<int> numbers;
    QList<int> levels;
    for (int r = 1; r < w.sgTB->rowCount(); ++r) {
        if (w.sgTB->cell(TB.Level, r).isEmpty())
            continue;
        numbers << w.sgTB->cell(TB.ObjectNumber, r).toInt();
        levels << qMax(1, w.sgTB->cell(TB.Level, r).toInt());
    }
    int top = 0;
    int mostAccounts = -1;
    for (int i = 0; i < numbers.size(); ++i) {
        if (levels[i] != 1)
            continue;
        const QList<int> under = ObjectsUnder(numbers, levels, numbers[i]);
        int accounts = 0;
        for (int r = 1; r < w.sgTB->rowCount(); ++r)
            if (w.sgTB->cell(TB.Level, r).isEmpty() && under.contains(w.sgTB->cell(TB.ObjectNumber, r).toInt()))
                ++accounts;
        if (accounts > mostAccounts) {
            mostAccounts = accounts;
            top = numbers[i];
        }
    }
    TBCell object = account;
    object.costCentreNumber = 0;
    object.objectNumbers = ObjectsUnder(numbers, levels, top);
    object.periodStart = yearStart;
    object.periodEnd = yearEnd;
    const QByteArray label = QStringLiteral("journal lines, object %1 (%2 account rows), whole year")
                                 .arg(top).arg(mostAccounts).toUtf8();
    journalLinesOf(object, label.constData(), 10);
}

// One entry of 100 lines on the first company's accounts: 99 debits and the credit that
// balances them, as the editor hands it to the save after its checks.
void saveEntry(TfrmMain& w, const bench::Ledger& l)
{
    bench::chooseFilters(w, l.companyIds[0], l.busyYearId, l.busyPeriodId);
    const db::ResultSet accounts = w.fdcMain->execute(QStringLiteral(
        "SELECT accounts.id FROM accounts, `cost centres` WHERE accounts.`cost centre id` = `cost centres`.id "
        "AND `cost centres`.`company id` = %1 ORDER BY accounts.id LIMIT 100").arg(l.companyIds[0]), {});
    QList<JournalEntryLine> lines;
    Money total;
    for (int n = 1; n <= 100; ++n) {
        JournalEntryLine line;
        line.lineNr = n;
        line.accountId = accounts.rows.value((n - 1) % qMax(1, int(accounts.rows.size()))).value(0).toLongLong();
        line.description = QStringLiteral("Benchmark line %1").arg(n);
        // Two decimals at most, as the editor's checks let them through: the column keeps two.
        line.amount = n < 100 ? Money::fromUnits(qint64(n) * 1234500) : -total;
        total += line.amount;
        lines << line;
    }
    const JournalEntryHeader header{l.companyIds[0], l.userId, l.busyPeriodStart.addDays(14),
                                    QStringLiteral("Benchmark entry")};
    db::Query qrTransactions(*w.fdcMain);
    int number = 0;
    const Timing t = measure([&] {
        number = SaveJournalEntry(qrTransactions, w.qrCostCentres, w.qrTransactionDetails, header, lines);
    });
    report("save a 100-line entry (one transaction)", t, QStringLiteral("last number %1").arg(number));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's layout files go to a folder of the run's own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_pages SOCKET DATABASE [RUNS] [list|lines|balance|statements]\n");
        return 2;
    }
    if (args.size() > 3)
        runs = qMax(1, args[3].toInt());
    const bool listOnly = args.size() > 4 && args[4] == QLatin1String("list");
    const bool linesOnly = args.size() > 4 && args[4] == QLatin1String("lines");
    const bool balanceOnly = args.size() > 4 && args[4] == QLatin1String("balance");
    const bool statementsOnly = args.size() > 4 && args[4] == QLatin1String("statements");
    bench::printMessages();
    try {
        db::ServerSettings server;
        server.server = args[1];
        server.userName = QStringLiteral("root");
        const bench::Ledger l = bench::describeLedger(*db::Connection::openMariaDb(server), args[2]);
        std::printf("ledger %s: %d companies, %lld accounts, %lld entries, %lld lines; busiest period %s "
                    "with %d entries of the first company; %d runs each\n",
                    qPrintable(l.database), int(l.companyIds.size()), l.accounts, l.headers, l.lines,
                    qPrintable(l.busyPeriodStart.toString(Qt::ISODate)), l.size.busyPeriodEntries, runs);
        std::printf("%-44s %9s %9s %9s\n", "", "least", "median", "greatest");

        QTemporaryDir folder;
        TfrmMain w(Settings(bench::writeWindowSettings(folder.path(), args[1], args[2])));
        w.show();
        w.Login(l.userId);
        const int first = l.companyIds[0];
        const int all = l.companyIds.size() > 1 ? 0 : first;

        if (linesOnly) {
            journalLines(w, l);
            return 0;
        }
        if (statementsOnly) {
            statementsBesideTrialBalance(w, l, first, "trial balance, one company, its year");
            return 0;
        }
        if (balanceOnly) {
            trialBalance(w, l, first, "trial balance, one company, its year");
            trialBalance(w, l, all, "trial balance, All, same year chosen");
            return 0;
        }
        journalList(w, l, first, "journal list, one company, busiest period");
        journalList(w, l, all, "journal list, All, same days");
        if (listOnly)
            return 0;
        trialBalance(w, l, first, "trial balance, one company, its year");
        trialBalance(w, l, all, "trial balance, All, same year chosen");
        statementsBesideTrialBalance(w, l, first, "trial balance, one company, its year");
        journalLines(w, l);
        saveEntry(w, l);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
