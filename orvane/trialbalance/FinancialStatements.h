#pragma once

#include "base/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct TrialBalance;

// The balance sheet and the income statement, made from the trial balance's own amounts: its
// object rows, rolled up the chart, opening balance first and one amount per live period.

// One object row of a year's trial balance.
struct StatementObject {
    int number = 0;
    QString description;
    QString postingType;
    QString classification;
    int level = 1;
    QVector<Money> cells;   // opening balance, then the periods
};

// A year's trial balance as the statements read it, at one of its periods: `period` is the
// index of the chosen period among the year's live periods, -1 for none (no amounts).
struct StatementYear {
    QVector<StatementObject> objects;   // in chart order
    int period = -1;
};

// The object rows of a computed trial balance, at the live period `period` (an index).
StatementYear StatementYearOf(const TrialBalance& tb, int period);

enum class StatementKind { BalanceSheet, IncomeStatement };

struct StatementLine {
    enum Kind {
        Object,          // an object of the chart with its rolled-up amounts
        CurrentResult,   // the balance sheet's result of the current year, under equity
        Total,           // "Liabilities + Equity", the income statement's "Result"
        Check            // "Assets = Liabilities + Equity": what is left over, 0 when it holds
    };
    Kind kind = Object;
    int objectNumber = 0;   // Object lines only
    QString description;
    int level = 1;          // depth in the chart, for indenting and hiding rows without amounts
    bool negated = false;   // shown with the opposite sign to the one it is booked with
    // As shown, one per column of the statement; none where there is nothing to compare with.
    QVector<std::optional<Money>> amounts;
};

struct Statement {
    StatementKind kind = StatementKind::BalanceSheet;
    QStringList columnTitles;
    QList<StatementLine> lines;
};

// A section of the chart (the level-1 object an object falls under) is credit-natured when its
// classification names liabilities, equity or income; its amounts are shown negated, so that
// what a reader expects to be positive is. Every other section is shown as booked.
bool CreditNatured(const QString& sectionClassification);

// The amount of an object at the end of the chosen period (its opening balance and the periods
// up to it), within the chosen period, and over the year up to it.
Money ThroughPeriod(const QVector<Money>& cells, int period);
Money WithinPeriod(const QVector<Money>& cells, int period);
Money YearToDate(const QVector<Money>& cells, int period);

// The statement of `current`, with the columns of `previous` (the previous financial year at
// the same period) and the differences beside it. Without a previous year, or when that year
// has no such period, the comparison and difference cells are empty.
//
// Balance sheet ("Balance", "Previous year", "Difference"): the balance sheet objects at the end
// of the period; the result of the current year (the income statement over the year to date)
// as a line of its own after object 38000, which holds the result of earlier years, and in the
// totals above it; "Liabilities + Equity"; and the check "Assets = Liabilities + Equity".
//
// Income statement ("Period", "Year to date", "Previous year: period", "Previous year: year to
// date", "Difference: period", "Difference: year to date"): the income statement objects and
// the "Result", profit positive. Its year-to-date result is the balance sheet's current result.
Statement MakeStatement(StatementKind kind, const StatementYear& current,
                        const std::optional<StatementYear>& previous = std::nullopt);
