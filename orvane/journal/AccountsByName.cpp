#include "AccountsByName.h"

#include <algorithm>

namespace {

bool BeginsAsANumber(const QString& text)
{
    const QChar first = text.front();
    return first.isDigit() || first == u'.' || first == u'-' || first == u'+';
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

QList<AccountChoice> AccountsNamed(const QList<AccountChoice>& accounts, const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || BeginsAsANumber(name))
        return {};
    QList<AccountChoice> named;
    for (const AccountChoice& account : accounts)
        if (account.costCentreDescription.contains(name, Qt::CaseInsensitive)
            || account.objectDescription.contains(name, Qt::CaseInsensitive)
            || account.accountDescription.contains(name, Qt::CaseInsensitive))
            named.append(account);
    std::sort(named.begin(), named.end(), [](const AccountChoice& a, const AccountChoice& b) {
        return std::pair(a.costCentreNumber, a.objectNumber) < std::pair(b.costCentreNumber, b.objectNumber);
    });
    return named;
}
