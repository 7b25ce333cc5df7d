#pragma once

#include <QList>
#include <QVector>

// How a report's table is cut into pages, in whatever unit the page is measured in. Kept apart
// from painting so that it can be checked on its own: the columns that name a row come again on
// every page, and an amount is never narrowed or split over two pages.

struct ColumnPlan {
    QVector<int> widths;          // per column, as printed
    QList<QList<int>> groups;     // the columns of each page across, the row title columns first
};

// The widths and the pages across of a table whose columns need `natural` widths. The first
// `titleColumns` columns name the row and stand on every page across. When the table is wider
// than `available`, the columns marked `narrowable` (descriptions, never amounts) give up width,
// each in proportion to what it has above `narrowest`, until the table fits or they are all at
// `narrowest`; the other columns then go on as many pages across as needed, each page taking as
// many whole columns as fit beside the row titles (at least one, however wide).
ColumnPlan PlanColumns(const QVector<int>& natural, const QVector<bool>& narrowable, int titleColumns,
                       int available, int narrowest);

// The rows of each page down: `firstPage` rows fit on the first page, `otherPages` on every other
// (both at least one). Each entry is the first row and the number of rows. An empty table still
// has one page.
struct RowSlice {
    int first = 0;
    int count = 0;
};
QList<RowSlice> PlanRows(int rows, int firstPage, int otherPages);

// The pages in print order: every page across of the first rows, then of the next rows.
struct PagePlan {
    RowSlice rows;
    int group = 0;
};
QList<PagePlan> PlanPages(const QList<RowSlice>& rows, int groups);
