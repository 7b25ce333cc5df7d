#pragma once

#include "base/Integers.h"
#include "base/Money.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Words and characters that the program's own texts use as markers, so a typed name may not
// hold them. Their order is the order in which InvalidWords reports them.
inline const QStringList invalids = {
    QStringLiteral("|"),
    QStringLiteral("listnames"),
    QStringLiteral("newfault"),
    QStringLiteral("<"),
    QStringLiteral(">"),
    QStringLiteral("clear"),
    QStringLiteral("no name specified"),
};

// The entries of `invalids` found in `Teks` (letter case ignored), each once, in list order,
// joined by ", "; empty when there are none.
QString InvalidWords(const QString& Teks);

// True when `Text` is at least `RequiredLength` characters long and passes every enabled test:
// digits only, no invalid words, no blank and no leading "0".
bool ToetsText(const QString& Text, int RequiredLength, bool TestOnlynumbers, bool TestInvalids,
               bool TestDeadSpace);

// "The value you supplied for <label> is not valid." - the whole message of a failed number
// box and the first line of a failed text box.
QString InvalidValueMessage(const QString& label);

// The message shown when a text box named `label` and holding `text` fails ToetsText: the
// first line, then the reasons, separated by a carriage return alone.
QString ToetsTextMessage(const QString& label, const QString& text, int RequiredLength,
                         bool TestOnlynumbers, bool TestInvalids);

// True when `Getal` is a 32-bit whole number that is allowed to be 0 or negative as asked.
bool ToetsGetal(const QString& Getal, bool AllowNul, bool AllowNegative);

// The exact value of the typed amount `Geld` when ToetsGeld accepts it (0 for an empty text
// when zero is allowed), otherwise nothing. An amount is refused when it is not a number in the
// locale, is 0 without `AllowNul`, lies outside -Max..Max, is negative without `AllowNegative`,
// or is typed with a digit other than 0 after its second decimal.
std::optional<Money> ToetsGeldAmount(const QString& Geld, bool AllowNul, bool AllowNegative, Money Max,
                                     const QLocale& locale = QLocale());

// The typed amount `Geld` in its normal form ("0.##" in the locale), "0" for an empty text
// when zero is allowed, or an empty text when the amount is not acceptable.
QString ToetsGeld(const QString& Geld, bool AllowNul, bool AllowNegative, Money Max,
                  const QLocale& locale = QLocale());
