#pragma once

#include "base/Money.h"
#include "platform/data/Connection.h"

#include <QDate>
#include <QList>
#include <QString>

#include <stdexcept>

// What happens to a journal entry after it is saved, each step in one transaction of its own or
// inside the save's: the period it lies in is checked open, posting gives it its place in the
// company's chain, and every step leaves a row in the journal history.

// A step was refused for a reason the user can act on; nothing was stored. The message is the
// one to show.
class JournalEntryRefused : public std::runtime_error {
public:
    explicit JournalEntryRefused(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Whether the company's live period that holds `date` is open, read in the current transaction
// with a shared lock on it: a period being closed by another user waits for this transaction,
// and one closed a moment before is seen closed. Only a `period open` of exactly "Yes" opens.
bool PeriodOpenFor(db::Connection& connection, int companyId, const QDate& date);

// Whether the period with id `periodId` is live, open (exactly "Yes") and holds `date`, read as
// PeriodOpenFor reads it.
bool PeriodOpenAt(db::Connection& connection, int periodId, const QDate& date);

// Adds a row to the journal history in the current transaction. The server sets its time.
struct HistoryRow {
    int companyId = 0;
    qint64 headerId = 0;        // 0: a period's row
    qint64 periodId = 0;        // 0: an entry's row
    QString action;             // "Created", "Edited", "Posted", "Reversed", "Period closed", ...
    qint64 userId = 0;
    int revision = 0;           // 0: none
    QString details;
};
void AddHistory(db::Connection& connection, const HistoryRow& row);

// The unposted entries of one company dated from `start` to `end`: their header ids in number
// order and the sum of their debit lines.
struct UnpostedEntries {
    QList<qint64> headerIds;
    Money debit;
};
// With `lock`, the headers are read as they are committed now and held until the transaction
// ends.
UnpostedEntries FindUnpostedEntries(db::Connection& connection, int companyId, const QDate& start, const QDate& end,
                                    bool lock = false);

// Posts the entries `headerIds` of company `companyId` for user `userId` in one transaction:
// each gets `posted` Yes, `posted by`, the server's time, the company's next posting number and
// its hash over its content and the previous posted entry's hash, in journal number order, and
// a history row. Refuses (JournalEntryRefused, nothing posted) an entry already posted or not of
// the company, and one whose period is not open. Begins again after losing to another posting
// of the company, as the journal save does; other database errors are thrown as they are.
// Returns how many were posted.
int PostJournalEntries(db::Connection& connection, int companyId, const QList<qint64>& headerIds, qint64 userId);

// What the user is told when posting failed with a database error.
QString JournalPostFailureMessage();
