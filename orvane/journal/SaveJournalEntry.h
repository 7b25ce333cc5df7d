#pragma once

#include "JournalChecks.h"

#include "platform/data/Query.h"

#include <QDate>
#include <QString>

#include <functional>

// The header of a journal entry as it is stored.
struct JournalEntryHeader {
    int companyId = 0;
    qint64 createdBy = 0;   // the logged-in user
    QDate date;
    QString description;
};

// How often a save is tried in all when another save of the same company draws the same number
// at the same moment (a duplicate key) or the server picks it as a deadlock victim.
inline constexpr int JournalSaveAttempts = 5;

// Stores the entry in one transaction on the queries' connection: the company's next number
// (its highest plus one; a first entry counts on from its last-created cost centre's number),
// the header, and the lines under the id of the header this save inserted. Returns the number.
// On failure nothing of the entry is stored and the error of the last attempt is thrown.
int SaveJournalEntry(db::Query& qrTransactions, db::Query& qrCostCentres, db::Query& qrTransactionDetails,
                     const JournalEntryHeader& header, const QList<JournalEntryLine>& lines);

// Called between the statements of a save with the step just done: "header" after the header
// is inserted, "line N" after line N. Tests use it to interrupt a save at a chosen point; an
// empty function removes it.
using JournalSaveStepHook = std::function<void(const QString& step)>;
void setJournalSaveStepHook(JournalSaveStepHook hook);
