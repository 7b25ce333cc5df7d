/*
 * Proposes and checks the periods of a financial year as plain rows of text, with no window or
 * query of its own. CheckPeriodGrid walks down from period 1 and gives back either the first fault
 * with its cell or the number of the last period. Periods, and the rows and columns of faults,
 * count from 1, while the vectors count from 0.
 */
#include "Periods.h"

#include "shared/Checks.h"
#include "base/Dates.h"

QVector<PeriodRow> TwelveCalendarPeriods(const QDate& firstDay)
{
    QVector<PeriodRow> rows;
    QDate d = firstDay;
    for (int n = 1; n <= 12; ++n) {
        // From 15/03/2024 the first period runs to 31/03/2024, the second from 01/04 to 30/04, and
        // the twelfth ends on 28/02/2025.
        const QDate e(d.year(), d.month(), d.daysInMonth());
        rows.append({DateToMyString(d), DateToMyString(e), QStringLiteral("Period ") + QString::number(n),
                     QStringLiteral("Yes")});
        d = e.addDays(1);
    }
    return rows;
}

QString StoredOpenFlag(const QString& typed)
{
    return typed.toLower() == QLatin1String("yes") ? QStringLiteral("Yes") : QStringLiteral("No");
}

namespace {

PeriodGridCheck faultAt(int col, int row, const QString& message)
{
    return {PeriodFault{message, col, row}, 0};
}

bool laterRowsEmpty(const QVector<PeriodRow>& rows, int n)
{
    for (int later = n + 1; later <= rows.size(); ++later)
        if (!rows[later - 1].isEmpty())
            return false;
    return true;
}

} // namespace

PeriodGridCheck CheckPeriodGrid(const QVector<PeriodRow>& rows,
                                const std::function<std::optional<QDate>()>& latestYearEnd)
{
    QVector<PeriodRow> grid = rows;
    // Pads with empty rows, so grid[n - 1] exists for each n up to MaxPeriods however few rows
    // were handed in.
    grid.resize(MaxPeriods);
    for (int n = 1;; ++n) {
        const PeriodRow& row = grid[n - 1];
        const QString period = QStringLiteral("Period ") + QString::number(n);

        if (!TestMyDate(row.startDate))
            return faultAt(1, n, period + QStringLiteral(", \"Start Date\" not correct."));
        const QDate start = MyStringToDate(row.startDate);
        if (n == 1 && latestYearEnd) {
            const std::optional<QDate> previousEnd = latestYearEnd();
            if (previousEnd && start.addDays(-1) != *previousEnd)
                return faultAt(1, n, period + QStringLiteral(
                    ", \"Start Date\" must be one day after end of previous financial year."));
        }
        // The previous pass has already checked that end date. Gaps and overlaps both fail: after
        // an end of 31/03/2024 only 01/04/2024 will do.
        if (n > 1 && MyStringToDate(grid[n - 2].endDate).addDays(1) != start)
            return faultAt(1, n, period + QStringLiteral(
                ", Start date must be one day later than the previous period end date."));
        if (!TestMyDate(row.endDate))
            return faultAt(2, n, period + QStringLiteral(", End Date not correct."));
        // Equal dates pass, so a period may last a single day.
        if (start > MyStringToDate(row.endDate))
            return faultAt(2, n, period + QStringLiteral(", End date sooner than start date."));
        if (!ToetsText(row.description, 1, false, false, false))
            return faultAt(3, n, period + QStringLiteral(", description not spesified."));
        // Counted in characters, as the column counts them, not in UTF-16 units.
        if (row.description.toUcs4().size() > MaxPeriodDescriptionLength)
            return faultAt(3, n, period + QStringLiteral(", description longer than ")
                                     + QString::number(MaxPeriodDescriptionLength) + QStringLiteral(" characters."));
        const QString open = row.open.toLower();
        if (open != QLatin1String("yes") && open != QLatin1String("no"))
            return faultAt(4, n, period + QStringLiteral(" Open, only Yes or No allowed."));

        // Tested after the row's own checks, so period 1 is checked even in an empty grid. With
        // rows 1 to 3 and 5 filled, row 3 is not the last, and the blank row 4 is checked like the
        // others.
        if (n == MaxPeriods || laterRowsEmpty(grid, n))
            return {std::nullopt, n};
    }
}
