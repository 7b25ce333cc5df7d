/*
 * Stores new journal entries and corrections of existing ones, each in one database transaction. A
 * new entry runs through a retry loop around a single attempt, which locks the company row, draws
 * the number, makes its checks, writes header, lines and history, and commits. A correction locks
 * the same company row, compares revisions and replaces the live lines, without the retry loop.
 * The caller's query objects are reused for one statement after another, so a value needed later
 * must be read out before the next setSql. Refusals and failures leave as exceptions, which
 * JournalSaveFailureMessage turns into text for the user.
 */
#include "SaveJournalEntry.h"

#include "EntryLife.h"
#include "JournalStatements.h"

#include "base/Dates.h"

JournalEntryNumberTooLarge::JournalEntryNumberTooLarge(qint64 number)
    : std::runtime_error("The next journal entry number is too large."), m_number(number)
{
}

JournalSaveOutcomeUnknown::JournalSaveOutcomeUnknown(StoredJournalEntry entry)
    : std::runtime_error("Whether the journal entry was stored is not known."), m_entry(std::move(entry))
{
}

namespace {

// Shared by all saves in the process and empty until set.
JournalSaveStepHook stepHook;

// Calling an empty std::function would throw, hence the test. Both callers are in SaveOnce before
// its commit, so an exception from the hook abandons the attempt with nothing committed.
void stepDone(const QString& step)
{
    if (stepHook)
        stepHook(step);
}

// Needs an open transaction, or the company lock would end with its own statement. A highest entry
// of 41 gives 42; without entries, a last cost centre numbered 300 gives 301; with neither the
// answer is 1.
qint64 NextJournalEntryNumber(db::Query& qrTransactions, db::Query& qrCostCentres, int companyId)
{
    // The lock has to come before the read of the highest number. The other way round, two saves
    // could both read 41 and both draw 42.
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
    // The comparison is made in 64 bits, before the cast: after entry 2147483647 the next number
    // is 2147483648, which is refused here instead of being squeezed into an int.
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
        // False is a definite answer, that the entry is not there; only a failure to ask becomes
        // the unknown outcome.
        return IsJournalEntryStored(qrTransactions, entry);
    } catch (const db::DbError&) {
        throw JournalSaveOutcomeUnknown(entry);
    }
}

// The entry a reversal undoes, read with a lock in the save's transaction: of the same company,
// not dated after the reversal, and not reversed yet (a reversal may itself be reversed). Its
// number, for the history.
qint64 CheckReversed(db::Query& q, const JournalEntryHeader& header)
{
    // The inner SELECT looks for an entry whose `reverses` points at this one and yields NULL when
    // there is none. It may yield one row at most, which holds as long as an entry is reversed
    // only once.
    q.setSql({QStringLiteral("SELECT `company id`, `transaction number`, `transaction date`,"),
              QStringLiteral("(SELECT r.`transaction number` FROM transactions r WHERE r.reverses = transactions.id)"),
              QStringLiteral("  AS `reversed by`"),
              QStringLiteral("FROM transactions"),
              QStringLiteral("WHERE"),
              QStringLiteral("(id = ") + QString::number(header.reverses) + QLatin1Char(')'),
              QStringLiteral("FOR UPDATE")});
    q.open();
    // A missing entry and one of another company get the same refusal. The empty test stands first
    // because without a row there is no company to compare.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("company id")).asInteger() != header.companyId)
        throw JournalEntryRefused(QStringLiteral("The journal entry to reverse is not an entry of this company."));
    const qint64 number = q.fieldByName(QStringLiteral("transaction number")).asInteger();
    if (!q.fieldByName(QStringLiteral("reversed by")).isNull())
        throw JournalEntryRefused(QStringLiteral("JE %1 has been reversed already, by JE %2.  An entry is reversed "
                                                 "only once.")
                                      .arg(number)
                                      .arg(q.fieldByName(QStringLiteral("reversed by")).asInteger()));
    const QDate original = q.fieldByName(QStringLiteral("transaction date")).asDate();
    // The same day is allowed: an entry of 10 March can be reversed on 10 March but not on 9
    // March.
    if (header.date < original)
        throw JournalEntryRefused(QStringLiteral("The reversal cannot be dated before %1, the date of JE %2.")
                                      .arg(DateToMyString(original))
                                      .arg(number));
    return number;
}

int SaveOnce(db::Query& qrTransactions, db::Query& qrCostCentres, db::Query& qrTransactionDetails,
             const JournalEntryHeader& header, const QList<JournalEntryLine>& lines)
{
    // Begun before the first statement, so that the row locks taken below last until the save
    // ends. An exception on the way out leaves the transaction uncommitted, and it is rolled back.
    db::Transaction transaction(qrTransactions.connection());
    // Drawing the number comes first because it also takes the company lock, so the checks that
    // follow run while other saves of the company wait.
    const int JournalEntryNumber =
        NumberThatFits(NextJournalEntryNumber(qrTransactions, qrCostCentres, header.companyId));
    // A period closed by another user since the editor opened takes nothing: the check holds the
    // period, so closing it waits until this save has ended.
    if (header.periodId > 0 && !PeriodOpenAt(qrTransactions.connection(), header.periodId, header.date))
        throw JournalEntryRefused(QStringLiteral("The current selected period is not open for transaction entry.  "
                                                 "Please select an open financial period."));
    // This has to be done before the header insert, as it uses the same query object. The 0 stands
    // for no reversal and is tested again when the history is written.
    const qint64 reversedNumber = header.reverses > 0 ? CheckReversed(qrTransactions, header) : 0;

    // Opens an empty result that supplies the columns for the new header row.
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
    // The column is left unset for an ordinary entry, since 0 is only this program's mark for none
    // and not the id of a header.
    if (header.reverses > 0)
        qrTransactions[QStringLiteral("reverses")] = header.reverses;
    // The header's id can be read only after this post, and the lines need it.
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
        // Money is not one of QVariant's built-in types, so it has to be wrapped explicitly.
        qrTransactionDetails[QStringLiteral("amount")] = QVariant::fromValue(line.amount);
        qrTransactionDetails[QStringLiteral("deleted")] = QStringLiteral("No");
        qrTransactionDetails.post();
        stepDone(QStringLiteral("line ") + QString::number(line.lineNr));
    }
    // The history is written in the same transaction, so it never records an entry that was rolled
    // back. If JE 42 reverses JE 17, the new entry gets "reverses JE 17" and the old one gets "by
    // JE 42". With a period id of 0 neither row is written.
    if (header.periodId > 0) {
        db::Connection& c = qrTransactions.connection();
        AddHistory(c, {header.companyId, headerId, 0, QStringLiteral("Created"), header.createdBy, 1,
                       reversedNumber ? QStringLiteral("reverses JE %1").arg(reversedNumber) : QString()});
        if (reversedNumber)
            AddHistory(c, {header.companyId, header.reverses, 0, QStringLiteral("Reversed"), header.createdBy, 0,
                           QStringLiteral("by JE %1").arg(JournalEntryNumber)});
    }

    // Only a connection lost during the commit leaves the result in doubt. When it is lost
    // earlier, no COMMIT has been sent and the error simply goes up to the caller.
    try {
        transaction.commit();
    } catch (const db::ConnectionLost&) {
        // When the header is found, the commit did arrive and the number is returned as after an
        // ordinary save. When it is not, the lost connection is thrown on.
        if (!StoredAfterAll(qrTransactions, {headerId, JournalEntryNumber, header}))
            throw;
    }
    return JournalEntryNumber;
}

} // namespace

int SaveJournalEntry(db::Query& qrTransactions, db::Query& qrCostCentres, db::Query& qrTransactionDetails,
                     const JournalEntryHeader& header, const QList<JournalEntryLine>& lines)
{
    // Each attempt runs the whole of SaveOnce again, number and checks included, because what the
    // failed one read may have changed since.
    return RetriedAfterLosing(
        [&] { return SaveOnce(qrTransactions, qrCostCentres, qrTransactionDetails, header, lines); });
}

int RetriedAfterLosing(const std::function<int()>& attempt)
{
    // The loop has no end condition of its own: it ends by the return or by a throw. The tenth
    // loss is thrown on at once, so there are at most nine pauses. Exceptions of other kinds are
    // not caught and end it at the first attempt.
    for (int tried = 1;; ++tried) {
        try {
            return attempt();
        } catch (const db::DuplicateKey&) {
            if (tried == JournalSaveAttempts)
                throw;
        } catch (const db::Deadlock&) {
            if (tried == JournalSaveAttempts)
                throw;
        }
        // The transaction has been rolled back; the next attempt draws a fresh number, after the
        // pause that keeps saves which collided from beginning again in step.
        db::pauseBeforeAttempt(tried);
    }
}

// The entry is read twice. The first read only finds out which company to lock; the second, made
// under that lock, supplies the number, posted flag and revision that are relied on.
int SaveJournalEntryEdit(db::Query& qrTransactions, db::Query& qrTransactionDetails, const JournalEntryEdit& edit,
                         const QList<JournalEntryLine>& lines)
{
    db::Connection& c = qrTransactions.connection();
    db::Transaction transaction(c);
    qrTransactions.setSql({QStringLiteral("SELECT `company id`, `transaction number`, posted, revision,"),
                           QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `edited by`) AS `edited by`"),
                           QStringLiteral("FROM transactions"),
                           QStringLiteral("WHERE"),
                           QStringLiteral("(id = ") + QString::number(edit.headerId) + QLatin1Char(')')});
    qrTransactions.open();
    if (qrTransactions.isEmpty())
        throw JournalEntryRefused(QStringLiteral("The journal entry no longer exists."));
    const int companyId = int(qrTransactions.fieldByName(QStringLiteral("company id")).asInteger());
    // Saves, postings and corrections of one company take turns on its row, as they do for numbers.
    qrTransactions.setSql(LockCompanyLines(companyId));
    qrTransactions.open();
    // Read again because another user may have posted or corrected the entry between the first
    // read and the company lock. A locking read returns the latest committed row.
    qrTransactions.setSql({QStringLiteral("SELECT `transaction number`, posted, revision,"),
                           QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `edited by`) AS `edited by`"),
                           QStringLiteral("FROM transactions"),
                           QStringLiteral("WHERE"),
                           QStringLiteral("(id = ") + QString::number(edit.headerId) + QLatin1Char(')'),
                           QStringLiteral("FOR UPDATE")});
    qrTransactions.open();
    const int number = int(qrTransactions.fieldByName(QStringLiteral("transaction number")).asInteger());
    // Anything other than "No" counts as posted.
    if (qrTransactions.fieldByName(QStringLiteral("posted")).asString() != QLatin1String("No"))
        throw JournalEntryRefused(QStringLiteral("JE %1 has been posted meanwhile and can no longer be changed.  "
                                                 "It can be reversed.")
                                      .arg(number));
    const int revision = int(qrTransactions.fieldByName(QStringLiteral("revision")).asInteger());
    // An entry opened at revision 3 and saved meanwhile by someone else stands at 4, so this save
    // is refused instead of overwriting theirs.
    if (revision != edit.revision)
        throw JournalEntryRefused(QStringLiteral("JE %1 was changed by %2 after you opened it, and your changes were "
                                                 "not saved.  Close it and open it again to see theirs.")
                                      .arg(number)
                                      .arg(qrTransactions.fieldByName(QStringLiteral("edited by")).asString()));
    // The date tested is the corrected one, not the one stored so far. A period id of 0 skips the
    // check.
    if (edit.periodId > 0 && !PeriodOpenAt(c, edit.periodId, edit.date))
        throw JournalEntryRefused(QStringLiteral("The current selected period is not open for transaction entry.  "
                                                 "Please select an open financial period."));

    // The replaced lines stay, flagged deleted, as the lines of the revision they belonged to.
    qrTransactionDetails.setSql({QStringLiteral("SELECT * FROM `transaction details` WHERE"),
                                 QStringLiteral("(`transaction id` = ") + QString::number(edit.headerId) + QLatin1Char(')'),
                                 QStringLiteral("and (deleted = \"No\")")});
    // Only live lines are fetched, so those of earlier revisions keep their rows untouched.
    qrTransactionDetails.open();
    for (qrTransactionDetails.first(); !qrTransactionDetails.eof(); qrTransactionDetails.next()) {
        qrTransactionDetails.edit();
        qrTransactionDetails[QStringLiteral("deleted")] = QStringLiteral("Yes");
        qrTransactionDetails.post();
    }
    // Starts from an empty result so that each line becomes a new row. Reusing the rows flagged
    // above, as SaveOnce does by line number, would destroy the old revision.
    qrTransactionDetails.setSql({QStringLiteral("SELECT * FROM `transaction details` WHERE id = -1")});
    qrTransactionDetails.open();
    for (const JournalEntryLine& line : lines) {
        qrTransactionDetails.insert();
        qrTransactionDetails[QStringLiteral("transaction id")] = edit.headerId;
        qrTransactionDetails[QStringLiteral("line nr")] = line.lineNr;
        qrTransactionDetails[QStringLiteral("account id")] = line.accountId;
        qrTransactionDetails[QStringLiteral("line description")] = line.description;
        qrTransactionDetails[QStringLiteral("amount")] = QVariant::fromValue(line.amount);
        qrTransactionDetails[QStringLiteral("deleted")] = QStringLiteral("No");
        // Must equal the revision given to the header below: a correction of revision 2 writes
        // lines and header as 3, and StoredLinesLines finds the lines by that number.
        qrTransactionDetails[QStringLiteral("revision")] = revision + 1;
        qrTransactionDetails.post();
    }

    // The WHERE needs no test of the revision, since it was compared above and the row has been
    // locked since then. The description is bound because it is free text.
    db::Query header(c);
    header.setSql({QStringLiteral("UPDATE transactions SET"),
                   QStringLiteral("`transaction date` = :TransactionDate,"),
                   QStringLiteral("`transaction description` = :TransactionDescription,"),
                   QStringLiteral("`edited by` = ") + QString::number(edit.editedBy) + QLatin1Char(','),
                   QStringLiteral("`edited at` = NOW(), revision = ") + QString::number(revision + 1),
                   QStringLiteral("WHERE"),
                   QStringLiteral("(id = ") + QString::number(edit.headerId) + QLatin1Char(')')});
    header.bind(QStringLiteral("TransactionDate"), edit.date);
    header.bind(QStringLiteral("TransactionDescription"), edit.description);
    header.execute();
    // Written before the commit, so the history row and the new revision are stored together or
    // not at all.
    AddHistory(c, {companyId, edit.headerId, 0, QStringLiteral("Edited"), edit.editedBy, revision,
                   QStringLiteral("revision %1 replaced by revision %2").arg(revision).arg(revision + 1)});
    transaction.commit();
    return number;
}

bool IsJournalEntryStored(db::Query& qrTransactions, const StoredJournalEntry& entry)
{
    const JournalEntryHeader& header = entry.header;
    qrTransactions.setSql(StoredJournalEntryLines(entry.headerId, header.companyId, entry.number, header.createdBy));
    // The query object has served other statements, so values bound for them are dropped before
    // the two placeholders are filled.
    qrTransactions.clearBindings();
    qrTransactions.bind(QStringLiteral("TransactionDate"), header.date);
    qrTransactions.bind(QStringLiteral("TransactionDescription"), header.description);
    qrTransactions.open();
    return !qrTransactions.isEmpty();
}

QString JournalSaveFailureMessage(std::exception_ptr error)
{
    // Rethrowing lets the handlers sort the error by its type, the first match from the top
    // winning. The pointer must hold an exception, as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const JournalSaveOutcomeUnknown&) {
        return QStringLiteral("The connection to the database was lost while the journal entry was being saved, "
                              "and whether it was saved is not known.  Press OK again when the database can be "
                              "reached: an entry that was saved will not be saved twice.");
    } catch (const JournalEntryRefused& e) {
        return e.message();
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
    // Reached only through the two empty handlers, for a busy server and for no answer; the other
    // handlers return their own text.
    return QStringLiteral("Journal entry could not be saved.  Another save of this company is still in "
                          "progress, or the database server does not answer.  Please try again.");
}

void setJournalSaveStepHook(JournalSaveStepHook hook)
{
    stepHook = std::move(hook);
}
