#include "ReversingEntry.h"

QString ReversalDescription(qint64 number, int limit)
{
    return (QStringLiteral("Reversal of JE ") + QString::number(number)).left(qMax(0, limit));
}

QDate ProposedEntryDate(const QDate& today, const QDate& periodStart, const QDate& periodEnd)
{
    return today >= periodStart && today <= periodEnd ? today : periodStart;
}

QList<TypedJournalLine> ReversedLines(const QList<StoredJournalLine>& lines, const QLocale& locale)
{
    QList<TypedJournalLine> reversed;
    for (const StoredJournalLine& line : lines)
        reversed.append({line.accountNumber, line.lineDescription, (-line.amount).toText(locale)});
    return reversed;
}
