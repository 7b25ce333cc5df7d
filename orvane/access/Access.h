#pragma once

#include "platform/data/Query.h"

#include <QDialog>

class ClickLabel;
class DataSource;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// The access register of the company chosen in the filter bar: every user with an access row
// for it, with buttons to add a user and to change a user's rights. The list lives in the main
// window's access query; the register's own query does the dialogs' checks and writes.
class TfrmAccess : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccess(QWidget* parent = nullptr);

    QPushButton* btnAddUser = nullptr;
    QPushButton* btnChangeUserAccess = nullptr;
    QTableView* dbgAccess = nullptr;
    DataSource* dsAccess = nullptr;
    ClickLabel* lblHelp = nullptr;
    QGroupBox* gbBibleVerse = nullptr;
    ClickLabel* lblBibleVerseLink = nullptr;
    QLabel* lblVerse = nullptr;
    db::Query qrAccess;

    // The id of the company chosen in the filter bar.
    static int SelectedCompanyId();

    // Reloads the list; unless the register is just being made, the row selected before stays
    // selected.
    void Load(bool OnCreateForm);
    void btnAddUserClick();
    void btnChangeUserAccessClick();

    // Every way of closing the register ends here, so the grid's widths are always saved.
    void done(int result) override;

private:
    void FormClose();
};
