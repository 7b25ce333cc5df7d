/*
 * Adds up amount texts and builds the caption that shows the sum; the caption function calls the
 * summing one and puts an error text in place of a missing total.
 */
#include "JournalTotal.h"

std::optional<Money> JournalTotal(const QStringList& amounts, const QLocale& locale)
{
    Money total;
    for (const QString& text : amounts) {
        // A blank is skipped before parsing, so it does not make the whole total fail.
        if (text.isEmpty())
            continue;
        const std::optional<Money> amount = Money::parse(text, locale);
        if (!amount)
            return std::nullopt;
        qint64 sum = 0;
        // Texts far beyond any ledger amount must not wrap the sum round.
        if (__builtin_add_overflow(total.units(), amount->units(), &sum))
            return std::nullopt;
        total = Money::fromUnits(sum);
    }
    return total;
}

QString JournalTotalCaption(const QStringList& amounts, const QLocale& locale)
{
    const std::optional<Money> total = JournalTotal(amounts, locale);
    return QStringLiteral("Journal Total: ")
        + (total ? total->toText(locale) : QStringLiteral("[Amounts not correct]"));
}
