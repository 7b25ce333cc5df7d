#include "SaveJournalEntry.h"

#include "JournalStatements.h"

JournalEntryNumberTooLarge::JournalEntryNumberTooLarge(qint64 number)
    : std::runtime_error("The next journal entry number is too large."), m_number(number)
{
}

JournalSaveOutcomeUnknown::JournalSaveOutcomeUnknown(StoredJournalEntry entry)
    : std::runtime_error("Whether the journal entry was stored is not known."), m_entry(std::move(entry))
{
}

namespace {

JournalSaveStepHook stepHook;

void stepDone(const QString& step)
{
    if (stepHook)
        stepHook(step);
}

qint64 NextJournalEntryNumber(db::Query& qrTransactions, db::Query& qrCostCentres, int companyId)
{
    qrTransactions.setSql(LockCompanyLines(companyId));
    qrTransactions.open();
    qrTransactions.setSql(LastJournalEntryNumberLines(companyId));
    qrTransactions.open();
    if (!qrTransactions.isEmpty())
        return qrTransactions.fieldByName(QStringLiteral("transaction number")).asInteger() + 1;
    qrCostCentres.setSql(LastCostCentreLines(companyId));
    qrCostCentres.open();
    if (!qrCostCentres.isEmpty())
        return qrCostCentres.fieldByName(QStringLiteral("cost centre number")).asInteger() + 1;
    return 1;
}

// The number the entry gets. A cost centre number may be as large as any unsigned 32-bit number,
// and a company's last entry may have the largest number there is: the next number must still
// fit, or nothing is stored.
int NumberThatFits(qint64 next)
{
    if (next > LargestJournalEntryNumber)
        throw JournalEntryNumberTooLarge(next);
    return int(next);
}

// After the COMMIT's answer was lost: the server is asked again. Asking reconnects, and the data
// layer first ends the lost session, so that a COMMIT still on its way cannot land afterwards
// and what is read here is final.
bool StoredAfterAll(db::Query& qrTransactions, const StoredJournalEntry& entry)
{
    try {
        return IsJournalEntryStored(qrTransactions, entry);
    } catch (const db::DbError&) {
        throw JournalSaveOutcomeUnknown(entry);
    }
}

int SaveOnce(db::Query& qrTransactions, db::Query& qrCostCentres, db::Query& qrTransactionDetails,
             const JournalEntryHeader& header, const QList<JournalEntryLine>& lines)
{
    db::Transaction transaction(qrTransactions.connection());
    const int JournalEntryNumber =
        NumberThatFits(NextJournalEntryNumber(qrTransactions, qrCostCentres, header.companyId));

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

    try {
        transaction.commit();
    } catch (const db::ConnectionLost&) {
        if (!StoredAfterAll(qrTransactions, {headerId, JournalEntryNumber, header}))
            throw;
    }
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
        db::pauseBeforeAttempt(attempt);
    }
}

bool IsJournalEntryStored(db::Query& qrTransactions, const StoredJournalEntry& entry)
{
    const JournalEntryHeader& header = entry.header;
    qrTransactions.setSql(StoredJournalEntryLines(entry.headerId, header.companyId, entry.number, header.createdBy));
    qrTransactions.clearBindings();
    qrTransactions.bind(QStringLiteral("TransactionDate"), header.date);
    qrTransactions.bind(QStringLiteral("TransactionDescription"), header.description);
    qrTransactions.open();
    return !qrTransactions.isEmpty();
}

QString JournalSaveFailureMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const JournalSaveOutcomeUnknown&) {
        return QStringLiteral("The connection to the database was lost while the journal entry was being saved, "
                              "and whether it was saved is not known.  Press OK again when the database can be "
                              "reached: an entry that was saved will not be saved twice.");
    } catch (const JournalEntryNumberTooLarge& e) {
        return QStringLiteral("Journal entry could not be saved: its number would be %1, and a journal entry "
                              "number cannot be larger than %2.")
            .arg(e.number())
            .arg(LargestJournalEntryNumber);
    } catch (const db::ServerBusy&) {
    } catch (const db::NoAnswer&) {
    } catch (...) {
        return QStringLiteral("Journal entry could not be saved.  Please try again.");
    }
    return QStringLiteral("Journal entry could not be saved.  Another save of this company is still in "
                          "progress, or the database server does not answer.  Please try again.");
}

void setJournalSaveStepHook(JournalSaveStepHook hook)
{
    stepHook = std::move(hook);
}
