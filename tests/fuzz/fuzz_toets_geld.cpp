// Typed amounts through ToetsGeldAmount and ToetsGeld.
// Options: bit 0 AllowNul, bit 1 AllowNegative, bits 2-3 the locale, bits 4-5 Max.

#include "FuzzCheck.h"

#include "shared/Checks.h"

#include <limits>

namespace {

// The C locale, one with a decimal comma, one whose minus sign is not the ASCII hyphen, and
// one whose decimal separator is not ASCII.
const QLocale locales[] = {
    QLocale::c(),
    QLocale(QLocale::German, QLocale::Germany),
    QLocale(QLocale::Swedish, QLocale::Sweden),
    QLocale(QLocale::Arabic, QLocale::Egypt),
};

// The journal's line maximum, then the extremes a caller could pass.
const Money maxima[] = {
    Money::fromWhole(900000000),
    Money(),
    Money::fromUnits(100),
    Money::fromUnits(std::numeric_limits<qint64>::max()),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Input in(data, size);
    const bool allowNul = in.bit(0);
    const bool allowNegative = in.bit(1);
    const QLocale& locale = locales[in.bits(2, 2)];
    const Money max = maxima[in.bits(4, 2)];
    const QString text = in.text();

    const std::optional<Money> amount = ToetsGeldAmount(text, allowNul, allowNegative, max, locale);
    const QString normal = ToetsGeld(text, allowNul, allowNegative, max, locale);
    if (!amount) {
        FUZZ_CHECK_TEXT(normal.isEmpty(), text);
        FUZZ_CHECK_TEXT(!(text.isEmpty() && allowNul), text);
        return 0;
    }

    // An accepted amount keeps every bound it was given.
    FUZZ_CHECK_TEXT(-max <= *amount && *amount <= max, text);
    FUZZ_CHECK_TEXT(allowNul || !amount->isZero(), text);
    FUZZ_CHECK_TEXT(allowNegative || *amount >= Money(), text);
    // Whole cents only: a digit other than 0 after the second decimal is refused, rounded or not.
    FUZZ_CHECK_TEXT(amount->units() % 100 == 0, text);
    // The value is what the locale's number reading gives for the text.
    FUZZ_CHECK_TEXT(text.isEmpty() ? amount->isZero() : Money::parse(text, locale) == amount, text);

    // The normal form shows that amount, and is itself accepted as the same amount and the
    // same normal form: checking a text twice changes nothing.
    FUZZ_CHECK_TEXT(normal == amount->toNormalForm(locale), text);
    FUZZ_CHECK_TEXT(!normal.isEmpty(), text);
    FUZZ_CHECK_TEXT(ToetsGeldAmount(normal, allowNul, allowNegative, max, locale) == amount, text);
    FUZZ_CHECK_TEXT(ToetsGeld(normal, allowNul, allowNegative, max, locale) == normal, text);
    // At most two decimals, no trailing zero among them, no grouping.
    const qsizetype separator = normal.indexOf(locale.decimalPoint());
    if (separator >= 0) {
        const qsizetype decimals = normal.size() - separator - locale.decimalPoint().size();
        FUZZ_CHECK_TEXT(decimals >= 1 && decimals <= 2 && !normal.endsWith(u'0'), normal);
    }
    return 0;
}
