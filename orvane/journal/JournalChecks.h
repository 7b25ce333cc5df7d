#pragma once

#include "base/Money.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <variant>

// The three typed cells of one line of the journal entry grid.
struct JournalLineTexts {
    QString accountNumber;
    QString lineDescription;
    QString amount;
};

// A line as it is stored: its number, the account found for its account number, its
// description as typed and the exact amount.
struct JournalEntryLine {
    int lineNr = 0;
    qint64 accountId = 0;
    QString description;
    Money amount;
};

// The first fault of the lines: the message and the cell it lies in.
struct JournalLineFault {
    enum class Column { AccountNumber, LineDescription, Amount };
    QString message;
    int line = 0;
    Column column = Column::AccountNumber;
};

// The id of the company's account with cost centre number `CC` and object number `Obj`.
using AccountLookup = std::function<std::optional<qint64>(qint32 CC, qint32 Obj)>;

// The largest amount a line may carry, either way.
inline constexpr Money MaxLineAmount = Money::fromWhole(900000000);

// Checks the lines from line 1 on, in the order the user meets the faults: account number
// given, well formed and found, a description of at least 3 characters, an amount that is not
// 0, has at most two decimals and lies within the bounds. The entry ends at the last line with
// text in any of its three cells; an empty line before that is a fault. `lines[0]` is line 1.
std::variant<JournalLineFault, QList<JournalEntryLine>>
CheckJournalLines(const QVector<JournalLineTexts>& lines, const AccountLookup& lookup,
                  const QLocale& locale = QLocale());

// True when the amounts of the lines add up to exactly 0.
bool JournalBalances(const QList<JournalEntryLine>& lines);
