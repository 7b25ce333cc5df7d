// Screen-form date texts through MyStringToDate and TestMyDate, and dates written by
// DateToMyString read back. The options byte is unused for the text and, with the next three
// bytes, picks a date for the writing half.

#include "FuzzCheck.h"

#include "base/Dates.h"
#include "base/Integers.h"

namespace {

void checkText(const QString& text)
{
    std::optional<QDate> date;
    try {
        date = MyStringToDate(text);
    } catch (const DateConversionError&) {
        // Refused; any other exception escapes and ends the run.
    }

    // The only characters read: day 1-2, month 4-5, year 7-10, each a whole number.
    const auto day = TextToInt32(QStringView(text).mid(0, 2));
    const auto month = TextToInt32(QStringView(text).mid(3, 2));
    const auto year = TextToInt32(QStringView(text).mid(6, 4));
    const bool parts = day && month && year && *year >= 1 && *year <= 9999
        && QDate::isValid(*year, *month, *day);
    FUZZ_CHECK_TEXT(date.has_value() == parts, text);

    const bool screenForm = text.size() == 10 && text.at(2) == u'/' && text.at(5) == u'/';
    FUZZ_CHECK_TEXT(TestMyDate(text) == (date.has_value() && screenForm), text);
    if (!date)
        return;
    FUZZ_CHECK_TEXT(date->isValid(), text);
    FUZZ_CHECK_TEXT(date->day() == *day && date->month() == *month && date->year() == *year, text);
    // A date read from text writes back to a text that reads as the same date.
    FUZZ_CHECK_TEXT(MyStringToDate(DateToMyString(*date)) == *date, text);
}

void checkDate(const QDate& date)
{
    const QString screen = DateToMyString(date);
    FUZZ_CHECK_TEXT(MyStringToDate(screen) == date, screen);
    // Ten characters for the years written with four digits.
    FUZZ_CHECK_TEXT(TestMyDate(screen) == (date.year() >= 1000), screen);
    const QString database = DateToMySQLDate(date);
    FUZZ_CHECK_TEXT(QDate::fromString(database, QStringLiteral("yyyy-MM-dd")) == date
                        || date.year() < 1000,
                    database);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Input in(data, size);
    checkText(in.text());

    // A day of the years 1 to 9999 from the first bytes.
    static const qint64 first = QDate(1, 1, 1).toJulianDay();
    static const qint64 last = QDate(9999, 12, 31).toJulianDay();
    quint32 pick = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i)
        pick = pick << 8 | data[i];
    checkDate(QDate::fromJulianDay(first + qint64(pick) % (last - first + 1)));
    return 0;
}
