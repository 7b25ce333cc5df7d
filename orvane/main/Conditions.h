#pragma once

#include <QList>
#include <QStringList>

// Pure pieces of the statements the filter bar and the access questions build.

// The lines that restrict `column` to any of `ids` (the "All" entry of a list): the first line
// opens two brackets, every further one adds an alternative, and a last line closes them:
//   " and ((col = 1)", " or (col = 2)", ")". Each line but the last begins with `indent`.
// Empty for no ids.
QStringList AnyOfConditionLines(const QString& column, const QList<int>& ids,
                                const QString& indent = QStringLiteral(" "));

// The number of an access level text, letter case ignored: "no access" 0, "view" 1,
// "create" 2, "post" 3; -1 for any other text.
int AccessLevelNumber(const QString& level);

// The message shown for a stored access level that is none of the four.
QString UnknownAccessLevelMessage(const QString& level);
