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

// Per account and segment (`segment`, numbered as in `segments`), the sum of the account's
// lines dated before the last boundary: the lines of the shown companies' accounts up to the
// year's end, grouped so the program can share them out over the columns. `companyCondition`
// is on `cost centres`.`company id`.
QStringList AmountsStatement(const PeriodSegments& segments, const QStringList& companyCondition);

// The result of earlier years: the sum `amount` of the income statement lines of the shown
// companies dated before `yearStart`.
QStringList EarlierResultStatement(const QDate& yearStart, const QStringList& companyCondition);
