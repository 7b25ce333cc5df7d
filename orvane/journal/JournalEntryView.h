#pragma once

#include "ReversingEntry.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class StringGrid;

// A stored journal entry, read-only: its header, whether it is posted and whether it reverses or
// was reversed by another, its lines with their accounts' descriptions as the editor shows
// them (an edited entry's earlier versions too), its debit and credit totals, and its history.
// "Edit Entry" corrects it while unposted; "Post Entry" posts it (level "Post"); "Reverse Entry"
// starts a new entry that undoes it. "Close" (or Escape) closes it.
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
    QLabel* lblPosted = nullptr;
    QLabel* lblReversal = nullptr;
    StringGrid* sg = nullptr;
    QLabel* lblDebitTotal = nullptr;
    QLabel* lblCreditTotal = nullptr;
    QComboBox* cbVersion = nullptr;
    StringGrid* sgHistory = nullptr;
    QPushButton* btnEditEntry = nullptr;
    QPushButton* btnPostEntry = nullptr;
    QPushButton* btnReverseEntry = nullptr;
    QPushButton* btnClose = nullptr;

    // Shows the lines of the version chosen: the current ones, or those an edit replaced.
    void cbVersionChange();
    void btnEditEntryClick();
    void btnPostEntryClick();
    void btnReverseEntryClick();
    // Whether anything was stored from this window (a posting, a reversal): whoever opened it
    // shows the books anew.
    bool booksChanged() const { return m_booksChanged; }

private:
    void Load(qint64 headerId);
    void LoadHistory();
    // The lines of `revision`, or the live ones for 0.
    void LoadLines(int revision);

    qint64 m_headerId = 0;
    int m_companyId = 0;
    QDate m_date;
    bool m_posted = false;
    bool m_reversible = true;
    int m_revision = 1;
    bool m_booksChanged = false;
    qint64 m_number = 0;
    QList<StoredJournalLine> m_lines;
};
