// Typed whole numbers through ToetsGetal and the conversion under it, TextToInt32, checked
// against a reading of the digits as text.
// Options: bit 0 AllowNul, bit 1 AllowNegative.

#include "FuzzCheck.h"

#include "base/Integers.h"
#include "shared/Checks.h"

#include <limits>

namespace {

// The value of an optional sign followed by ASCII digits, when it is a 32-bit number; read by
// comparing digit strings, not by arithmetic, so it shares no step with the routine.
std::optional<qint32> reference(const QString& text)
{
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.startsWith(u'-');
        digits.remove(0, 1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    const QString limit = negative ? QStringLiteral("2147483648") : QStringLiteral("2147483647");
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return std::nullopt;
    const qint64 magnitude = digits.toLongLong();
    return qint32(negative ? -magnitude : magnitude);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Input in(data, size);
    const bool allowNul = in.bit(0);
    const bool allowNegative = in.bit(1);
    const QString text = in.text();

    const std::optional<qint32> number = TextToInt32(text);
    FUZZ_CHECK_TEXT(number == reference(text), text);

    const bool expected = number && (*number != 0 || allowNul) && (*number >= 0 || allowNegative);
    FUZZ_CHECK_TEXT(ToetsGetal(text, allowNul, allowNegative) == expected, text);

    // The number written back reads as itself.
    if (number)
        FUZZ_CHECK_TEXT(TextToInt32(QString::number(*number)) == number, text);
    return 0;
}
