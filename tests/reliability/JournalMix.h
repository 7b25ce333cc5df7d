#pragma once

#include <QString>
#include <QMap>
#include <QStringList>

// A reproducible mix of journal entries for one saver of the load case: the saver process
// types them and the suite works out from the same seed what must be stored. Each entry is
// the value list of RegisterDriver's "journal" action: the description, then one
// "account number|line description|amount" per line.
struct MixedEntry {
    QString description;   // unique per tag and entry
    QStringList lines;
    bool balances = true;  // a one-line entry cannot balance: the editor refuses it
    QStringList values() const { return QStringList{description} + lines; }
};

// `count` entries of 1 to 100 lines on `accounts` (account numbers as typed), with amounts of
// up to 99,999.99 either way; every entry of two lines or more balances to zero.
QList<MixedEntry> journalMix(quint32 seed, int count, const QString& tag, const QStringList& accounts);

namespace db {
class Connection;
}

// The messages a saver's user saw, per entry it began (0: before the first), from its lines.
QMap<int, QStringList> messagesPerEntry(const QStringList& saverLines);

// An entry as the load case compares it with what is stored: "company C user U", then one
// "line nr|account number|line description|amount" per line, the amount in its normal form.
QStringList storedForm(const MixedEntry& typed, int company, qint64 user);

// The stored entries whose description is LIKE `descriptions`, each in storedForm's form (live
// lines only), and how many headers each description has.
QMap<QString, QStringList> storedEntries(db::Connection& c, const QString& descriptions);
QMap<QString, int> headerCounts(db::Connection& c, const QString& descriptions);

// What became of a load's entries, by what their users were told.
struct LoadOutcome {
    QMap<QString, QStringList> saved;   // told nothing: stored, in storedForm's form
    QStringList refused;                // told why not (a check, or "could not be saved")
    int refusedSaves = 0;               // of those, refused by the save itself
    qint64 savedLines = 0;
    QStringList unexpected;             // "description: messages" for any other answer
};

// Adds one saver's entries to `outcome`, from the lines it printed; it saved into `company` as
// `user`.
void addOutcome(LoadOutcome& outcome, const QList<MixedEntry>& entries, const QStringList& saverLines, int company,
                qint64 user);
