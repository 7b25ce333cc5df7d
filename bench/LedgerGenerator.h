#pragma once

#include "platform/data/Connection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

// A large ledger for the benchmarks, the same every time for the same sizes: companies with
// cost centres, accounts on the shipped chart, financial years of monthly periods, and balanced
// journal entries, loaded in bulk into a database made from schema.sql and objects.sql.
namespace bench {

struct LedgerSize {
    int companies = 3;
    int costCentres = 20;            // per company
    int accountsPerCostCentre = 50;  // distinct posting objects of the chart per cost centre
    int years = 3;                   // of twelve monthly periods each, the first beginning firstDay
    int entries = 200000;            // in all companies together
    int linesPerEntry = 5;
    // Entries of the first company in the last period of its last year; the rest are spread
    // evenly over every other company and period.
    int busyPeriodEntries = 10000;
    QDate firstDay = QDate(2023, 1, 1);
};

// What the benchmarks need to find in the ledger.
struct Ledger {
    LedgerSize size;
    QString database;
    int userId = 0;                 // administrator of every company
    QList<int> companyIds;
    QList<int> lastYearIds;         // the last year of each company
    int busyPeriodId = 0;           // the first company's busiest period
    int busyYearId = 0;             // and its year
    QDate busyPeriodStart;
    qint64 accounts = 0;
    qint64 headers = 0;
    qint64 lines = 0;
};

// The sizes of `--scale N`: 1 is the reference ledger above (1,000,000 lines over three years,
// three companies); 10 is ten times its lines over ten years, thirty companies and 30,000
// accounts, the first company's busiest period as busy as in the reference (10,000 entries).
// Throws std::invalid_argument for another scale.
LedgerSize scaleSize(int scale);

// Parses "--scale 10 --companies 3 --entries 1000 ..." (names as in LedgerSize, with hyphens:
// --cost-centres, --accounts-per-centre, --years, --entries, --lines, --busy-entries); a flag
// after --scale changes that one size of the scale's.
// Throws std::invalid_argument on an unknown flag or a value that is not a positive number.
LedgerSize parseSize(const QStringList& args);

// Drops and makes `database` on the server `admin` is connected to (as root), loads the
// schema and the chart and generates the ledger. Prints progress to stderr.
Ledger generateLedger(db::Connection& admin, const QString& sourceDir, const QString& database,
                      const LedgerSize& size);

// Reads back what generateLedger() reports from an existing ledger database.
Ledger describeLedger(db::Connection& connection, const QString& database);

// The names accounts carry in the plain-text journal: the company, the chart's path down to
// the account's object and the cost centre number, e.g. "Company1:10000:11000:11100:11110:11111:100".
// A query on "^Company1:" picks one company's accounts and a tree report shows the chart.
class JournalNames {
public:
    // Reads the chart and the accounts of the database `connection` is using.
    explicit JournalNames(db::Connection& connection);

    static QString company(qint64 companyId);
    // Empty for an id that is not an account.
    QString account(qint64 accountId) const { return m_accounts.value(accountId); }
    qsizetype accounts() const { return m_accounts.size(); }

private:
    QHash<qint64, QString> m_accounts;
};

// Writes the ledger of the database `connection` is using as a plain-text journal that the
// command-line accounting tools `ledger` and `hledger` read: one transaction per journal entry
// in id order, dated as stored, described by its type, number and description, with one posting
// per line (every line the trial balance counts) and the amount with two decimals. Returns the
// number of postings written. Throws db::DbError when the file cannot be written.
qint64 writeJournal(db::Connection& connection, const QString& path);

} // namespace bench
