#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// The rules of a financial year's period grid, apart from the window: the editor hands its
// grid rows in and shows what comes back.

// A year has at most this many periods: one per row of the period grid.
inline constexpr int MaxPeriods = 18;

// The longest period description the database keeps: `period description` is VARCHAR(100).
inline constexpr int MaxPeriodDescriptionLength = 100;

// One row of the period grid as typed: columns 1 to 4.
struct PeriodRow {
    QString startDate;     // dd/mm/yyyy
    QString endDate;       // dd/mm/yyyy
    QString description;
    QString open;          // "Yes" or "No", any letter case

    bool isEmpty() const
    {
        return startDate.isEmpty() && endDate.isEmpty() && description.isEmpty() && open.isEmpty();
    }
};

// The twelve periods "Calculate" fills in: the first from `firstDay` to the end of its month,
// then one per calendar month, described "Period 1" to "Period 12" and open. A first day in
// mid-month gives a short first period, and the twelfth ends with the month before.
QVector<PeriodRow> TwelveCalendarPeriods(const QDate& firstDay);

// The open flag to store for a flag the grid's check accepted: "Yes" for yes in any letter
// case, else "No". Only "Yes" exactly opens a period for new journal entries.
QString StoredOpenFlag(const QString& typed);

// The first fault of a period grid: its message and the cell (grid column and row) at fault.
struct PeriodFault {
    QString message;
    int col = 0;
    int row = 0;
};

struct PeriodGridCheck {
    std::optional<PeriodFault> fault;
    int lastRow = 0;   // L: the periods are rows 1 to L; 0 when there is a fault
};

// Checks the rows (rows[0] is period 1, at most MaxPeriods) in the order a user reads them and
// stops at the first fault. The year ends at the last row followed only by empty rows.
// `latestYearEnd` is asked only for a new year, once period 1's start date is a date: it gives
// the last day of the company's latest year, or nothing when the company has no year yet; a
// new year must then start the day after. Leave it empty when editing a year.
PeriodGridCheck CheckPeriodGrid(const QVector<PeriodRow>& rows,
                                const std::function<std::optional<QDate>()>& latestYearEnd);
