/*
 * Cuts the time line at each date where a column can change, then spreads amounts summed per
 * segment over the report's columns. SegmentYears gathers those dates and lists, for each segment,
 * the columns its dates count in. PivotIntoColumns finds these lists by segment index, so the sums
 * it gets must be grouped by the same boundaries.
 */
#include "PeriodColumns.h"

#include <algorithm>

PeriodSegments SegmentPeriods(const QList<TBPeriod>& periods)
{
    return SegmentYears({periods});
}

PeriodSegments SegmentYears(const QList<QList<TBPeriod>>& years, QList<int>* firstColumns)
{
    PeriodSegments segments;
    QList<QDate> dates;
    QList<int> first;
    int next = 0;
    for (const QList<TBPeriod>& periods : years) {
        first << next;
        if (periods.isEmpty())
            continue;
        // One column for the opening balance and one per period: years of 12 and 3 periods start
        // at columns 0 and 13, and a third would start at 17.
        next += int(periods.size()) + 1;
        for (const TBPeriod& p : periods)
            dates << p.start << p.end.addDays(1);
    }
    if (firstColumns)
        *firstColumns = first;
    if (dates.isEmpty())
        return segments;
    std::sort(dates.begin(), dates.end());
    // std::unique drops only neighbouring duplicates, so the dates must be sorted first.
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    segments.boundaries = dates;

    for (int i = 0; i < dates.size(); ++i) {
        QList<int> columns;
        const QDate endBefore = dates[i];
        for (int y = 0; y < years.size(); ++y) {
            const QList<TBPeriod>& periods = years[y];
            if (periods.isEmpty())
                continue;
            if (endBefore <= periods.first().start)
                columns << first[y];
            if (i > 0) {
                // Period edges are themselves boundaries, so a segment lies wholly inside a period
                // or wholly outside it.
                const QDate from = dates[i - 1];
                for (int p = 0; p < periods.size(); ++p)
                    if (from >= periods[p].start && endBefore <= periods[p].end.addDays(1))
                        columns << first[y] + p + 1;
            }
        }
        segments.columns << columns;
    }
    return segments;
}

QHash<int, QVector<Money>> PivotIntoColumns(const QList<SegmentSum>& sums, const PeriodSegments& segments,
                                            int periodCount, const QSet<int>& balanceSheetAccounts,
                                            const QList<int>& openingColumns)
{
    QHash<int, QVector<Money>> amounts;
    for (const SegmentSum& sum : sums) {
        // Sums dated on or after the last boundary carry an index past the list and are dropped
        // here.
        if (sum.segment < 0 || sum.segment >= segments.columns.size())
            continue;
        for (int column : segments.columns[sum.segment]) {
            if (openingColumns.contains(column) && !balanceSheetAccounts.contains(sum.accountId))
                continue;
            QVector<Money>& row = amounts[sum.accountId];
            if (row.isEmpty())
                row.resize(periodCount + 1);
            row[column] += sum.amount;
        }
    }
    return amounts;
}
