#include "JournalMix.h"

#include "base/Money.h"

#include <QLocale>
#include <QRandomGenerator>

QList<MixedEntry> journalMix(quint32 seed, int count, const QString& tag, const QStringList& accounts)
{
    QRandomGenerator random(seed);
    QList<MixedEntry> entries;
    for (int entry = 1; entry <= count; ++entry) {
        const int lineCount = 1 + random.bounded(100);
        MixedEntry mixed;
        mixed.description = QStringLiteral("%1 entry %2").arg(tag).arg(entry);
        QList<qint64> cents;
        qint64 sum = 0;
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
            if (sum == 0) {   // the balancing line may not be zero
                cents[0] += 1;
                sum += 1;
            }
            cents << -sum;
        }
        for (int line = 1; line <= lineCount; ++line)
            mixed.lines << QStringLiteral("%1|%2 line %3|%4")
                               .arg(accounts[random.bounded(int(accounts.size()))], mixed.description)
                               .arg(line)
                               .arg(Money::fromUnits(cents[line - 1] * 100).toNormalForm(QLocale::c()));
        entries << mixed;
    }
    return entries;
}
