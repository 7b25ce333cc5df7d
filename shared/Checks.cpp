/*
 * Judges text typed for names, whole numbers and amounts, and words the refusals. Tests and
 * messages are separate calls: ToetsText answers only yes or no, and ToetsTextMessage searches the
 * text again to name the invalid words. ToetsGeld formats what ToetsGeldAmount accepts, so the two
 * cannot disagree about an amount. No state is kept between calls.
 */
#include "Checks.h"

#include <limits>

QString InvalidWords(const QString& Teks)
{
    const QString text = Teks.toLower();
    QString result;
    // Walking the list, not the text, fixes the order: "a<b|c" gives "|, <".
    for (const QString& entry : invalids) {
        const QString word = entry.toLower();
        if (!text.contains(word) || result.toLower().contains(word))
            continue;
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += entry;
    }
    return result;
}

namespace {

// An empty text passes, so ToetsText relies on its length test to turn one away. A sign or a digit
// of another script fails.
bool onlyDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

bool ToetsText(const QString& Text, int RequiredLength, bool TestOnlynumbers, bool TestInvalids,
               bool TestDeadSpace)
{
    if (Text.length() < RequiredLength)
        return false;
    bool valid = true;
    if (TestOnlynumbers && !onlyDigits(Text))
        valid = false;
    if (TestInvalids && !InvalidWords(Text).isEmpty())
        valid = false;
    // A blank counts anywhere in the text, and "0" by itself already counts as a leading zero.
    if (TestDeadSpace && (Text.contains(u' ') || Text.startsWith(u'0')))
        valid = false;
    return valid;
}

QString InvalidValueMessage(const QString& label)
{
    return QStringLiteral("The value you supplied for ") + label + QStringLiteral(" is not valid.");
}

QString ToetsTextMessage(const QString& label, const QString& text, int RequiredLength,
                         bool TestOnlynumbers, bool TestInvalids)
{
    // These two lines appear whichever test failed; the later ones depend on the enabled tests and
    // on the text.
    QStringList lines{
        InvalidValueMessage(label),
        QStringLiteral(" -  The value must contain at least ") + QString::number(RequiredLength)
            + QStringLiteral(" characters and not any leading zeros or spaces."),
    };
    if (TestOnlynumbers)
        lines << QStringLiteral(" -  The value must contain only numbers.");
    if (TestInvalids) {
        const QString found = InvalidWords(text);
        if (!found.isEmpty())
            lines << QStringLiteral(" -  The value contains the following invalid words/characters: ")
                         + found;
    }
    return lines.join(u'\r');
}

bool ToetsGetal(const QString& Getal, bool AllowNul, bool AllowNegative)
{
    const std::optional<qint32> number = TextToInt32(Getal);
    if (!number)
        return false;
    if (*number == 0 && !AllowNul)
        return false;
    if (*number < 0 && !AllowNegative)
        return false;
    return true;
}

namespace {

// True when a digit after the second decimal of the typed amount is not 0. Parsing keeps only
// four decimals and rounds the fifth, so the refusal of a third decimal must look at the text
// itself: "10.00001" is not 10.
bool HasDigitsBeyondCents(const QString& Geld, const QLocale& locale)
{
    // With a point as separator, "10.500" passes and "10.005" does not: the scan starts at the
    // third character after the separator, and anything but 0 there counts.
    const QString separator = locale.decimalPoint();
    const qsizetype at = Geld.indexOf(separator);
    if (at < 0)
        return false;
    const QStringView decimals = QStringView(Geld).mid(at + separator.size());
    for (qsizetype i = 2; i < decimals.size(); ++i)
        if (decimals[i] != u'0')
            return true;
    return false;
}

} // namespace

std::optional<Money> ToetsGeldAmount(const QString& Geld, bool AllowNul, bool AllowNegative, Money Max,
                                     const QLocale& locale)
{
    if (Geld.isEmpty() && AllowNul)
        return Money();
    const std::optional<Money> amount = Money::parse(Geld, locale);
    if (!amount)
        return std::nullopt;
    // Both limits are inclusive: with a Max of 100, 100 and -100 are within range and 100.01 is
    // not. A negative amount must also be allowed by AllowNegative.
    const bool refused = (amount->isZero() && !AllowNul)
        || *amount < -Max || *amount > Max
        || (*amount < Money() && !AllowNegative)
        || HasDigitsBeyondCents(Geld, locale);
    if (refused)
        return std::nullopt;
    return amount;
}

QString ToetsGeld(const QString& Geld, bool AllowNul, bool AllowNegative, Money Max,
                  const QLocale& locale)
{
    const std::optional<Money> amount = ToetsGeldAmount(Geld, AllowNul, AllowNegative, Max, locale);
    return amount ? amount->toNormalForm(locale) : QString();
}
