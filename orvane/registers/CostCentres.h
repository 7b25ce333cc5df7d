#pragma once

#include "orvane/main/ListWindow.h"
#include "platform/data/Query.h"

class DataSource;
class QLabel;
class QPushButton;
class QTableView;

// The cost centres of the company chosen in the filter bar, listed through the main window's
// cost centre query, with the dialog that creates or changes one.
class TfrmCostCentres : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmCostCentres(QWidget* parent = nullptr);
    ~TfrmCostCentres() override;

    // The work query of the cost centre dialog: the uniqueness checks and the row it writes.
    db::Query qrCostCentres;

    QPushButton* btnNewCostCentre = nullptr;
    QPushButton* btnEditCostCentre = nullptr;
    DataSource* dsCostCentres = nullptr;
    QTableView* dbgCostCentres = nullptr;
    QLabel* lblNoCostCentresExistForCompany = nullptr;

    void Load(bool OnCreateForm);
    void btnNewCostCentreClick();
    void btnEditCostCentreClick();
};

extern TfrmCostCentres* frmCostCentres;
