/*
 * Plans how a table is spread over pages, using plain numbers and no painting. PlanColumns settles
 * the widths and deals the columns into groups, one per page across, while PlanRows cuts the rows
 * into slices, one per page down. PlanPages then pairs each slice with each group, in print order.
 */
#include "ReportLayout.h"

#include <algorithm>

ColumnPlan PlanColumns(const QVector<int>& natural, const QVector<bool>& narrowable, int titleColumns,
                       int available, int narrowest)
{
    ColumnPlan plan;
    plan.widths = natural;
    const int count = int(natural.size());
    titleColumns = std::clamp(titleColumns, 0, count);
    auto total = [&] {
        qint64 sum = 0;
        for (int w : plan.widths)
            sum += w;
        return sum;
    };

    // Narrow the descriptions first, in proportion to the room each has.
    const qint64 excess = total() - available;
    if (excess > 0) {
        qint64 room = 0;
        for (int c = 0; c < count; ++c)
            if (narrowable.value(c) && plan.widths[c] > narrowest)
                room += plan.widths[c] - narrowest;
        const qint64 take = std::min(excess, room);
        qint64 taken = 0;
        for (int c = 0; c < count && room > 0; ++c) {
            if (!narrowable.value(c) || plan.widths[c] <= narrowest)
                continue;
            const qint64 own = plan.widths[c] - narrowest;
            // Rounded up, so that what is taken reaches what must go.
            const qint64 part = std::min<qint64>(own, (take * own + room - 1) / room);
            // The last columns take only what is left after the rounding up. With 10 to take from
            // rooms of 10 and 20, the parts are 4 and 7, but the second step is cut to 6.
            const qint64 step = std::min(part, take - taken);
            plan.widths[c] -= int(step);
            taken += step;
        }
    }

    QList<int> titles;
    int titleWidth = 0;
    for (int c = 0; c < titleColumns; ++c) {
        titles << c;
        titleWidth += plan.widths[c];
    }
    QList<int> group = titles;
    int used = titleWidth;
    for (int c = titleColumns; c < count; ++c) {
        // The size test lets a column wider than the page still join the row titles, so no page
        // holds titles alone.
        if (group.size() > titles.size() && used + plan.widths[c] > available) {
            plan.groups << group;
            group = titles;
            used = titleWidth;
        }
        group << c;
        used += plan.widths[c];
    }
    plan.groups << group;
    return plan;
}

QList<RowSlice> PlanRows(int rows, int firstPage, int otherPages)
{
    firstPage = std::max(1, firstPage);
    otherPages = std::max(1, otherPages);
    QList<RowSlice> slices;
    int first = 0;
    // The loop runs once even for 0 rows, which gives the slice {0, 0}. For 25 rows with 10 and 8
    // per page the slices are {0, 10}, {10, 8} and {18, 7}.
    do {
        const int fit = slices.isEmpty() ? firstPage : otherPages;
        const int count = std::min(fit, rows - first);
        slices.append({first, std::max(0, count)});
        first += fit;
    } while (first < rows);
    return slices;
}

QList<PagePlan> PlanPages(const QList<RowSlice>& rows, int groups)
{
    QList<PagePlan> pages;
    for (const RowSlice& slice : rows)
        for (int g = 0; g < std::max(1, groups); ++g)
            pages.append({slice, g});
    return pages;
}
