#pragma once

#include "JournalChecks.h"

#include "platform/data/Query.h"

#include <QDate>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

// The header of a journal entry as it is stored.
struct JournalEntryHeader {
    int companyId = 0;
    qint64 createdBy = 0;   // the logged-in user
    QDate date;
    QString description;
    // The period the entry was entered in, checked open again inside the save's transaction, and
    // the save recorded in the journal history. 0 for neither: tools that store entries without
    // the program's windows.
    int periodId = 0;
    // The header id of the entry this one reverses; 0 when it reverses none.
    qint64 reverses = 0;
};

// The largest number a journal entry can have: the numbers are kept as 32-bit signed integers.
inline constexpr qint64 LargestJournalEntryNumber = 2147483647;

// The company's next journal entry number would be larger than LargestJournalEntryNumber.
// Nothing was stored.
class JournalEntryNumberTooLarge : public std::runtime_error {
public:
    explicit JournalEntryNumberTooLarge(qint64 number);
    qint64 number() const { return m_number; }

private:
    qint64 m_number;
};

// A journal entry as this save stored it, or tried to: enough to find it again.
struct StoredJournalEntry {
    qint64 headerId = 0;
    int number = 0;
    JournalEntryHeader header;
};

// The connection was lost when the save's COMMIT had gone out, and the server could not be asked
// afterwards whether it had arrived: the entry may be stored or not. Ask again with
// IsJournalEntryStored before saving it anew.
class JournalSaveOutcomeUnknown : public std::runtime_error {
public:
    explicit JournalSaveOutcomeUnknown(StoredJournalEntry entry);
    const StoredJournalEntry& entry() const { return m_entry; }

private:
    StoredJournalEntry m_entry;
};

// How often a save is tried in all when another save of the same company draws the same number
// at the same moment (a duplicate key) or the server picks it as a deadlock victim. On a cluster
// the nodes hold no locks for each other, so saves of one company through several nodes at once
// are settled only when they commit: one wins, and the others begin again.
inline constexpr int JournalSaveAttempts = 10;

// Runs `attempt`, a whole transaction, up to JournalSaveAttempts times while it loses to another
// session of the company (a duplicate key or a deadlock), after a random pause that grows with
// each loss; the last loss, and any other error, is thrown.
int RetriedAfterLosing(const std::function<int()>& attempt);

// Stores the entry in one transaction on the queries' connection: the company's next number
// (its highest plus one; a first entry counts on from its last-created cost centre's number),
// the header, and the lines under the id of the header this save inserted. Returns the number.
// When the connection is lost at the COMMIT, the server is asked whether the entry was stored,
// and a stored entry counts as saved; if it cannot be asked, JournalSaveOutcomeUnknown is thrown.
// On any other failure nothing of the entry is stored and the error of the last attempt is
// thrown: JournalEntryNumberTooLarge, JournalEntryRefused when the period has been closed or the
// entry to reverse is reversed already or dated after this one, db::ServerBusy when another
// session held the company's numbering too long, db::NoAnswer when the server did not answer in
// time.
int SaveJournalEntry(db::Query& qrTransactions, db::Query& qrCostCentres, db::Query& qrTransactionDetails,
                     const JournalEntryHeader& header, const QList<JournalEntryLine>& lines);

// A correction of an unposted entry: its header id, the revision the user started from, who
// corrects it, and its date, description and period as the editor now holds them.
struct JournalEntryEdit {
    qint64 headerId = 0;
    int revision = 0;
    qint64 editedBy = 0;
    QDate date;
    QString description;
    int periodId = 0;
};

// Stores `lines` as the entry's new version, in one transaction, under its own number: its live
// lines are marked deleted (they stay as that revision's lines), the new lines inserted under
// the next revision, and the header gets the date, the description, `edited by`, the server's
// time and the revision; a history row points at the revision replaced. Refuses
// (JournalEntryRefused, nothing stored) an entry posted or corrected by another user since it was
// opened (its revision is no longer the one started from), and a period not open. Returns its
// number.
int SaveJournalEntryEdit(db::Query& qrTransactions, db::Query& qrTransactionDetails, const JournalEntryEdit& edit,
                         const QList<JournalEntryLine>& lines);

// Whether `entry` is stored: its header, by id, with the company, number, creator, date and
// description it was saved with. Lines are never stored without their header, nor a header
// without its lines: the save is one transaction.
bool IsJournalEntryStored(db::Query& qrTransactions, const StoredJournalEntry& entry);

// What the editor tells the user when a save failed with `error`.
QString JournalSaveFailureMessage(std::exception_ptr error);

// Called between the statements of a save with the step just done: "header" after the header
// is inserted, "line N" after line N. Tests use it to interrupt a save at a chosen point; an
// empty function removes it.
using JournalSaveStepHook = std::function<void(const QString& step)>;
void setJournalSaveStepHook(JournalSaveStepHook hook);
