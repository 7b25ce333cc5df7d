/*
 * Generates journal entries from a seed, predicts how each one must look once stored, and reads
 * the stored ones back in the same text form so that the two can be compared as string lists. A
 * saver's printed lines decide which entries addOutcome expects to find stored and which count as
 * refused. The entry description ties everything together: it is the key of the predicted entries,
 * the stored ones and the header counts.
 */
#include "JournalMix.h"

#include "Invariants.h"

#include "base/Money.h"

#include <QLocale>
#include <QRandomGenerator>

QList<MixedEntry> journalMix(quint32 seed, int count, const QString& tag, const QStringList& accounts)
{
    // The same seed gives the same mix only while the draws keep their number, order and bounds;
    // an extra draw anywhere changes everything after it.
    QRandomGenerator random(seed);
    QList<MixedEntry> entries;
    for (int entry = 1; entry <= count; ++entry) {
        const int lineCount = 1 + random.bounded(100);
        MixedEntry mixed;
        mixed.description = QStringLiteral("%1 entry %2").arg(tag).arg(entry);
        QList<qint64> cents;
        qint64 sum = 0;
        // Draws all lines but the last, each 1 to 9999999 cents with a random sign; the last is
        // left to balance the entry.
        for (int line = 1; line < lineCount; ++line) {
            qint64 amount = 1 + random.bounded(9999999);
            if (random.bounded(2))
                amount = -amount;
            cents << amount;
            sum += amount;
        }
        if (lineCount == 1) {
            cents << 1 + random.bounded(9999999);
            mixed.balances = false;
        } else {
            // Drawn lines of 500 and -500 sum to 0, so the first becomes 501 and the closing line
            // -1.
            if (sum == 0) {   // the balancing line may not be zero
                cents[0] += 1;
                sum += 1;
            }
            cents << -sum;
        }
        // Money is built from hundredths of a cent: 1250 cents go in as 125000 units. `accounts`
        // must not be empty.
        for (int line = 1; line <= lineCount; ++line)
            mixed.lines << QStringLiteral("%1|%2 line %3|%4")
                               .arg(accounts[random.bounded(int(accounts.size()))], mixed.description)
                               .arg(line)
                               .arg(Money::fromUnits(cents[line - 1] * 100).toNormalForm(QLocale::c()));
        entries << mixed;
    }
    return entries;
}

namespace {

QString normalAmount(const QString& text)
{
    const std::optional<Money> money = Money::parse(text, QLocale::c());
    return money ? money->toNormalForm(QLocale::c()) : QStringLiteral("unreadable ") + text;
}

// Backslashes are doubled first; otherwise the one put before a quote would be doubled too. % and
// _ stay as they are and work as wildcards.
QString likeLiteral(const QString& pattern)
{
    QString escaped = pattern;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

// An "entry" line sets the number under which the following messages are filed: "entry 3" and then
// two messages give two texts under 3. An entry without messages gets no key.
QMap<int, QStringList> messagesPerEntry(const QStringList& saverLines)
{
    QMap<int, QStringList> heard;
    int entry = 0;
    for (const QString& line : saverLines) {
        if (line.startsWith(QLatin1String("entry\t")))
            entry = line.mid(6).toInt();
        else if (line.startsWith(QLatin1String("message\t")))
            heard[entry] << line.mid(8);
    }
    return heard;
}

QStringList storedForm(const MixedEntry& typed, int company, qint64 user)
{
    QStringList lines{QStringLiteral("company %1 user %2").arg(company).arg(user)};
    for (int n = 0; n < typed.lines.size(); ++n) {
        const QStringList cells = typed.lines[n].split(QLatin1Char('|'));
        lines << QStringLiteral("%1|%2|%3|%4").arg(n + 1).arg(cells[0], cells[1], normalAmount(cells[2]));
    }
    return lines;
}

QMap<QString, QStringList> storedEntries(db::Connection& c, const QString& descriptions)
{
    QMap<QString, QStringList> stored;
    for (const QStringList& row :
         storedRows(c, "SELECT t.`transaction description`, t.`company id`, t.`created by`, d.`line nr`, "
                       "CONCAT(cc.`cost centre number`, '.', o.`object number`), d.`line description`, d.amount "
                       "FROM transactions t JOIN `transaction details` d ON d.`transaction id` = t.id "
                       "AND d.deleted = 'No' JOIN accounts a ON a.id = d.`account id` "
                       "JOIN `cost centres` cc ON cc.id = a.`cost centre id` JOIN objects o ON o.id = a.`object id` "
                       "WHERE t.`transaction description` LIKE " + likeLiteral(descriptions)
                           + " ORDER BY t.id, d.`line nr`")) {
        // Two headers with the same description end up in one list under the first one's company
        // and user; headerCounts tells them apart.
        QStringList& lines = stored[row[0]];
        if (lines.isEmpty())
            lines << QStringLiteral("company %1 user %2").arg(row[1], row[2]);
        lines << QStringLiteral("%1|%2|%3|%4").arg(row[3], row[4], row[5], normalAmount(row[6]));
    }
    return stored;
}

// Reads the headers without joining their lines, so it also counts a header that has no live
// lines, which storedEntries leaves out.
QMap<QString, int> headerCounts(db::Connection& c, const QString& descriptions)
{
    QMap<QString, int> headers;
    for (const QStringList& row : storedRows(c, "SELECT `transaction description`, COUNT(*) FROM transactions "
                                                "WHERE `transaction description` LIKE " + likeLiteral(descriptions)
                                                    + " GROUP BY `transaction description`"))
        headers[row[0]] = row[1].toInt();
    return headers;
}

void addOutcome(LoadOutcome& outcome, const QList<MixedEntry>& entries, const QStringList& saverLines, int company,
                qint64 user)
{
    const QMap<int, QStringList> heard = messagesPerEntry(saverLines);
    if (!heard.value(0).isEmpty())
        outcome.unexpected << QStringLiteral("before the first entry: ") + heard.value(0).join(QStringLiteral(" / "));
    for (int i = 1; i <= entries.size(); ++i) {
        const MixedEntry& typed = entries[i - 1];
        const QStringList messages = heard.value(i);
        // The one refusal each kind of entry may get: a failed save if it balances, the total
        // check if it does not.
        const QString refusal = typed.balances ? QStringLiteral("Journal entry could not be saved.  Please try again.")
                                               : QStringLiteral("Journal total not 0.");
        if (messages.isEmpty() && typed.balances) {
            outcome.saved[typed.description] = storedForm(typed, company, user);
            outcome.savedLines += typed.lines.size();
        } else if (messages == QStringList{refusal}) {
            outcome.refused << typed.description;
            outcome.refusedSaves += typed.balances ? 1 : 0;
        } else {
            // Also takes an unbalanced entry that drew no message, and one that drew its refusal
            // twice.
            outcome.unexpected << typed.description + QStringLiteral(": ") + messages.join(QStringLiteral(" / "));
        }
    }
}
