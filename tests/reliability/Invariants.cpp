/*
 * Looks for broken rules by running each query of invariants.sql through storedRows; a query
 * returns the rows that offend, so no rows means its rule holds.
 */
#include "Invariants.h"

#include <QFile>

QList<QStringList> storedRows(db::Connection& c, const QString& sql)
{
    const db::ResultSet result = c.execute(sql, {});
    QList<QStringList> rows;
    for (const auto& row : result.rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
        rows << cells;
    }
    return rows;
}

QStringList invariantViolations(db::Connection& c)
{
    QFile file(QStringLiteral(RELIABILITY_DIR "/invariants.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("invariants.sql cannot be read")};
    QStringList found;
    // Only a semicolon at the end of a line ends a statement, so one inside a line does not split
    // it.
    const QStringList statements = QString::fromUtf8(file.readAll()).split(QStringLiteral(";\n"));
    for (const QString& statement : statements) {
        const int select = statement.indexOf(QLatin1String("SELECT"));
        if (select < 0)
            continue;
        const QString head = statement.left(select).trimmed();
        // The rule's name is what follows the last "-- " before the first SELECT.
        const QString rule = head.mid(head.lastIndexOf(QLatin1String("-- ")) + 3);
        for (const QStringList& row : storedRows(c, statement.mid(select)))
            found << rule + QStringLiteral(": ") + row.join(QLatin1Char('|'));
    }
    return found;
}
