#pragma once

#include "base/Money.h"

#include <QDate>
#include <QLocale>
#include <QList>
#include <QStringList>

#include <optional>

// The statement of the journal entry list: one row per entry of the period's days (both bounds
// included) for one company (`companyId` > 0) or for every listed company (`companyId` 0,
// `listedCompanies` the ids after "All"). Without a period (an invalid `start`) it matches no
// row. Rows are grouped by the header's id, so entries of two companies that share a number
// stay two rows, and ordered by the displayed number text (JE 1, JE 10, JE 2).
// `matching` narrows the rows further (lines beginning "and"). Each row carries the header's id
// as `header id`.
QStringList JournalEntryListLines(const QDate& start, const QDate& end, int companyId,
                                  const QList<int>& listedCompanies, const QStringList& matching = {});

// What the find box of the journal entry page looks for in the typed text: the entry number it
// names ("JE 123", "je123" or "123"), the amount it reads as in the user's locale (found with
// either sign), and always the text inside the entry's or a line's description.
struct JournalEntryFind {
    std::optional<qint64> number;
    std::optional<Money> amount;
    QString text;   // trimmed; its LIKE pattern is bound as :FindText
};
JournalEntryFind ParseJournalEntryFind(const QString& typed, const QLocale& locale = QLocale());

// The conditions (for JournalEntryListLines' `matching`) an entry meets when `find` finds it,
// with the named parameters :FindText, and :FindNumber and :FindAmount when those were read.
QStringList JournalEntryFindLines(const JournalEntryFind& find);

// `text` as a LIKE pattern that finds it anywhere: its own % and _ and the escape match themselves.
QString ContainsPattern(const QString& text);

// The statement that finds the accounts of a company, asked before a new entry is started.
QStringList CompanyAccountsLines(const QString& companyId);
