/*
 * Builds small pieces of SQL text and translates access levels to numbers, without touching a
 * database or any shared state.
 */
#include "Conditions.h"

QStringList AnyOfConditionLines(const QString& column, const QList<int>& ids, const QString& indent)
{
    QStringList lines;
    for (int i = 0; i < ids.size(); ++i) {
        // The outer bracket keeps the "or" alternatives together, so that conditions joined before
        // them still apply to each.
        const QString prefix = indent + (i == 0 ? QStringLiteral("and ((") : QStringLiteral("or ("));
        lines << prefix + column + QStringLiteral(" = ") + QString::number(ids[i]) + QLatin1Char(')');
    }
    if (!lines.isEmpty())
        lines << QStringLiteral(")");
    return lines;
}

int AccessLevelNumber(const QString& level)
{
    static const QStringList levels{QStringLiteral("no access"), QStringLiteral("view"),
                                    QStringLiteral("create"), QStringLiteral("post")};
    // The position is the number, so the order of the list must not change.
    return int(levels.indexOf(level.toLower()));
}

QString UnknownAccessLevelMessage(const QString& level)
{
    return QStringLiteral("Function AccessToInt not called corrected.  You called \"") + level
           + QStringLiteral("\".");
}
