// Saves journal entries through the editor's save routine from a process of its own, so that
// several copies started at once by tst_journalentry compete for the same company's numbers
// the way several users of the program do.
//
//   journal-save-driver DATABASE COMPANY USER ACCOUNT COUNT TAG [OTHER-ACCOUNT]
//
// Each entry has two lines, +n on ACCOUNT and -n on OTHER-ACCOUNT (ACCOUNT when not given), and
// carries "TAG n" as the description of the header and of both lines. With STOP_FILE in the
// environment, it stops before the next entry once that file exists. Exits 0 when every entry
// it began was saved.

#include "orvane/journal/SaveJournalEntry.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7 && args.size() != 8) {
        QTextStream(stderr) << "usage: journal-save-driver DATABASE COMPANY USER ACCOUNT COUNT TAG [OTHER-ACCOUNT]\n";
        return 2;
    }
    const QString database = args[1];
    const int company = args[2].toInt();
    const int user = args[3].toInt();
    const qint64 account = args[4].toLongLong();
    const int count = args[5].toInt();
    const QString tag = args[6];
    const qint64 otherAccount = args.size() == 8 ? args[7].toLongLong() : account;
    try {
        auto connection = testsupport::connect(testsupport::serverSettings(database));
        db::Query qrTransactions(*connection);
        db::Query qrCostCentres(*connection);
        db::Query qrTransactionDetails(*connection);
        const QString stopFile = qEnvironmentVariable("STOP_FILE");
        for (int n = 1; n <= count && (stopFile.isEmpty() || !QFileInfo::exists(stopFile)); ++n) {
            const QString description = tag + QLatin1Char(' ') + QString::number(n);
            const Money amount = Money::fromUnits(qint64(n) * 100 + 1);   // n.01
            const QList<JournalEntryLine> lines{{1, account, description, amount},
                                                {2, otherAccount, description, -amount}};
            SaveJournalEntry(qrTransactions, qrCostCentres, qrTransactionDetails,
                             {company, user, QDate(2024, 3, 15), description}, lines);
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << tag << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
