#pragma once

#include "AccountsByName.h"
#include "SaveJournalEntry.h"

#include "platform/data/Query.h"

#include <QDialog>

#include <optional>

class LabeledEdit;
class QCompleter;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;
struct TypedJournalLine;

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
    // The header id of the entry this one reverses, when it was started as a reversal; saved
    // with it, and its number told once saved.
    qint64 ReversesId = 0;
    // The unposted entry being corrected, and the revision it was read at; 0 for a new entry.
    qint64 EditHeaderId = 0;
    int EditRevision = 0;
    // Reads the stored entry into the editor for correcting it: caption "Edit Journal Entry",
    // its number, date, description and live lines.
    void LoadEdit(qint64 headerId);

    void FormCreate();
    // Runs after every change of the text of the cell being edited (a keystroke, a paste, a cut);
    // the cell already holds `Value`.
    void sgSetEditText(int ACol, int ARow, const QString& Value);
    void UpdateAccountDescriptions(int ACol, int ARow, const QString& Value);
    void UpdateAmount(int ACol, int ARow, const QString& Value);
    void btnOKClick();
    // Fills the entry as if the user had typed it: the date, the description and the lines from
    // the first row on, with their descriptions and the total shown.
    void Prefill(const QDate& date, const QString& description, const QList<TypedJournalLine>& lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A description or a line's cell holds text: closing would throw typing away.
    bool holdsTyping() const;
    // The id of the selected company's account (CC, Obj); the look-up's row stays current.
    std::optional<qint64> findAccount(qint32 CC, qint32 Obj);
    void showCellEditor();
    // Makes (col, row) the current cell, with the focus and the cell editor on it.
    void focusCell(int col, int row);
    // Moves between the typed cells for Enter and the arrow keys; true when the key was used.
    // `editor` is the open cell editor, if any.
    bool moveInGrid(int key, const QLineEdit* editor);
    // Asks the server about an earlier OK whose save may or may not have been stored; false when
    // OK has nothing more to do (it was stored and the editor closes, or it still cannot be told).
    bool settleEarlierSave();

    // Letters typed into an account number cell list the company's accounts of that name;
    // choosing one types its number into the cell.
    void findAccountsByName(QLineEdit* editor);
    void offerAccountsNamed(QCompleter* completer, const QString& typed);

    std::optional<StoredJournalEntry> m_unsettledSave;
    // The selected company's accounts, read with the look-up when the editor is made.
    QList<AccountChoice> m_accountChoices;
};
