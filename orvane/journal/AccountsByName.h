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

// An account found by typed letters, with the description that held them: what the user is
// shown as the reason it was offered.
struct NamedAccount {
    enum class Field { Account, Object, CostCentre };
    // How well the letters fit the description: its beginning, a word's beginning, inside a word.
    enum class Fit { Starts, StartsAWord, InsideAWord };
    AccountChoice account;
    Field field = Field::Account;
    Fit fit = Fit::InsideAWord;
    QString matchedText;
};

// The account number as the user types it: cost centre number, a full stop, object number.
QString AccountNumberText(const AccountChoice& account);

// The account's entry in the list: its number, then its cost centre, object and account
// descriptions, so accounts of the same name under different cost centres can be told apart.
QString AccountChoiceCaption(const AccountChoice& account);

// The entry of an account found by name: its caption and, after it, the description that held
// the typed letters.
QString NamedAccountCaption(const NamedAccount& named);

// The accounts whose cost centre, object or account description holds the typed text, ignoring
// case. Best first: the letters at the beginning of a word before letters inside one; among
// those, found in the account's own description before its object's before its cost centre's;
// then a description that begins with them; then account number order. A text that begins as a
// number does (a digit, a full stop or a sign) is an account number being typed and looks for
// nothing, as does a blank text.
QList<NamedAccount> AccountsNamed(const QList<AccountChoice>& accounts, const QString& typed);
