#pragma once

#include "orvane/main/ListWindow.h"
#include "platform/data/Query.h"

class DataSource;
class QLabel;
class QPushButton;
class QTableView;

// The company register: the companies the logged-in user may enter, listed through the main
// window's company query, with the dialog that creates or renames one.
class TfrmCompanies : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmCompanies(QWidget* parent = nullptr);
    ~TfrmCompanies() override;

    // The work query of the company dialog: the name check and the company row it writes.
    db::Query qrCompanies;

    QPushButton* btnNewCompany = nullptr;
    QPushButton* btnEditCompany = nullptr;
    DataSource* dsCompanies = nullptr;
    QTableView* dbgCompanies = nullptr;
    QLabel* lblNowCompaniesExist = nullptr;

    void Load(bool OnCreateForm);
    void btnNewCompanyClick();
    void btnEditCompanyClick();
};

extern TfrmCompanies* frmCompanies;
