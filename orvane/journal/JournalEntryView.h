#pragma once

#include "ReversingEntry.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class StringGrid;

// A stored journal entry, read-only: its header, its lines with their accounts' descriptions as
// the editor shows them, and its debit and credit totals. "Reverse Entry" starts a new entry
// that undoes it; the entry itself is never changed. "Close" (or Escape) closes it.
class TfrmJournalEntryView : public QDialog {
    Q_OBJECT
public:
    TfrmJournalEntryView(qint64 headerId, QWidget* parent = nullptr);
    ~TfrmJournalEntryView() override;

    QGroupBox* gbJournalEntryDetails = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblJE = nullptr;
    QLabel* lblJournalEntryDate = nullptr;
    QLabel* lblJournalEntryDescription = nullptr;
    QLabel* lblCreatedBy = nullptr;
    StringGrid* sg = nullptr;
    QLabel* lblDebitTotal = nullptr;
    QLabel* lblCreditTotal = nullptr;
    QPushButton* btnReverseEntry = nullptr;
    QPushButton* btnClose = nullptr;

    void btnReverseEntryClick();

private:
    void Load(qint64 headerId);

    qint64 m_number = 0;
    QList<StoredJournalLine> m_lines;
};
