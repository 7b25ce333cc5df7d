#pragma once

#include <QString>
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
