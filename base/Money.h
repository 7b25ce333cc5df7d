#pragma once

#include <QLocale>
#include <QMetaType>
#include <QString>

#include <compare>
#include <limits>
#include <optional>
#include <stdexcept>

// An amount beyond what Money can hold, -922337203685477.5808 to 922337203685477.5807: a sum
// that would wrap round, or such a number read in. It is never taken for a smaller one.
class MoneyOutOfRange : public std::overflow_error {
public:
    MoneyOutOfRange();
};

// An amount of money: a signed 64-bit count of ten-thousandths. Exact for every amount the
// ledger holds; no binary floating point anywhere on the way in or out.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { Money m; m.m_units = units; return m; }
    // The range: -922337203685477.5808 to 922337203685477.5807.
    static constexpr Money lowest() { return fromUnits(std::numeric_limits<qint64>::min()); }
    static constexpr Money highest() { return fromUnits(std::numeric_limits<qint64>::max()); }
    static constexpr Money fromWhole(qint64 whole)
    {
        qint64 units = 0;
        if (__builtin_mul_overflow(whole, Scale, &units))
            throw MoneyOutOfRange();
        return fromUnits(units);
    }

    // The database's decimal text ("-1234.5", "12.3400"), always with '.' and no grouping.
    // More than four decimals round half away from zero. Nothing else is accepted, nor an
    // amount outside the range.
    static std::optional<Money> fromDecimalText(QStringView text);
    // Typed text in the locale's number format: optional sign, digits, the locale's decimal
    // separator. No grouping separators. More than four decimals round half away from zero.
    static std::optional<Money> parse(const QString& text, const QLocale& locale = QLocale());

    constexpr qint64 units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }
    // Number of decimals needed to write the amount exactly (0 to 4).
    int decimals() const;

    // "-1234.5000": the form bound into SQL; exact, four decimals, '.'.
    QString toDecimalText() const;
    // The "0.##" normal form of typed amounts: at most two decimals (rounded half away from
    // zero), trailing zeros dropped, the locale's separator, no grouping; zero is "0".
    QString toNormalForm(const QLocale& locale = QLocale()) const;
    // The general money text: as many decimals as needed (up to four), the locale's separator,
    // no grouping, minus sign in front; zero is "0".
    QString toText(const QLocale& locale = QLocale()) const;

    // Arithmetic that would leave the range throws MoneyOutOfRange instead of wrapping round.
    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)
