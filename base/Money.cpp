#include "Money.h"

#include <limits>

namespace {

constexpr qint64 UnitsMax = std::numeric_limits<qint64>::max();

// The sign and the digits of an amount, read without any rounding or floating point.
// `separator` is the decimal separator; `minusSigns` and `plusSigns` the accepted signs.
std::optional<Money> parseAmount(QStringView text, QStringView separator,
                                 const QList<QStringView>& minusSigns, QStringView plusSign)
{
    bool negative = false;
    for (QStringView minus : minusSigns) {
        if (!minus.isEmpty() && text.startsWith(minus)) {
            negative = true;
            text = text.mid(minus.size());
            break;
        }
    }
    if (!negative && text.startsWith(plusSign))
        text = text.mid(plusSign.size());

    // Accumulated as a count of ten-thousandths without its sign, which may reach one more on
    // the negative side than on the positive: the range of a signed 64-bit count.
    const quint64 limit = negative ? quint64(UnitsMax) + 1 : quint64(UnitsMax);
    quint64 units = 0;
    int digitCount = 0;
    bool afterSeparator = false;
    int decimals = 0;
    bool roundUp = false;
    while (!text.isEmpty()) {
        if (!afterSeparator && !separator.isEmpty() && text.startsWith(separator)) {
            afterSeparator = true;
            text = text.mid(separator.size());
            continue;
        }
        const QChar c = text.front();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c.unicode() - u'0';
        ++digitCount;
        if (!afterSeparator) {
            if (units > (limit - digit * Money::Scale) / 10)
                return std::nullopt;
            units = units * 10 + digit * Money::Scale;
        } else {
            ++decimals;
            if (decimals <= 4) {
                quint64 weight = Money::Scale;
                for (int i = 0; i < decimals; ++i)
                    weight /= 10;
                if (units > limit - digit * weight)
                    return std::nullopt;
                units += digit * weight;
            } else if (decimals == 5) {
                // Half away from zero: the fifth decimal alone decides.
                roundUp = digit >= 5;
            }
        }
        text = text.mid(1);
    }
    if (digitCount == 0)
        return std::nullopt;
    if (roundUp) {
        if (units == limit)
            return std::nullopt;
        ++units;
    }
    // Negated in unsigned arithmetic, which also gives the lowest count its sign.
    return Money::fromUnits(qint64(negative ? quint64(0) - units : units));
}

quint64 magnitude(qint64 units)
{
    return units < 0 ? quint64(0) - quint64(units) : quint64(units);
}

// Whole part, separator and `decimals` decimal digits of `fraction` (a count of 10^-decimals).
QString writeAmount(bool negative, quint64 whole, quint64 fraction, int decimals,
                    const QString& separator)
{
    QString text;
    if (negative)
        text += u'-';
    text += QString::number(whole);
    if (decimals > 0)
        text += separator + QStringLiteral("%1").arg(fraction, decimals, 10, QChar(u'0'));
    return text;
}

// Drops the trailing zero decimals of `fraction`, which has `decimals` digits.
void trimTrailingZeros(quint64& fraction, int& decimals)
{
    while (decimals > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
}

} // namespace

MoneyOutOfRange::MoneyOutOfRange()
    : std::overflow_error(
        QStringLiteral("The amount is outside the range of amounts the program can hold, %1 to %2.")
            .arg(Money::lowest().toDecimalText(), Money::highest().toDecimalText())
            .toStdString())
{
}

Money Money::operator-() const
{
    return Money() - *this;
}

Money Money::operator+(Money o) const
{
    qint64 units = 0;
    if (__builtin_add_overflow(m_units, o.m_units, &units))
        throw MoneyOutOfRange();
    return fromUnits(units);
}

Money Money::operator-(Money o) const
{
    qint64 units = 0;
    if (__builtin_sub_overflow(m_units, o.m_units, &units))
        throw MoneyOutOfRange();
    return fromUnits(units);
}

std::optional<Money> Money::fromDecimalText(QStringView text)
{
    return parseAmount(text, u".", {u"-"}, u"+");
}

std::optional<Money> Money::parse(const QString& text, const QLocale& locale)
{
    const QString separator = locale.decimalPoint();
    const QString localeMinus = locale.negativeSign();
    return parseAmount(text, separator, {u"-", localeMinus}, u"+");
}

int Money::decimals() const
{
    quint64 fraction = magnitude(m_units) % Scale;
    int decimals = 4;
    trimTrailingZeros(fraction, decimals);
    return decimals;
}

QString Money::toDecimalText() const
{
    const quint64 mag = magnitude(m_units);
    return writeAmount(m_units < 0, mag / Scale, mag % Scale, 4, QStringLiteral("."));
}

QString Money::toNormalForm(const QLocale& locale) const
{
    const quint64 cents = (magnitude(m_units) + 50) / 100;
    quint64 fraction = cents % 100;
    int decimals = 2;
    trimTrailingZeros(fraction, decimals);
    return writeAmount(m_units < 0 && cents != 0, cents / 100, fraction, decimals,
                       locale.decimalPoint());
}

QString Money::toText(const QLocale& locale) const
{
    const quint64 mag = magnitude(m_units);
    quint64 fraction = mag % Scale;
    int decimals = 4;
    trimTrailingZeros(fraction, decimals);
    return writeAmount(m_units < 0, mag / Scale, fraction, decimals, locale.decimalPoint());
}
