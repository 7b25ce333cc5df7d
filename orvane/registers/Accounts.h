#pragma once

#include "platform/data/Query.h"

#include <QDialog>

class ClickLabel;
class DataSource;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// The accounts of the object chosen in the trial balance, in the company chosen in the filter
// bar, listed through the main window's account query, with the dialog that opens a new
// account or changes one. The object stays the same while the window is open.
class TfrmAccounts : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccounts(QWidget* parent = nullptr);
    ~TfrmAccounts() override;

    // The work query of the account dialog: the uniqueness check and the row it writes.
    db::Query qrAccounts;

    QPushButton* btnNewAccount = nullptr;
    QPushButton* btnEditAccount = nullptr;
    DataSource* dsAccounts = nullptr;
    QTableView* dbgAccounts = nullptr;
    QLabel* lblNoAccountExistForThisObject = nullptr;
    ClickLabel* lblHelp = nullptr;
    QGroupBox* gbBibleVerse = nullptr;
    ClickLabel* lblBibleVerseLink = nullptr;
    QLabel* lblVerse = nullptr;

    void Load(bool OnCreateForm);
    void btnNewAccountClick();
    void btnEditAccountClick();
};

extern TfrmAccounts* frmAccounts;

// The object number in the trial balance row the accounts are opened from; 0 when the cell
// holds no number.
int SelectedObjectNumber();

// Puts the `objects` row of the selected trial balance row in the main window's object query
// and gives its id (0 when there is none).
int OpenSelectedObject();
