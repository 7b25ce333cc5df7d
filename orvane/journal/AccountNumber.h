#pragma once

#include <QString>

#include <optional>

// An account as the user types it: cost centre number, a full stop, object number.
struct AccountNumberParts {
    qint32 CC = 0;
    qint32 Obj = 0;
};

// The two numbers of `text`: the part before the first full stop and everything after it, each
// a whole number (decimal digits with an optional sign). Nothing when there is no full stop or
// a part is not a whole number ("100.", ".4000", "100.40.00", "A.1").
std::optional<AccountNumberParts> SplitAccountNumber(const QString& text);
