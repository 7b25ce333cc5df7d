#pragma once

#include "MainWindowFixture.h"

#include <QStringList>

#include <memory>

class TfrmAccess;

// A main window logged in as "annie", who administers Alpha Ltd: a year from the first of
// January, a cost centre with two accounts and an entry between them, the company chosen in the
// filter bar. Every dialog of the program can be made on it.
class EveryDialog : public MainWindowFixture {
public:
    EveryDialog();
    ~EveryDialog();

    // The dialogs that take input, and those that only show what is stored.
    static QStringList inputDialogs();
    static QStringList viewingDialogs();

    // The dialog called `name`, made as its command makes it. The access dialogs are made from
    // the access register, as they are opened from there; the journal lines are those of the
    // entry's debit account in its month, and the entry shown read-only is that entry.
    std::unique_ptr<QDialog> make(const QString& name);

private:
    int m_alpha = 0;
    int m_entry = 0;
    QDate m_entryDate;
    std::unique_ptr<TfrmAccess> m_access;
};
