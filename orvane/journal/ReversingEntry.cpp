/*
 * Works out the description, date and lines for a proposed entry by calculation alone, without a
 * database.
 */
#include "ReversingEntry.h"

QString ReversalDescription(qint64 number, int limit)
{
    // QString::left returns the whole text for a negative length, hence the floor of 0.
    return (QStringLiteral("Reversal of JE ") + QString::number(number)).left(qMax(0, limit));
}

QDate ProposedEntryDate(const QDate& today, const QDate& periodStart, const QDate& periodEnd, const QDate& original)
{
    // With a March period and today 5 April this gives 1 March; an original dated 10 March then
    // moves it to 10 March.
    const QDate proposed = today >= periodStart && today <= periodEnd ? today : periodStart;
    return original.isValid() && proposed < original ? original : proposed;
}

QList<TypedJournalLine> ReversedLines(const QList<StoredJournalLine>& lines, const QLocale& locale)
{
    QList<TypedJournalLine> reversed;
    for (const StoredJournalLine& line : lines)
        reversed.append({line.accountNumber, line.lineDescription, (-line.amount).toText(locale)});
    return reversed;
}
