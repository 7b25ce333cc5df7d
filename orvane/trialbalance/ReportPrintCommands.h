#pragma once

#include "ReportPrinting.h"

#include <QList>
#include <QStringList>

class QAbstractItemModel;
class StringGrid;
namespace db {
class Connection;
}

// The trial balance grid as a report: the rows in view, each named by its object number, cost
// centre number, (for "All") company and description, with every amount as the grid shows it.
PrintedReport TrialBalanceReport(const StringGrid* sg, bool withCompany);

// A list's rows and columns as it shows them, leaving out `hiddenColumns`; columns whose title
// names an amount are amounts.
PrintedReport TableReport(const QString& name, const QAbstractItemModel& model, int rowTitleColumns,
                          const QList<int>& hiddenColumns);

// One journal entry as a voucher: its company, number, date, description, whether it is posted
// and who created, edited and posted it, then its lines as debits and credits with their totals.
QStringList VoucherHeaderStatement(qint64 headerId);
PrintedReport VoucherReport(db::Connection& connection, qint64 headerId);
