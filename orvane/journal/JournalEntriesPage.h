#pragma once

#include <QDate>
#include <QList>
#include <QStringList>

// The statement of the journal entry list: one row per entry of the period's days (both bounds
// included) for one company (`companyId` > 0) or for every listed company (`companyId` 0,
// `listedCompanies` the ids after "All"). Without a period (an invalid `start`) it matches no
// row. Rows are grouped by the header's id, so entries of two companies that share a number
// stay two rows, and ordered by the displayed number text (JE 1, JE 10, JE 2).
QStringList JournalEntryListLines(const QDate& start, const QDate& end, int companyId,
                                  const QList<int>& listedCompanies);

// The statement that finds the accounts of a company, asked before a new entry is started.
QStringList CompanyAccountsLines(const QString& companyId);
