#pragma once

#include <QDate>
#include <QString>

#include <stdexcept>

// A text that does not give a valid date.
class DateConversionError : public std::runtime_error {
public:
    explicit DateConversionError(const QString& dateText);
};

// The date in a screen-form text dd/mm/yyyy. The characters between the parts are not looked
// at. Throws DateConversionError when the parts do not make a date of the years 1 to 9999.
QDate MyStringToDate(const QString& DateText);

// True when `DateText` is a valid date written exactly as dd/mm/yyyy.
bool TestMyDate(const QString& DateText);

// dd/mm/yyyy, the year without leading zeros.
QString DateToMyString(const QDate& DateToConvert);

// yyyy-mm-dd, the year without leading zeros: the form written into SQL text.
QString DateToMySQLDate(const QDate& DateToConvert);
