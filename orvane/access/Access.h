#pragma once

#include "orvane/main/ListWindow.h"
#include "platform/data/Query.h"

class DataSource;
class QPushButton;
class QTableView;

// The access register of the company chosen in the filter bar: every user with an access row
// for it, with buttons to add a user and to change a user's rights. The list lives in the main
// window's access query; the register's own query does the dialogs' checks and writes.
class TfrmAccess : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmAccess(QWidget* parent = nullptr);

    QPushButton* btnAddUser = nullptr;
    QPushButton* btnChangeUserAccess = nullptr;
    QTableView* dbgAccess = nullptr;
    DataSource* dsAccess = nullptr;
    db::Query qrAccess;

    // The id of the company chosen in the filter bar.
    static int SelectedCompanyId();

    // Reloads the list; unless the register is just being made, the row selected before stays
    // selected.
    void Load(bool OnCreateForm);
    void btnAddUserClick();
    void btnChangeUserAccessClick();
};
