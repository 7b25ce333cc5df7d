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

// Stores the entry in one transaction on the queries' connection: the company's next number
// (its highest plus one; a first entry counts on from its last-created cost centre's number),
// the header, and the lines under the id of the header this save inserted. Returns the number.
// When the connection is lost at the COMMIT, the server is asked whether the entry was stored,
// and a stored entry counts as saved; if it cannot be asked, JournalSaveOutcomeUnknown is thrown.
// On any other failure nothing of the entry is stored and the error of the last attempt is
// thrown: JournalEntryNumberTooLarge, db::ServerBusy when another session held the company's
// numbering too long, db::NoAnswer when the server did not answer in time.
int SaveJournalEntry(db::Query& qrTransactions, db::Query& qrCostCentres, db::Query& qrTransactionDetails,
                     const JournalEntryHeader& header, const QList<JournalEntryLine>& lines);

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
