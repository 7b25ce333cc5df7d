// Account numbers as typed in a journal line, through SplitAccountNumber.
// The options byte is part of the text here: the whole input is the account number.

#include "FuzzCheck.h"

#include "base/Integers.h"
#include "orvane/journal/AccountNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<AccountNumberParts> parts = SplitAccountNumber(text);

    const qsizetype stop = text.indexOf(u'.');
    if (stop < 0) {
        FUZZ_CHECK_TEXT(!parts, text);
        return 0;
    }
    // Split at the first full stop; each side a whole number on its own.
    const auto cc = TextToInt32(QStringView(text).left(stop));
    const auto obj = TextToInt32(QStringView(text).mid(stop + 1));
    FUZZ_CHECK_TEXT(parts.has_value() == (cc && obj), text);
    if (!parts)
        return 0;
    FUZZ_CHECK_TEXT(parts->CC == *cc && parts->Obj == *obj, text);
    // A second full stop makes the object part not a number.
    FUZZ_CHECK_TEXT(text.count(u'.') == 1, text);

    // The numbers written back as an account number give the same two numbers.
    const QString written = QString::number(parts->CC) + u'.' + QString::number(parts->Obj);
    const auto again = SplitAccountNumber(written);
    FUZZ_CHECK_TEXT(again && again->CC == parts->CC && again->Obj == parts->Obj, written);
    return 0;
}
