#pragma once

#include "base/Money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>

// The journal lines behind one amount of the trial balance, read by the same rules the amount
// was computed by, so that their sum is the amount.

// One amount cell of the trial balance.
struct TBCell {
    QList<int> companyIds;        // the companies shown (one, or every listed one under "All")
    bool all = false;
    QList<int> objectNumbers;     // the row's object and, for an object row, every object under it
    int costCentreNumber = 0;     // an account row's cost centre number; 0 for an object row
    // The opening balance holds the balance sheet lines dated before the year; a period column
    // the lines dated within its days, both ends included.
    bool openingBalance = false;
    QDate yearStart;              // the first period's first day
    QDate periodStart;
    QDate periodEnd;
    // Further ranges of days whose lines are part of the cell, both ends included: a statement's
    // amount over several periods, with or without the opening balance, is the lines of each.
    QList<QPair<QDate, QDate>> furtherPeriods;
    // The result of earlier years is part of the cell: the opening balance of an object row at
    // or above object 38000.
    bool earlierResult = false;
};

// Where a page of lines ends: the lines come in date, entry number, header and line order.
struct JournalLineKey {
    QDate date;
    qint64 number = 0;
    qint64 headerId = 0;
    qint64 lineNr = 0;
    qint64 lineId = 0;
};

// The object numbers of `objectNumber` and every object under it, from the chart in object
// number order with each object's level (the parent of an object of level k is the nearest
// object before it of level k - 1). Empty when the chart has no such object.
QList<int> ObjectsUnder(const QList<int>& chartNumbers, const QList<int>& chartLevels, int objectNumber);

// At most `pageSize` lines of the cell after `after` (from the first without it), with what the
// window shows of each and the keys the next page starts after.
QStringList JournalLinesPageStatement(const TBCell& cell, const std::optional<JournalLineKey>& after, int pageSize);

// The number of the cell's lines (`lines`) and their sum (`amount`, NULL for none).
QStringList JournalLinesTotalStatement(const TBCell& cell);

// What the "Journal Lines" window says when the lines' sum is not the amount the trial balance
// shows (as the grid shows it, in the user's locale): the totals the trial balance reads have
// parted from the journal, which only the administrator's tool finds and mends. Empty when
// they agree, or when the cell holds no amount to compare.
QString LinesDifferMessage(const Money& sum, const QString& cellAmount);
