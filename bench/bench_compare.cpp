// Our trial balance side by side with the command-line accounting tools `ledger` and `hledger`
// reading the same ledger as a plain-text journal, and with the least the database has to do:
// one statement that reads every line the report sums.
//
// First it checks that the journal and the database hold the same ledger: the sum of every
// account in every calendar year up to the compared year's end, as each tool computes it from
// the journal, against the same sums in MariaDB. Nothing is timed unless all of them agree.
//
// Then, in rounds, one measure after the other (after one round of the database measures to
// warm the server's caches; the check has just read the journal into the file cache):
//   - our trial balance for the first company and its last year, through the real
//     RefreshFilterstsTrialBalance of an offscreen main window, the filter bar set as a user sets it;
//   - the lower bound: one statement summing that company's lines dated up to the year's end,
//     in two honest forms (the faster median counts);
//   - `ledger balance` and `hledger balance -M --tree` for that company and year on the journal;
//   - our trial balance for the same company's first year (the same report with no history);
//   - our trial balance with "All" and the same year chosen, and its lower bound: every listed
//     company's lines up to the year's end.
// It prints the medians, the ratios with their targets, the peak memory of a fresh process
// refreshing the "All" trial balance once, and last the line
//   ratios: bound=B ledger=L history=H all_bound=A
//
// With --scale 10 (the ledger ten times the reference: ten years, thirty companies) `hledger` is
// left out (it needs more memory than the machine has at that size), and each round also
// measures saving (one saver process alone, then 16 at once, each storing 100-line entries into
// the first company through SaveJournalEntry) and the start (a fresh process of the program's
// start-up to its login dialog ready, against a bare Qt Widgets program showing one window;
// then from OK in the login dialog to the first company's trial balance shown). The saved
// entries are removed again at the end, so the ledger stays as it was made. Its last line is
//   ratios10: ledger=L history=H all_bound=A save=S start=T
//
//   bench_compare SOCKET DATABASE JOURNAL [ROUNDS] [--scale 1|10]
//   bench_compare SOCKET DATABASE --memory YEAR PERIOD     (the fresh process of the memory measure)
//   bench_compare SOCKET DATABASE --save COMPANY DATE COUNT TAG   (one saver process)
//   bench_compare SOCKET DATABASE --start COMPANY YEAR PERIOD   (one start of the program)

#include "BenchWindow.h"
#include "LedgerGenerator.h"

#include "base/Money.h"
#include "orvane/journal/SaveJournalEntry.h"
#include "orvane/main/Login.h"
#include "orvane/main/Main.h"
#include "orvane/main/Startup.h"
#include "platform/data/Query.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/AppTitle.h"
#include "shared/Digest.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/WindowParts.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Times of one measure over the rounds.
struct Sample {
    QVector<double> ms;
    double median() const
    {
        QVector<double> s = ms;
        std::sort(s.begin(), s.end());
        const qsizetype n = s.size();
        return n == 0 ? 0 : n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
    double least() const { return ms.isEmpty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double greatest() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

double timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

struct ToolRun {
    double ms = 0;
    long maxRssKb = 0;
};

// Runs a command-line tool with its standard output into `output` and waits for it: the wall
// time from start to end and the tool's own peak memory. A tool that fails is an error.
ToolRun runTool(const QStringList& command, const QString& output)
{
    QList<QByteArray> words;
    for (const QString& w : command)
        words << w.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray out = output.toLocal8Bit();

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ToolRun run;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        throw std::runtime_error(("cannot start " + command.join(QLatin1Char(' ')) + ": " + QString::fromLocal8Bit(strerror(spawned)))
                                     .toStdString());
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("lost the tool's process");
    run.ms = double(t.nsecsElapsed()) / 1e6;
    run.maxRssKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(("failed: " + command.join(QLatin1Char(' '))).toStdString());
    return run;
}

// Sums per account and calendar year, "account<TAB>year" -> amount, zero sums left out (a tool
// may leave them out).
using Sums = QMap<QString, Money>;

void add(Sums& sums, const QString& account, const QString& year, const QString& amountText)
{
    const std::optional<Money> amount = Money::fromDecimalText(amountText.trimmed());
    if (!amount)
        throw std::runtime_error(("not an amount: " + amountText + " (" + account + ", " + year + ")").toStdString());
    const QString key = account + QLatin1Char('\t') + year;
    const Money sum = sums.value(key) + *amount;
    if (sum.isZero())
        sums.remove(key);
    else
        sums.insert(key, sum);
}

QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// `ledger register -Y`: one row per account and year with the year's total.
Sums ledgerSums(const QString& path)
{
    Sums sums;
    for (const QString& line : fileLines(path)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 3)
            throw std::runtime_error(("unexpected ledger output: " + line).toStdString());
        add(sums, f[0], f[1], f[2]);
    }
    return sums;
}

// `hledger balance -Y -O csv`: a title row of years, then one row per account.
Sums hledgerSums(const QString& path)
{
    const auto cells = [](const QString& line) {
        QStringList c = line.split(QStringLiteral("\",\""));
        if (!c.isEmpty()) {
            c.first().remove(0, 1);
            c.last().chop(1);
        }
        return c;
    };
    const QStringList lines = fileLines(path);
    if (lines.isEmpty())
        throw std::runtime_error("hledger printed nothing");
    const QStringList years = cells(lines[0]);
    Sums sums;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList c = cells(lines[i]);
        if (c.size() != years.size())
            throw std::runtime_error(("unexpected hledger output: " + lines[i]).toStdString());
        for (qsizetype y = 1; y < c.size(); ++y)
            add(sums, c[0], years[y], c[y]);
    }
    return sums;
}

// True when both hold the same sums; prints the first differences otherwise.
bool agree(const char* tool, const Sums& ours, const Sums& theirs)
{
    int differences = 0;
    QStringList keys = ours.keys() + theirs.keys();
    keys.removeDuplicates();
    std::sort(keys.begin(), keys.end());
    for (const QString& k : keys) {
        if (ours.value(k) == theirs.value(k))
            continue;
        if (++differences <= 5)
            std::printf("  differs: %s: MariaDB %s, %s %s\n", qPrintable(QString(k).replace(QLatin1Char('\t'), QLatin1Char(' '))),
                        qPrintable(ours.value(k).toDecimalText()), tool, qPrintable(theirs.value(k).toDecimalText()));
    }
    if (differences > 5)
        std::printf("  ... %d differences in all\n", differences);
    return differences == 0;
}

// The machine's load average over the last minute, five and fifteen minutes: the figures are
// only as quiet as the machine.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

QString isoDate(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

void printRow(const QString& what, const Sample& s, const QString& note = {})
{
    std::printf("%-52s %9.1f %9.1f %9.1f  %s\n", qPrintable(what), s.least(), s.median(), s.greatest(), qPrintable(note));
    std::fflush(stdout);
}

QString ratioText(double r)
{
    return QString::number(r, 'f', r < 0.1 ? 3 : 2);
}

struct Year {
    int id = 0;
    int firstPeriodId = 0;
    QString description;
    QDate start;   // the first live period's start
    QDate end;     // the year's last day
};

QList<Year> yearsOf(db::Connection& c, int company)
{
    QList<Year> years;
    const db::ResultSet r = c.execute(QStringLiteral(
        "SELECT y.id, y.`financial year description`, y.`last day of financial year`, "
        "(SELECT p.id FROM `financial periods` p WHERE p.`financial year id` = y.id AND p.`period deleted` = 'No' "
        " ORDER BY p.`period number` LIMIT 1), "
        "(SELECT MIN(p.`start date`) FROM `financial periods` p WHERE p.`financial year id` = y.id AND p.`period deleted` = 'No') "
        "FROM `financial years` y WHERE y.`company id` = %1 ORDER BY y.`last day of financial year`").arg(company), {});
    for (const auto& row : r.rows)
        years << Year{row.value(0).toInt(), row.value(3).toInt(), row.value(1).toString(), row.value(4).toDate(), row.value(2).toDate()};
    return years;
}

// Our trial balance for a company (0 for "All") and a year: the filter bar is set with the
// welcome page showing, so only the timed refresh computes the report; then the trial balance
// page is made the shown page as a user's click leaves it, and its refresh is timed.
double ourTrialBalance(TfrmMain& w, int company, const Year& year)
{
    {
        const QSignalBlocker quiet(w.pcMain);
        w.pcMain->setCurrentWidget(w.tsWelcome);
    }
    bench::chooseFilters(w, company, year.id, year.firstPeriodId);
    {
        const QSignalBlocker quiet(w.pcMain);
        w.pcMain->setCurrentWidget(w.tsTrialBalance);
    }
    return timed([&] { w.RefreshFilterstsTrialBalance(); });
}

// The grid's size and how many of its account rows' amount cells are not zero: a report that
// read no amounts shows here.
QString gridShape(TfrmMain& w)
{
    int amounts = 0;
    for (int r = 1; r < w.sgTB->rowCount(); ++r) {
        if (!w.sgTB->cell(TB.Level, r).trimmed().isEmpty() || w.sgTB->cell(TB.CostCentreNumber, r).trimmed().isEmpty())
            continue;
        for (int col = TB.OpeningBalance; col < w.sgTB->colCount(); ++col) {
            const QString text = w.sgTB->cell(col, r).trimmed();
            if (!text.isEmpty() && text != QLatin1String("0"))
                ++amounts;
        }
    }
    return QStringLiteral("%1 rows, %2 columns, %3 account amounts").arg(w.sgTB->rowCount()).arg(w.sgTB->colCount()).arg(amounts);
}

// Whether the trial balance the window shows holds what the lines say: for every account row,
// the opening balance (the lines before the year for a balance sheet object, none for an income
// statement object) and the sum of its period columns (the lines within the year; the periods
// of a generated year cover it without gaps). Rows are keyed by cost centre number and object
// number, as the report merges accounts of several companies under "All". Prints what it
// compared and the first differences; returns whether all agree.
bool reportAgrees(TfrmMain& w, db::Connection& c, const QList<int>& companies, const Year& year, const char* what)
{
    QStringList ids;
    for (int id : companies)
        ids << QString::number(id);
    const db::ResultSet r = c.execute(QStringLiteral(
        "SELECT cc.`cost centre number`, o.`object number`, o.`posting type`, "
        "SUM(CASE WHEN t.`transaction date` < '%2' THEN d.amount ELSE 0 END), "
        "SUM(CASE WHEN t.`transaction date` >= '%2' THEN d.amount ELSE 0 END) "
        "FROM `transaction details` d JOIN transactions t ON t.id = d.`transaction id` "
        "JOIN accounts a ON a.id = d.`account id` JOIN `cost centres` cc ON cc.id = a.`cost centre id` "
        "JOIN objects o ON o.id = a.`object id` "
        "WHERE cc.`company id` IN (%1) AND t.`transaction date` <= '%3' "
        "GROUP BY cc.`cost centre number`, o.`object number`, o.`posting type`")
        .arg(ids.join(QLatin1Char(',')), isoDate(year.start), isoDate(year.end)), {});
    QHash<QString, std::pair<Money, Money>> expected;   // key -> opening balance, year's movement
    for (const auto& row : r.rows) {
        const bool balanceSheet = row.value(2).toString() == QLatin1String("Balance Sheet");
        expected.insert(row.value(0).toString() + QLatin1Char('.') + row.value(1).toString(),
                        {balanceSheet ? *Money::fromDecimalText(row.value(3).toString()) : Money(),
                         *Money::fromDecimalText(row.value(4).toString())});
    }
    const auto amount = [&w](int col, int row) {
        const QString text = w.sgTB->cell(col, row).trimmed();
        const std::optional<Money> m = Money::parse(text);
        if (!m)
            throw std::runtime_error(("not an amount in the trial balance: " + text).toStdString());
        return *m;
    };
    int rows = 0, differences = 0, withAmounts = 0;
    QSet<QString> seen;
    for (int row = 1; row < w.sgTB->rowCount(); ++row) {
        if (!w.sgTB->cell(TB.Level, row).trimmed().isEmpty() || w.sgTB->cell(TB.CostCentreNumber, row).trimmed().isEmpty())
            continue;
        ++rows;
        const QString key = w.sgTB->cell(TB.CostCentreNumber, row).trimmed() + QLatin1Char('.')
                            + w.sgTB->cell(TB.ObjectNumber, row).trimmed();
        seen.insert(key);
        const Money opening = amount(TB.OpeningBalance, row);
        Money movement;
        for (int col = TB.OpeningBalance + 1; col < w.sgTB->colCount(); ++col)
            movement += amount(col, row);
        const auto want = expected.value(key);
        if (!opening.isZero() || !movement.isZero())
            ++withAmounts;
        if (opening != want.first || movement != want.second) {
            if (++differences <= 5)
                std::printf("  differs: account %s: the report %s and %s, the lines %s and %s\n", qPrintable(key),
                            qPrintable(opening.toDecimalText()), qPrintable(movement.toDecimalText()),
                            qPrintable(want.first.toDecimalText()), qPrintable(want.second.toDecimalText()));
        }
    }
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (!seen.contains(it.key()) && (!it->first.isZero() || !it->second.isZero()) && ++differences <= 5)
            std::printf("  differs: account %s has lines and no row in the report\n", qPrintable(it.key()));
    std::printf("check: our trial balance, %s, %s: %d account rows (%d with amounts), opening balances and "
                "period sums %s the lines\n",
                what, qPrintable(year.description), rows, withAmounts, differences == 0 ? "agree with" : "DISAGREE with");
    std::fflush(stdout);
    return differences == 0 && withAmounts > 0;
}

// One statement's time and what it read ("lines, sum").
struct Bound {
    QString name;
    QString sql;
    Sample sample;
    QString read;
};

double runBound(db::Connection& c, Bound& b)
{
    db::ResultSet r;
    const double ms = timed([&] { r = c.execute(b.sql, {}); });
    if (r.rows.size() != 1)
        throw std::runtime_error("the bound statement returned no row");
    b.read = QStringLiteral("%1 lines, sum %2").arg(r.rows[0].value(0).toLongLong()).arg(r.rows[0].value(1).toString());
    return ms;
}

// The honest forms of "sum the lines of these companies dated up to `end`": from the headers by
// company and date to their lines, and from the companies' accounts to their lines and the
// lines' headers. The server chooses its plan for each.
QList<Bound> boundForms(const QList<int>& companies, const QDate& end)
{
    QStringList ids;
    for (int id : companies)
        ids << QString::number(id);
    const QString in = QStringLiteral(" IN (%1)").arg(ids.join(QLatin1Char(',')));
    const QString until = QStringLiteral("'%1'").arg(isoDate(end));
    return {
        {QStringLiteral("headers first"),
         QStringLiteral("SELECT COUNT(*), SUM(d.amount) FROM transactions t "
                        "JOIN `transaction details` d ON d.`transaction id` = t.id "
                        "WHERE t.`company id`%1 AND t.`transaction date` <= %2").arg(in, until), {}, {}},
        {QStringLiteral("accounts first"),
         QStringLiteral("SELECT COUNT(*), SUM(d.amount) FROM `cost centres` cc "
                        "JOIN accounts a ON a.`cost centre id` = cc.id "
                        "JOIN `transaction details` d ON d.`account id` = a.id "
                        "JOIN transactions t ON t.id = d.`transaction id` "
                        "WHERE cc.`company id`%1 AND t.`transaction date` <= %2").arg(in, until), {}, {}},
    };
}

const Bound& fastest(const QList<Bound>& forms)
{
    return *std::min_element(forms.begin(), forms.end(),
                             [](const Bound& a, const Bound& b) { return a.sample.median() < b.sample.median(); });
}

// The peak resident memory of this process, in kB. Read from the kernel's own high-water mark of
// the process's memory, which starts afresh with the program (getrusage's keeps the parent's
// across the start of a child, and the comparison's process is large at scale 10).
long peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The "All" trial balance once in this fresh process: prints the peak memory before and after.
int memoryMeasure(const QString& socket, const QString& database, int year, int period)
{
    db::ServerSettings server;
    server.server = socket;
    server.userName = QStringLiteral("root");
    const bench::Ledger l = bench::describeLedger(*db::Connection::openMariaDb(server), database);
    QTemporaryDir folder;
    TfrmMain w(Settings(bench::writeWindowSettings(folder.path(), socket, database)));
    w.show();
    w.Login(l.userId);
    {
        const QSignalBlocker quiet(w.pcMain);
        w.pcMain->setCurrentWidget(w.tsWelcome);
    }
    bench::chooseFilters(w, 0, year, period);
    const long before = peakMemoryKb();
    {
        const QSignalBlocker quiet(w.pcMain);
        w.pcMain->setCurrentWidget(w.tsTrialBalance);
    }
    w.RefreshFilterstsTrialBalance();
    std::printf("%ld %ld %d\n", before, peakMemoryKb(), w.sgTB->rowCount());
    return 0;
}


// ---- saving ------------------------------------------------------------------------------------

const QString SavedDescription = QStringLiteral("Benchmark save");

// One saver process: connects, makes its entry (100 lines on the company's first accounts, 99
// amounts and the one that balances them), says "ready", waits for "go" on its standard input,
// then saves COUNT entries one after the other through SaveJournalEntry and prints the time.
int saverProcess(const QString& socket, const QString& database, int company, const QDate& date, int count,
                 const QString& tag)
{
    db::ServerSettings server;
    server.server = socket;
    server.userName = QStringLiteral("root");
    server.database = database;
    const auto c = db::Connection::openMariaDb(server);
    const db::ResultSet accounts = c->execute(QStringLiteral(
        "SELECT accounts.id FROM accounts, `cost centres` WHERE accounts.`cost centre id` = `cost centres`.id "
        "AND `cost centres`.`company id` = %1 ORDER BY accounts.id LIMIT 100").arg(company), {});
    if (accounts.rows.isEmpty())
        throw std::runtime_error("the company has no accounts");
    QList<JournalEntryLine> lines;
    Money total;
    for (int n = 1; n <= 100; ++n) {
        JournalEntryLine line;
        line.lineNr = n;
        line.accountId = accounts.rows.value((n - 1) % int(accounts.rows.size())).value(0).toLongLong();
        line.description = QStringLiteral("Benchmark line %1").arg(n);
        line.amount = n < 100 ? Money::fromUnits(qint64(n) * 1234500) : -total;
        total += line.amount;
        lines << line;
    }
    const JournalEntryHeader header{company, 1, date, SavedDescription + QLatin1Char(' ') + tag};
    db::Query qrTransactions(*c), qrCostCentres(*c), qrTransactionDetails(*c);
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16] = {};
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    const double ms = timed([&] {
        for (int i = 0; i < count; ++i)
            SaveJournalEntry(qrTransactions, qrCostCentres, qrTransactionDetails, header, lines);
    });
    std::printf("%.3f\n", ms);
    return 0;
}

// `savers` saver processes storing `each` entries at the same moment: the wall time from "go"
// to the last one's end, per entry stored.
double msPerSave(const QString& socket, const QString& database, int company, const QDate& date, int savers, int each)
{
    QList<QProcess*> running;
    for (int i = 0; i < savers; ++i) {
        auto* p = new QProcess;
        p->start(QCoreApplication::applicationFilePath(),
                 {socket, database, QStringLiteral("--save"), QString::number(company), isoDate(date),
                  QString::number(each), QStringLiteral("%1/%2").arg(i + 1).arg(savers)});
        running << p;
    }
    for (QProcess* p : running)
        if (!p->waitForReadyRead(60000) || !p->readLine().startsWith("ready"))
            throw std::runtime_error("a saver did not get ready");
    QElapsedTimer t;
    t.start();
    for (QProcess* p : running)
        p->write("go\n");
    for (QProcess* p : running) {
        if (!p->waitForFinished(-1) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            throw std::runtime_error(("a saver failed: " + QString::fromLocal8Bit(p->readAllStandardError())).toStdString());
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    qDeleteAll(running);
    return ms / (savers * each);
}

// The company's journal entry numbers: how many, how many distinct, and the span from the least
// to the greatest. Unique and consecutive when all three are equal.
struct Numbering {
    qint64 entries = 0, distinct = 0, span = 0;
    bool consecutive() const { return entries == distinct && distinct == span; }
};

Numbering numbering(db::Connection& c, int company)
{
    const db::ResultSet r = c.execute(QStringLiteral(
        "SELECT COUNT(*), COUNT(DISTINCT `transaction number`), MAX(`transaction number`) - MIN(`transaction number`) + 1 "
        "FROM transactions WHERE `company id` = %1 AND `transaction type` = 'JE'").arg(company), {});
    return {r.rows[0].value(0).toLongLong(), r.rows[0].value(1).toLongLong(), r.rows[0].value(2).toLongLong()};
}

// Removes what the save measure stored, lines first (the month totals' triggers take their sums
// back), so the ledger is again the one its journal was written from.
qint64 removeSavedEntries(db::Connection& c)
{
    const QString saved = QStringLiteral("SELECT id FROM transactions WHERE `transaction description` LIKE '%1 %'")
                              .arg(SavedDescription);
    const qint64 headers = c.execute(QStringLiteral("SELECT COUNT(*) FROM (%1) AS saved").arg(saved), {}).rows[0].value(0).toLongLong();
    c.executeDirect(QStringLiteral("DELETE FROM `transaction details` WHERE `transaction id` IN (%1)").arg(saved));
    c.executeDirect(QStringLiteral("DELETE FROM transactions WHERE `transaction description` LIKE '%1 %'").arg(SavedDescription));
    return headers;
}

// ---- the start -----------------------------------------------------------------------------------

const QString BenchPassword = QStringLiteral("bench password");

// One start of the program as its main() makes it, in this fresh process: the main window made
// and shown, then "Login" chosen; once the login dialog is shown it prints "ready", types the
// bench user's name and password and presses OK, chooses the company, year and period in the
// filter bar and shows the trial balance page, and prints the time from OK to that page shown.
int startProcess(const QString& socket, const QString& database, int company, int year, int period)
{
    QApplication::setApplicationName(AppTitle);
    QApplication::setFont(DesignFont());
    QTemporaryDir folder;
    const std::unique_ptr<TfrmMain> w = StartUp(Settings(bench::writeWindowSettings(folder.path(), socket, database)));
    if (!w)
        return 1;
    w->show();
    double loginMs = -1;
    setModalHook([&](QDialog& dialog) {
        std::printf("ready\n");
        std::fflush(stdout);
        auto& login = dynamic_cast<TfrmLogin&>(dialog);
        login.edtUsername->setText(QStringLiteral("bench"));
        login.edtPassword->setText(BenchPassword);
        QElapsedTimer t;
        t.start();
        login.btnOk->click();
        {
            const QSignalBlocker quiet(w->pcMain);
            w->pcMain->setCurrentWidget(w->tsWelcome);
        }
        bench::chooseFilters(*w, company, year, period);
        w->pcMain->setCurrentWidget(w->tsTrialBalance);   // a page change refreshes the page shown
        loginMs = double(t.nsecsElapsed()) / 1e6;
        return dialog.result();
    });
    QTimer::singleShot(0, w.get(), [&] {
        w->acLogin->trigger();
        QCoreApplication::quit();
    });
    QApplication::exec();
    setModalHook({});
    if (loginMs < 0 || w->userId() == 0)
        throw std::runtime_error("the login did not happen");
    std::printf("%.3f %d\n", loginMs, w->sgTB->rowCount());
    return 0;
}

struct StartRun {
    double readyMs = 0;     // from starting the process to its "ready"
    QString rest;           // what it printed after
};

StartRun startAndWait(const QStringList& command)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(command.first(), command.mid(1));
    if (!p.waitForReadyRead(60000))
        throw std::runtime_error(("no ready from " + command.first()).toStdString());
    StartRun run;
    run.readyMs = double(t.nsecsElapsed()) / 1e6;
    if (!p.readLine().startsWith("ready"))
        throw std::runtime_error(("no ready from " + command.first()).toStdString());
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("failed: " + command.first() + ": " + QString::fromLocal8Bit(p.readAllStandardError())).toStdString());
    run.rest = QString::fromLatin1(p.readAllStandardOutput()).simplified();
    return run;
}

int compare(const QString& socket, const QString& database, const QString& journal, int rounds, int scale)
{
    const bool large = scale > 1;
    db::ServerSettings server;
    server.server = socket;
    server.userName = QStringLiteral("root");
    // The checks and the lower bounds read every line: over ten million lines, minutes.
    server.readTimeout = 3600;
    auto c = db::Connection::openMariaDb(server);
    const bench::Ledger l = bench::describeLedger(*c, database);
    if (!QFileInfo::exists(journal))
        throw std::runtime_error(("no journal " + journal).toStdString());
    const int company = l.companyIds[0];
    const QList<Year> years = yearsOf(*c, company);
    if (years.size() < 2 || years.first().firstPeriodId == 0 || years.last().firstPeriodId == 0)
        throw std::runtime_error("the first company needs two years with periods");
    const Year& last = years.last();
    const Year& first = years.first();
    const QString account = QLatin1Char('^') + bench::JournalNames::company(company) + QLatin1Char(':');
    const QString from = isoDate(last.start), to = isoDate(last.end.addDays(1));   // the tools' end is exclusive
    std::printf("%s UTC, load average %s\n", qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                qPrintable(loadAverage()));
    std::printf("ledger %s: %d companies, %lld accounts, %lld entries, %lld lines; journal %s (%.1f MB)\n",
                qPrintable(database), int(l.companyIds.size()), l.accounts, l.headers, l.lines, qPrintable(journal),
                double(QFileInfo(journal).size()) / 1e6);
    std::printf("compared: company %d, %s (%s to %s, year %d of %d) against %s (year 1); \"All\" with %s chosen\n",
                company, qPrintable(last.description), qPrintable(isoDate(last.start)), qPrintable(isoDate(last.end)),
                int(years.size()), int(years.size()), qPrintable(first.description), qPrintable(last.description));
    std::fflush(stdout);

    // The check: every account's sum per calendar year up to the year's end, all companies.
    {
        const bench::JournalNames names(*c);
        Sums db;
        const db::ResultSet r = c->execute(QStringLiteral(
            "SELECT d.`account id`, YEAR(t.`transaction date`), SUM(d.amount), COUNT(*) FROM `transaction details` d "
            "JOIN transactions t ON t.id = d.`transaction id` WHERE t.`transaction date` <= '%1' "
            "GROUP BY d.`account id`, YEAR(t.`transaction date`)").arg(isoDate(last.end)), {});
        qint64 lines = 0;
        for (const auto& row : r.rows) {
            add(db, names.account(row.value(0).toLongLong()), row.value(1).toString(), row.value(2).toString());
            lines += row.value(3).toLongLong();
        }
        if (db.isEmpty())
            throw std::runtime_error("the ledger has no amounts to compare");
        QTemporaryDir tmp;
        const QString ledgerOut = tmp.filePath(QStringLiteral("ledger.txt"));
        const QString hledgerOut = tmp.filePath(QStringLiteral("hledger.csv"));
        const ToolRun lr = runTool({QStringLiteral("ledger"), QStringLiteral("-f"), journal, QStringLiteral("register"),
                                    QStringLiteral("-Y"), QStringLiteral("-e"), to, QStringLiteral("--format"),
                                    QStringLiteral("%(account)\t%(format_date(date, \"%Y\"))\t%(quantity(amount))\n")},
                                   ledgerOut);
        const bool ledgerAgrees = agree("ledger", db, ledgerSums(ledgerOut));
        ToolRun hr;
        bool hledgerAgrees = true;
        if (!large) {
            hr = runTool({QStringLiteral("hledger"), QStringLiteral("-f"), journal, QStringLiteral("balance"),
                          QStringLiteral("--flat"), QStringLiteral("-Y"), QStringLiteral("--no-total"),
                          QStringLiteral("-O"), QStringLiteral("csv"), QStringLiteral("-e"), to},
                         hledgerOut);
            hledgerAgrees = agree("hledger", db, hledgerSums(hledgerOut));
        }
        std::printf("check: %lld lines up to %s, %d sums per account and year (%d accounts): ledger %s (%.1f s, "
                    "peak memory %.0f MB)",
                    lines, qPrintable(isoDate(last.end)), int(db.size()), int(names.accounts()),
                    ledgerAgrees ? "agrees" : "DISAGREES", lr.ms / 1000, double(lr.maxRssKb) / 1024);
        if (large)
            std::printf(", hledger not run at this size (it needs more memory than the machine has)\n");
        else
            std::printf(", hledger %s (%.1f s)\n", hledgerAgrees ? "agrees" : "DISAGREES", hr.ms / 1000);
        std::fflush(stdout);
        if (!ledgerAgrees || !hledgerAgrees) {
            std::printf("the journal does not hold the database's ledger: write it again "
                        "(bench_ledger SOCKET DATABASE --journal-only FILE); nothing timed\n");
            return 3;
        }
    }

    QTemporaryDir folder;
    TfrmMain w(Settings(bench::writeWindowSettings(folder.path(), socket, database)));
    w.show();
    w.Login(l.userId);
    const QList<int> listed = w.ListedCompanyIds();
    if (listed.size() < 2)
        throw std::runtime_error("\"All\" needs at least two companies listed for the bench user");

    // The report timed must be the right report: checked once for one company and for "All".
    ourTrialBalance(w, company, last);
    const bool oneAgrees = reportAgrees(w, *c, {company}, last, qPrintable(QStringLiteral("company %1").arg(company)));
    ourTrialBalance(w, 0, last);
    const bool allAgrees = reportAgrees(w, *c, listed, last, "All");
    if (!oneAgrees || !allAgrees) {
        std::printf("the trial balance does not show the lines' amounts; nothing timed\n");
        return 4;
    }

    Sample ours, oursFirst, oursAll, ledgerTimes, hledgerTimes;
    QList<Bound> bound = boundForms({company}, last.end);
    QList<Bound> boundAll = boundForms(listed, last.end);
    long ledgerKb = 0, hledgerKb = 0;
    QString shapeOne, shapeFirst, shapeAll;

    const QStringList ledgerCommand{QStringLiteral("ledger"), QStringLiteral("-f"), journal, QStringLiteral("balance"),
                                    QStringLiteral("-b"), from, QStringLiteral("-e"), to, account};
    const QStringList hledgerCommand{QStringLiteral("hledger"), QStringLiteral("-f"), journal, QStringLiteral("balance"),
                                     QStringLiteral("-M"), QStringLiteral("--tree"), QStringLiteral("-b"), from,
                                     QStringLiteral("-e"), to, account};
    std::printf("ledger:  %s > /dev/null\n", qPrintable(ledgerCommand.join(QLatin1Char(' '))));
    if (!large)
        std::printf("hledger: %s > /dev/null\n", qPrintable(hledgerCommand.join(QLatin1Char(' '))));

    // What only the large ledger's run measures: saving and the start.
    Sample saveAlone, saveSixteen, startOurs, startBare, loginToReport;
    const int savesEach = 10;
    const QDate saveDate = l.busyPeriodStart.isValid() ? l.busyPeriodStart : last.start;
    QString reportRows;
    const QString bare = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QStringLiteral("/bench_bare");
    const QStringList startCommand{QCoreApplication::applicationFilePath(), socket, database, QStringLiteral("--start"),
                                   QString::number(company), QString::number(last.id),
                                   QString::number(last.firstPeriodId)};
    if (large) {
        const Numbering before = numbering(*c, company);
        if (!before.consecutive())
            throw std::runtime_error("the first company's numbers are not consecutive before the save measure");
        c->executeDirect(QStringLiteral("UPDATE wp_users SET user_pass = '%1' WHERE ID = %2")
                             .arg(wp_hash_password(BenchPassword, w.settings().pepperCores()))
                             .arg(l.userId));
    }

    for (int round = 0; round <= rounds; ++round) {
        const bool warm = round == 0;   // the first round only warms the server's caches
        // At scale 10 the two years are timed one right after the other, the first year first in
        // every other round: the first measure of a round comes after the last round's reading
        // of ten million lines and was slowed by it (the tenth year, measured there, took 2.7
        // times the first year at the median, while the two reports on their own took the same).
        double a = 0, f = 0;
        const bool firstYearFirst = large && round % 2 == 1;
        if (firstYearFirst) {
            f = ourTrialBalance(w, company, first);
            shapeFirst = gridShape(w);
        }
        a = ourTrialBalance(w, company, last);
        shapeOne = gridShape(w);
        if (large && !firstYearFirst) {
            f = ourTrialBalance(w, company, first);
            shapeFirst = gridShape(w);
        }
        for (Bound& b : bound) {
            const double ms = runBound(*c, b);
            if (!warm)
                b.sample.ms << ms;
        }
        if (!warm) {
            ours.ms << a;
            const ToolRun lr = runTool(ledgerCommand, QStringLiteral("/dev/null"));
            ledgerTimes.ms << lr.ms;
            ledgerKb = qMax(ledgerKb, lr.maxRssKb);
            if (!large) {
                const ToolRun hr = runTool(hledgerCommand, QStringLiteral("/dev/null"));
                hledgerTimes.ms << hr.ms;
                hledgerKb = qMax(hledgerKb, hr.maxRssKb);
            }
        }
        if (!large) {
            f = ourTrialBalance(w, company, first);
            shapeFirst = gridShape(w);
        }
        const double all = ourTrialBalance(w, 0, last);
        shapeAll = gridShape(w);
        for (Bound& b : boundAll) {
            const double ms = runBound(*c, b);
            if (!warm)
                b.sample.ms << ms;
        }
        if (!warm) {
            oursFirst.ms << f;
            oursAll.ms << all;
            std::fprintf(stderr, "round %d of %d: ours %.0f ms, ledger %.0f ms, first year %.0f ms, All %.0f ms\n",
                         round, rounds, a, ledgerTimes.ms.last(), f, all);
        }
    }

    // Saving and the start in rounds of their own after the reports' rounds: the writes of 170
    // entries a round, still being flushed, slowed the report that came next in the round.
    for (int round = 0; large && round <= rounds; ++round) {
        const bool warm = round == 0;
        const double alone = msPerSave(socket, database, company, saveDate, 1, savesEach);
        const double sixteen = msPerSave(socket, database, company, saveDate, 16, savesEach);
        const StartRun bareRun = startAndWait({bare});
        const StartRun oursRun = startAndWait(startCommand);
        reportRows = oursRun.rest.section(QLatin1Char(' '), 1, 1);
        if (!warm) {
            saveAlone.ms << alone;
            saveSixteen.ms << sixteen;
            startBare.ms << bareRun.readyMs;
            startOurs.ms << oursRun.readyMs;
            loginToReport.ms << oursRun.rest.section(QLatin1Char(' '), 0, 0).toDouble();
            std::fprintf(stderr, "round %d of %d: saving %.1f ms alone, %.1f ms at 16; start %.1f ms, bare %.1f ms\n",
                         round, rounds, alone, sixteen, oursRun.readyMs, bareRun.readyMs);
        }
    }

    // The numbers after the save measure, then its entries removed again.
    Numbering saved;
    qint64 removed = 0;
    if (large) {
        saved = numbering(*c, company);
        removed = removeSavedEntries(*c);
    }

    // The peak memory of a fresh process that logs in and refreshes the "All" trial balance once.
    QProcess memory;
    memory.start(QCoreApplication::applicationFilePath(),
                 {socket, database, QStringLiteral("--memory"), QString::number(last.id), QString::number(last.firstPeriodId)});
    if (!memory.waitForFinished(-1) || memory.exitStatus() != QProcess::NormalExit || memory.exitCode() != 0)
        throw std::runtime_error(("the memory measure failed: " + QString::fromLocal8Bit(memory.readAllStandardError())).toStdString());
    const QStringList kb = QString::fromLatin1(memory.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (kb.size() != 3)
        throw std::runtime_error("the memory measure printed nothing");

    std::printf("\n%d rounds, one measure after the other, milliseconds; load average at the end %s\n", rounds,
                qPrintable(loadAverage()));
    std::printf("%-52s %9s %9s %9s\n", "", "least", "median", "greatest");
    printRow(QStringLiteral("ours: trial balance, company %1, %2 (year %3)").arg(company).arg(last.description).arg(years.size()), ours, shapeOne);
    for (const Bound& b : bound)
        printRow(QStringLiteral("bound: company %1's lines to %2, %3").arg(company).arg(isoDate(last.end), b.name), b.sample, b.read);
    printRow(QStringLiteral("ledger balance, %1 %2").arg(bench::JournalNames::company(company), last.description), ledgerTimes,
             QStringLiteral("peak memory %1 MB").arg(double(ledgerKb) / 1024, 0, 'f', 0));
    if (!large)
        printRow(QStringLiteral("hledger balance -M --tree, %1 %2").arg(bench::JournalNames::company(company), last.description),
                 hledgerTimes, QStringLiteral("peak memory %1 MB").arg(double(hledgerKb) / 1024, 0, 'f', 0));
    printRow(QStringLiteral("ours: trial balance, company %1, %2 (year 1)").arg(company).arg(first.description), oursFirst, shapeFirst);
    printRow(QStringLiteral("ours: trial balance, All, %1 chosen").arg(last.description), oursAll, shapeAll);
    for (const Bound& b : boundAll)
        printRow(QStringLiteral("bound: all lines to %1, %2").arg(isoDate(last.end), b.name), b.sample, b.read);

    if (large) {
        printRow(QStringLiteral("save a 100-line entry, one saver alone, per entry"), saveAlone,
                 QStringLiteral("%1 entries a round").arg(savesEach));
        printRow(QStringLiteral("save a 100-line entry, 16 savers at once, per entry"), saveSixteen,
                 QStringLiteral("%1 entries a round, %2 a second").arg(16 * savesEach).arg(1000 / saveSixteen.median(), 0, 'f', 0));
        printRow(QStringLiteral("start: bare Qt Widgets program, one window shown"), startBare);
        printRow(QStringLiteral("start: ours, main window and login dialog ready"), startOurs);
        printRow(QStringLiteral("login OK to company %1's trial balance shown").arg(company), loginToReport,
                 QStringLiteral("%1 grid rows").arg(reportRows));
    }

    const Bound& b = fastest(bound);
    const Bound& ba = fastest(boundAll);
    const double B = ours.median() / b.sample.median();
    const double L = ours.median() / ledgerTimes.median();
    const double H = ours.median() / oursFirst.median();
    const double A = oursAll.median() / ba.sample.median();
    const double peakMb = kb[1].toDouble() / 1024;
    std::printf("\n");
    std::printf("ours / lower bound, one company-year:  %8.1f / %8.1f ms = %s  (target at most 2)\n", ours.median(),
                b.sample.median(), qPrintable(ratioText(B)));
    std::printf("ours / ledger balance:                 %8.1f / %8.1f ms = %s  (target at most %s)\n", ours.median(),
                ledgerTimes.median(), qPrintable(ratioText(L)), large ? "0.01" : "0.05");
    if (!large)
        std::printf("ours / hledger balance -M --tree:      %8.1f / %8.1f ms = %s\n", ours.median(), hledgerTimes.median(),
                    qPrintable(ratioText(ours.median() / hledgerTimes.median())));
    std::printf("history, year %d / year 1:              %8.1f / %8.1f ms = %s  (target at most %s)\n", int(years.size()),
                ours.median(), oursFirst.median(), qPrintable(ratioText(H)), large ? "1.2" : "1.3");
    std::printf("All / lower bound, all companies:      %8.1f / %8.1f ms = %s  (target at most %s)\n", oursAll.median(),
                ba.sample.median(), qPrintable(ratioText(A)), large ? "0.5" : "2");
    std::printf("peak memory, trial balance with All:   %.1f MB (%.1f MB before the refresh; %s grid rows)  (target under 300 MB)\n",
                peakMb, kb[0].toDouble() / 1024, qPrintable(kb[2]));
    if (!large) {
        std::printf("ratios: bound=%s ledger=%s history=%s all_bound=%s\n", qPrintable(ratioText(B)),
                    qPrintable(ratioText(L)), qPrintable(ratioText(H)), qPrintable(ratioText(A)));
        return 0;
    }
    const double S = saveSixteen.median() / saveAlone.median();
    const double T = startOurs.median() / startBare.median();
    std::printf("save, 16 savers / one alone, per entry:  %8.1f / %8.1f ms = %s  (target at most 2); the first company's "
                "numbers after it: %lld entries, %lld distinct, span %lld: %s; %lld saved entries removed again\n",
                saveSixteen.median(), saveAlone.median(), qPrintable(ratioText(S)), saved.entries, saved.distinct, saved.span,
                saved.consecutive() ? "unique and consecutive" : "NOT unique and consecutive", removed);
    std::printf("start, ours / bare Qt Widgets:          %8.1f / %8.1f ms = %s  (target at most 2)\n", startOurs.median(),
                startBare.median(), qPrintable(ratioText(T)));
    std::printf("ratios10: ledger=%s history=%s all_bound=%s save=%s start=%s\n", qPrintable(ratioText(L)),
                qPrintable(ratioText(H)), qPrintable(ratioText(A)), qPrintable(ratioText(S)), qPrintable(ratioText(T)));
    return saved.consecutive() ? 0 : 5;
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
    bench::printMessages();
    try {
        if (args.size() == 6 && args[3] == QLatin1String("--memory"))
            return memoryMeasure(args[1], args[2], args[4].toInt(), args[5].toInt());
        if (args.size() == 8 && args[3] == QLatin1String("--save"))
            return saverProcess(args[1], args[2], args[4].toInt(), QDate::fromString(args[5], Qt::ISODate), args[6].toInt(),
                                args[7]);
        if (args.size() == 7 && args[3] == QLatin1String("--start"))
            return startProcess(args[1], args[2], args[4].toInt(), args[5].toInt(), args[6].toInt());
        QStringList rest = args;
        int scale = 1;
        if (const qsizetype at = rest.indexOf(QStringLiteral("--scale")); at > 0 && at + 1 < rest.size()) {
            scale = rest[at + 1].toInt();
            rest.remove(at, 2);
        }
        if (rest.size() < 4 || rest.size() > 5 || (scale != 1 && scale != 10)) {
            std::fprintf(stderr, "usage: bench_compare SOCKET DATABASE JOURNAL [ROUNDS] [--scale 1|10]\n");
            return 2;
        }
        return compare(rest[1], rest[2], rest[3], rest.size() > 4 ? qMax(1, rest[4].toInt()) : 5, scale);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
