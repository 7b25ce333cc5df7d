#pragma once

#include <QList>
#include <QString>

// One of the company's accounts as the journal entry editor offers it by name.
struct AccountChoice {
    qint32 costCentreNumber = 0;
    qint32 objectNumber = 0;
    QString costCentreDescription;
    QString objectDescription;
    QString accountDescription;
};

// The account number as the user types it: cost centre number, a full stop, object number.
QString AccountNumberText(const AccountChoice& account);

// The account's entry in the list: its number, then its cost centre, object and account
// descriptions, so accounts of the same name under different cost centres can be told apart.
QString AccountChoiceCaption(const AccountChoice& account);

// The accounts whose cost centre, object or account description holds the typed text, ignoring
// case, in account number order. A text that begins as a number does (a digit, a full stop or a
// sign) is an account number being typed and looks for nothing, as does a blank text.
QList<AccountChoice> AccountsNamed(const QList<AccountChoice>& accounts, const QString& typed);
