#include "PeriodColumns.h"

#include <algorithm>

PeriodSegments SegmentPeriods(const QList<TBPeriod>& periods)
{
    PeriodSegments segments;
    if (periods.isEmpty())
        return segments;
    QList<QDate> dates;
    for (const TBPeriod& p : periods)
        dates << p.start << p.end.addDays(1);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    segments.boundaries = dates;

    const QDate yearStart = periods.first().start;
    for (int i = 0; i < dates.size(); ++i) {
        QList<int> columns;
        const QDate endBefore = dates[i];
        if (endBefore <= yearStart)
            columns << 0;
        if (i > 0) {
            const QDate from = dates[i - 1];
            for (int p = 0; p < periods.size(); ++p)
                if (from >= periods[p].start && endBefore <= periods[p].end.addDays(1))
                    columns << p + 1;
        }
        segments.columns << columns;
    }
    return segments;
}

QHash<int, QVector<Money>> PivotIntoColumns(const QList<SegmentSum>& sums, const PeriodSegments& segments,
                                            int periodCount, const QSet<int>& balanceSheetAccounts)
{
    QHash<int, QVector<Money>> amounts;
    for (const SegmentSum& sum : sums) {
        if (sum.segment < 0 || sum.segment >= segments.columns.size())
            continue;
        for (int column : segments.columns[sum.segment]) {
            if (column == 0 && !balanceSheetAccounts.contains(sum.accountId))
                continue;
            QVector<Money>& row = amounts[sum.accountId];
            if (row.isEmpty())
                row.resize(periodCount + 1);
            row[column] += sum.amount;
        }
    }
    return amounts;
}
