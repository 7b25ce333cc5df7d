/*
 * Converts between QDate and two fixed text forms. Parsing cuts day, month and year out by
 * position and reports failure by exception; the format check runs that same parser, then adds its
 * own test of length and separators.
 */
#include "Dates.h"

#include "Integers.h"

#include <optional>

DateConversionError::DateConversionError(const QString& dateText)
    : std::runtime_error(QStringLiteral("'%1' is not a valid date").arg(dateText).toStdString())
{
}

QDate MyStringToDate(const QString& DateText)
{
    // A text that is too short leaves a part empty, for which TextToInt32 gives no value, so it
    // ends in the exception below.
    const std::optional<qint32> day = TextToInt32(QStringView(DateText).mid(0, 2));
    const std::optional<qint32> month = TextToInt32(QStringView(DateText).mid(3, 2));
    const std::optional<qint32> year = TextToInt32(QStringView(DateText).mid(6, 4));
    if (!day || !month || !year || *year < 1 || *year > 9999
        || !QDate::isValid(*year, *month, *day))
        throw DateConversionError(DateText);
    return QDate(*year, *month, *day);
}

bool TestMyDate(const QString& DateText)
{
    try {
        MyStringToDate(DateText);
    } catch (const DateConversionError&) {
        return false;
    }
    // The length is tested first because at() needs an index inside the text.
    return DateText.length() == 10 && DateText.at(2) == u'/' && DateText.at(5) == u'/';
}

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

} // namespace

QString DateToMyString(const QDate& DateToConvert)
{
    return twoDigits(DateToConvert.day()) + u'/' + twoDigits(DateToConvert.month()) + u'/'
        + QString::number(DateToConvert.year());
}

QString DateToMySQLDate(const QDate& DateToConvert)
{
    return QString::number(DateToConvert.year()) + u'-' + twoDigits(DateToConvert.month()) + u'-'
        + twoDigits(DateToConvert.day());
}
