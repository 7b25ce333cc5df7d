#pragma once

#include "platform/data/Query.h"

#include <QDialog>

class LabeledEdit;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class StringGrid;

// Column indexes of the journal entry grid, set when the editor is made.
struct rJE {
    int LineNr = 0;
    int CostCentreDescription = 0;
    int AccountDescription = 0;
    int AccountNumber = 0;
    int LineDescription = 0;
    int Amount = 0;
};
extern rJE JE;

// Composes a new journal entry for the company chosen in the main window's filter bar: a date,
// a description and up to 100 lines. It never loads a stored entry; OK checks the entry and
// stores it under the company's next number, and the window closes only after that succeeds.
class TfrmJournalEntry : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJournalEntry(QWidget* parent = nullptr);
    ~TfrmJournalEntry() override;

    QGroupBox* gbJournalEntryDetails = nullptr;
    QLabel* lblTransactionNumber = nullptr;
    QLabel* lblJE = nullptr;
    QLabel* lblJournalEntryDate = nullptr;
    QDateEdit* dtpJournalEntryDate = nullptr;
    LabeledEdit* edtJournalEntryDescription = nullptr;
    QGroupBox* gbJournalEntryLines = nullptr;
    StringGrid* sg = nullptr;
    QLabel* lblJournalTotal = nullptr;
    QPushButton* btnOK = nullptr;

    // Work query of the save: the last number and the new header row.
    db::Query qrTransactions;

    void FormCreate();
    // Runs after every change of the text of the cell being edited (a keystroke, a paste, a cut);
    // the cell already holds `Value`.
    void sgSetEditText(int ACol, int ARow, const QString& Value);
    void UpdateAccountDescriptions(int ACol, int ARow, const QString& Value);
    void UpdateAmount(int ACol, int ARow, const QString& Value);
    void btnOKClick();
};
