/*
 * Turns the typed cells of the grid into lines ready to store, or stops at the first fault.
 * CheckJournalLines takes a line through account number, lookup, description and amount, and asks
 * NogText whether the entry goes on after it. JournalBalances is a separate test on the checked
 * lines, since CheckJournalLines does not look at their sum.
 */
#include "JournalChecks.h"

#include "AccountNumber.h"

#include "shared/Checks.h"

namespace {

QString lineMessage(const char* text, int line)
{
    return QString::fromLatin1(text) + QString::number(line) + QLatin1Char('.');
}

// Only a cell without characters counts as empty; one holding a space is text and keeps the entry
// going.
bool isEmpty(const JournalLineTexts& line)
{
    return line.accountNumber.isEmpty() && line.lineDescription.isEmpty() && line.amount.isEmpty();
}

// True when a line after `index` holds text in one of its typed cells.
bool NogText(const QVector<JournalLineTexts>& lines, qsizetype index)
{
    for (qsizetype later = index + 1; later < lines.size(); ++later)
        if (!isEmpty(lines[later]))
            return true;
    return false;
}

} // namespace

std::variant<JournalLineFault, QList<JournalEntryLine>>
CheckJournalLines(const QVector<JournalLineTexts>& lines, const AccountLookup& lookup, const QLocale& locale)
{
    using Column = JournalLineFault::Column;
    QList<JournalEntryLine> checked;
    // An empty grid is reported at its first line.
    const qsizetype count = qMax<qsizetype>(lines.size(), 1);
    for (qsizetype index = 0; index < count; ++index) {
        const int RowCounter = int(index) + 1;
        const JournalLineTexts line = lines.value(index);
        if (line.accountNumber.isEmpty())
            return JournalLineFault{lineMessage("Account number not specified on line nr ", RowCounter), RowCounter,
                                    Column::AccountNumber};
        const std::optional<AccountNumberParts> parts = SplitAccountNumber(line.accountNumber);
        if (!parts)
            return JournalLineFault{lineMessage("Account number format not correct on line nr ", RowCounter),
                                    RowCounter, Column::AccountNumber};
        const std::optional<qint64> accountId = lookup(parts->CC, parts->Obj);
        if (!accountId)
            return JournalLineFault{lineMessage("Account not found on line nr ", RowCounter), RowCounter,
                                    Column::AccountNumber};
        if (!ToetsText(line.lineDescription, 3, false, false, false))
            return JournalLineFault{lineMessage("Line description not specified on line nr ", RowCounter),
                                    RowCounter, Column::LineDescription};
        const std::optional<Money> amount = ToetsGeldAmount(line.amount, false, true, MaxLineAmount, locale);
        if (!amount)
            return JournalLineFault{lineMessage("Amount not correct on line nr ", RowCounter), RowCounter,
                                    Column::Amount};
        checked << JournalEntryLine{RowCounter, *accountId, line.lineDescription, *amount};
        if (!NogText(lines, index))
            break;
    }
    return checked;
}

// Credits carry a minus sign: 100, -60 and -40 add up to 0.
bool JournalBalances(const QList<JournalEntryLine>& lines)
{
    Money total;
    for (const JournalEntryLine& line : lines)
        total += line.amount;
    return total.isZero();
}
