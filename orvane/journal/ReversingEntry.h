#pragma once

#include "base/Money.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

// A journal line as the user types it into the editor.
struct TypedJournalLine {
    QString accountNumber;
    QString lineDescription;
    QString amount;
};

// A stored journal line, as the entry shows it.
struct StoredJournalLine {
    QString accountNumber;
    QString lineDescription;
    Money amount;
};

// The description of the entry that reverses entry `number`, cut to `limit` characters (the
// description box's).
QString ReversalDescription(qint64 number, int limit);

// The date a new entry, a reversing one too, is proposed on: today when it lies in the chosen
// period, else the period's first day, which OK accepts; a reversal's never before `original`,
// the reversed entry's date, which its save refuses.
QDate ProposedEntryDate(const QDate& today, const QDate& periodStart, const QDate& periodEnd,
                        const QDate& original = QDate());

// The lines that undo `lines`: the same accounts and descriptions, each amount negated, written
// as the user would type them in `locale`.
QList<TypedJournalLine> ReversedLines(const QList<StoredJournalLine>& lines, const QLocale& locale = QLocale());
