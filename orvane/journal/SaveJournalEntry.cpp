#include "SaveJournalEntry.h"

#include "JournalStatements.h"

namespace {

JournalSaveStepHook stepHook;

void stepDone(const QString& step)
{
    if (stepHook)
        stepHook(step);
}

int NextJournalEntryNumber(db::Query& qrTransactions, db::Query& qrCostCentres, int companyId)
{
    qrTransactions.setSql(LockCompanyLines(companyId));
    qrTransactions.open();
    qrTransactions.setSql(LastJournalEntryNumberLines(companyId));
    qrTransactions.open();
    if (!qrTransactions.isEmpty())
        return int(qrTransactions.fieldByName(QStringLiteral("transaction number")).asInteger()) + 1;
    qrCostCentres.setSql(LastCostCentreLines(companyId));
    qrCostCentres.open();
    if (!qrCostCentres.isEmpty())
        return int(qrCostCentres.fieldByName(QStringLiteral("cost centre number")).asInteger()) + 1;
    return 1;
}

int SaveOnce(db::Query& qrTransactions, db::Query& qrCostCentres, db::Query& qrTransactionDetails,
             const JournalEntryHeader& header, const QList<JournalEntryLine>& lines)
{
    db::Transaction transaction(qrTransactions.connection());
    const int JournalEntryNumber = NextJournalEntryNumber(qrTransactions, qrCostCentres, header.companyId);

    qrTransactions.setSql(NewJournalEntryHeaderLines());
    qrTransactions.open();
    qrTransactions.insert();
    qrTransactions[QStringLiteral("transaction number")] = JournalEntryNumber;
    qrTransactions[QStringLiteral("company id")] = header.companyId;
    qrTransactions[QStringLiteral("transaction type")] = QStringLiteral("JE");
    qrTransactions[QStringLiteral("posted")] = QStringLiteral("No");
    qrTransactions[QStringLiteral("created by")] = header.createdBy;
    qrTransactions[QStringLiteral("transaction date")] = header.date;
    qrTransactions[QStringLiteral("transaction description")] = header.description;
    qrTransactions.post();
    // The row this save inserted, by the id the server gave it: another header with the same
    // number can never receive these lines.
    const qint64 headerId = qrTransactions.fieldByName(QStringLiteral("id")).asInteger();
    stepDone(QStringLiteral("header"));

    qrTransactionDetails.setSql(JournalEntryLineRowsLines(headerId));
    qrTransactionDetails.open();
    for (qrTransactionDetails.first(); !qrTransactionDetails.eof(); qrTransactionDetails.next()) {
        qrTransactionDetails.edit();
        qrTransactionDetails[QStringLiteral("deleted")] = QStringLiteral("Yes");
        qrTransactionDetails.post();
    }
    for (const JournalEntryLine& line : lines) {
        if (qrTransactionDetails.locate(QStringLiteral("line nr"), {line.lineNr}))
            qrTransactionDetails.edit();
        else
            qrTransactionDetails.insert();
        qrTransactionDetails[QStringLiteral("transaction id")] = headerId;
        qrTransactionDetails[QStringLiteral("line nr")] = line.lineNr;
        qrTransactionDetails[QStringLiteral("account id")] = line.accountId;
        qrTransactionDetails[QStringLiteral("line description")] = line.description;
        qrTransactionDetails[QStringLiteral("amount")] = QVariant::fromValue(line.amount);
        qrTransactionDetails[QStringLiteral("deleted")] = QStringLiteral("No");
        qrTransactionDetails.post();
        stepDone(QStringLiteral("line ") + QString::number(line.lineNr));
    }

    transaction.commit();
    return JournalEntryNumber;
}

} // namespace

int SaveJournalEntry(db::Query& qrTransactions, db::Query& qrCostCentres, db::Query& qrTransactionDetails,
                     const JournalEntryHeader& header, const QList<JournalEntryLine>& lines)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return SaveOnce(qrTransactions, qrCostCentres, qrTransactionDetails, header, lines);
        } catch (const db::DuplicateKey&) {
            if (attempt == JournalSaveAttempts)
                throw;
        } catch (const db::Deadlock&) {
            if (attempt == JournalSaveAttempts)
                throw;
        }
        // The transaction has been rolled back; the next attempt draws a fresh number.
    }
}

void setJournalSaveStepHook(JournalSaveStepHook hook)
{
    stepHook = std::move(hook);
}
