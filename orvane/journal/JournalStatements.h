#pragma once

#include <QStringList>

// The statements of the journal entry editor and its save, line by line. Ids are written in
// decimal; nothing typed by the user ever enters them.

// The accounts of a company with their cost centre and object, for the account look-up and
// for finding an account by name.
QStringList AccountLookupLines(int companyId);

// One financial period by id.
QStringList FinancialPeriodLines(int periodId);

// The company's own row, locked until the save ends: saves of one company take their numbers
// one after the other, and a second save waits for the first instead of drawing its number.
QStringList LockCompanyLines(int companyId);

// The company's highest journal entry number. A locking read: it sees every save committed
// before it, whatever the transaction saw earlier.
QStringList LastJournalEntryNumberLines(int companyId);

// The company's most recently created cost centre, whose number a first entry counts on from.
QStringList LastCostCentreLines(int companyId);

// An always-empty result of the header table, to append a new header to.
QStringList NewJournalEntryHeaderLines();

// The line rows stored under one header.
QStringList JournalEntryLineRowsLines(qint64 headerId);

// The header with this id, if it is the journal entry of this company, number and creator; the
// date and description are bound as :TransactionDate and :TransactionDescription.
QStringList StoredJournalEntryLines(qint64 headerId, int companyId, int number, qint64 createdBy);

// The lines of one header with their account numbers' parts, in line order: the live ones, or
// with `revision` > 0 those saved in that revision (live or replaced since).
QStringList StoredLinesLines(qint64 headerId, int revision = 0);
