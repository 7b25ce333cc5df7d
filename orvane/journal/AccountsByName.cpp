/*
 * Finds accounts by typed letters and words the entries that offer them. AccountsNamed tries the
 * three descriptions of an account with FitIn, keeps the best place by RankOf, and sorts the
 * accounts found by that same rank, so picking within an account and ordering between accounts
 * cannot disagree. The caption functions build on one another, from the bare number to the full
 * entry.
 */
#include "AccountsByName.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

bool BeginsAsANumber(const QString& text)
{
    // front() needs a text that is not empty; AccountsNamed tests for that first.
    const QChar first = text.front();
    return first.isDigit() || first == u'.' || first == u'-' || first == u'+';
}

// How `name` lies in `description`, at its best place; nothing when it is not there.
std::optional<NamedAccount::Fit> FitIn(const QString& description, const QString& name)
{
    std::optional<NamedAccount::Fit> best;
    // Searching again from at + 1 finds overlapping places too. "rent" in "Current rent" is first
    // met at 3, inside a word, then at 8 after a space, which raises the result to StartsAWord.
    for (qsizetype at = description.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = description.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        if (at == 0)
            return NamedAccount::Fit::Starts;
        if (!description.at(at - 1).isLetterOrNumber())
            best = NamedAccount::Fit::StartsAWord;
        else if (!best)
            best = NamedAccount::Fit::InsideAWord;
    }
    return best;
}

// Tuples compare from left to right and false sorts before true. Starts and StartsAWord share the
// first place, so the field decides before they are told apart: (false, Account, StartsAWord)
// comes before (false, CostCentre, Starts). The order of the enumerators is therefore part of the
// ranking.
auto RankOf(const NamedAccount& named)
{
    const bool insideAWord = named.fit == NamedAccount::Fit::InsideAWord;
    return std::tuple(insideAWord, int(named.field), int(named.fit), named.account.costCentreNumber,
                      named.account.objectNumber);
}

QString FieldCaption(NamedAccount::Field field)
{
    switch (field) {
    case NamedAccount::Field::Account:
        return QStringLiteral("account");
    case NamedAccount::Field::Object:
        return QStringLiteral("object");
    case NamedAccount::Field::CostCentre:
        break;
    }
    return QStringLiteral("cost centre");
}

} // namespace

QString AccountNumberText(const AccountChoice& account)
{
    return QString::number(account.costCentreNumber) + QLatin1Char('.') + QString::number(account.objectNumber);
}

QString AccountChoiceCaption(const AccountChoice& account)
{
    return AccountNumberText(account) + QStringLiteral(u" \u2014 ") + account.costCentreDescription
        + QStringLiteral(" / ") + account.objectDescription + QStringLiteral(" / ") + account.accountDescription;
}

QString NamedAccountCaption(const NamedAccount& named)
{
    // The caption is joined on outside the arg call, so a "%1" in a description is not filled in.
    return AccountChoiceCaption(named.account)
        + QStringLiteral("   (%1: %2)").arg(FieldCaption(named.field), named.matchedText);
}

QList<NamedAccount> AccountsNamed(const QList<AccountChoice>& accounts, const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || BeginsAsANumber(name))
        return {};
    QList<NamedAccount> named;
    for (const AccountChoice& account : accounts) {
        std::optional<NamedAccount> best;
        const std::pair<NamedAccount::Field, const QString*> fields[] = {
            {NamedAccount::Field::Account, &account.accountDescription},
            {NamedAccount::Field::Object, &account.objectDescription},
            {NamedAccount::Field::CostCentre, &account.costCentreDescription}};
        for (const auto& [field, description] : fields) {
            const std::optional<NamedAccount::Fit> fit = FitIn(*description, name);
            if (!fit)
                continue;
            const NamedAccount candidate{account, field, *fit, *description};
            if (!best || RankOf(candidate) < RankOf(*best))
                best = candidate;
        }
        if (best)
            named.append(*best);
    }
    std::sort(named.begin(), named.end(),
              [](const NamedAccount& a, const NamedAccount& b) { return RankOf(a) < RankOf(b); });
    return named;
}
