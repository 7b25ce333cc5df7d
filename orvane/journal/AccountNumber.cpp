/*
 * Cuts a typed account number at its first full stop and gives a result only when both sides
 * convert: "100.4000" gives 100 and 4000.
 */
#include "AccountNumber.h"

#include "base/Integers.h"

std::optional<AccountNumberParts> SplitAccountNumber(const QString& text)
{
    const qsizetype stop = text.indexOf(QLatin1Char('.'));
    if (stop < 0)
        return std::nullopt;
    const std::optional<qint32> cc = TextToInt32(QStringView(text).left(stop));
    const std::optional<qint32> obj = TextToInt32(QStringView(text).mid(stop + 1));
    if (!cc || !obj)
        return std::nullopt;
    return AccountNumberParts{*cc, *obj};
}
