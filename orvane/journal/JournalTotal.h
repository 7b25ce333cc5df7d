#pragma once

#include "base/Money.h"

#include <QLocale>
#include <QStringList>

#include <optional>

// The sum of the amount texts that are not empty, each read in the locale's number format;
// nothing when one of them is not a number.
std::optional<Money> JournalTotal(const QStringList& amounts, const QLocale& locale = QLocale());

// "Journal Total: " and the sum in the general money text, or "Journal Total: [Amounts not
// correct]" when an amount is not a number.
QString JournalTotalCaption(const QStringList& amounts, const QLocale& locale = QLocale());
