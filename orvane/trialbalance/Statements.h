#pragma once

#include "PeriodColumns.h"

#include <QDate>
#include <QList>
#include <QStringList>

// The statements the trial balance runs, as lines. Ids and dates are written into the text as
// decimal integers and yyyy-mm-dd between double quotes; nothing typed reaches them.

// The condition on `column` for the companies shown: one company, or any of several ("All").
// Empty for no company.
QStringList CompanyConditionLines(const QString& column, const QList<int>& companyIds, bool all);

// The live periods of a year in period number order.
QStringList PeriodsStatement(int financialYearId);

// The chart of objects in object number order.
QStringList ObjectsStatement();

// The accounts of the shown companies with what their rows show, by company and cost centre
// number (the id last, so the order is always the same).
QStringList AccountsStatement(const QStringList& companyCondition);

// The first day of the month of `date`: the months the account month totals are kept by.
QDate FirstOfMonth(const QDate& date);

// The first day of the calendar year of `date`: the years the account year totals are kept by.
QDate FirstOfYear(const QDate& date);

// The months (their first days, in order) in which a boundary falls after the first day. Their
// lines are summed one by one; every other month counts whole in one segment, from its total.
QList<QDate> SplitMonths(const QList<QDate>& boundaries);

// Per account and segment (`segment`, numbered as in `segments`), sums of the account's lines
// dated before the last boundary, so the program can add them up into the columns: the
// calendar years before the first boundary's from the account year totals, whole months from
// the account month totals (a row a month), the months a boundary cuts from their lines. The
// lines are those of the companies' entries (one of `companyIds`, any of them for "All"); an
// account may have rows of more than one kind and segment. Empty for no boundaries.
QStringList AmountsStatement(const PeriodSegments& segments, const QList<int>& companyIds, bool all);

// The result of earlier years: the sum `amount` of the income statement lines of the companies
// (by the header's company; any of `companyIds` for "All") dated before `yearStart`.
QStringList EarlierResultStatement(const QDate& yearStart, const QList<int>& companyIds, bool all);
