#pragma once

#include "orvane/main/ListWindow.h"

class DataSource;
class QLabel;
class QPushButton;
class QTableView;

// The financial years of the company chosen in the filter bar, listed through the main
// window's year query, with the editor of a year and its periods.
class TfrmFinancialYears : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmFinancialYears(QWidget* parent = nullptr);
    ~TfrmFinancialYears() override;

    QPushButton* btnNewFinancialYear = nullptr;
    QPushButton* btnEditFinancialYear = nullptr;
    DataSource* dsFinancialYears = nullptr;
    QTableView* dbgFinancialYears = nullptr;
    QLabel* lblNoFinancialYearsExist = nullptr;

    void Load(bool OnCreateForm);
    void btnNewFinancialYearClick();
    void btnEditFinancialYearClick();
};

// Set while the list window is open, so the editor knows whether there is a list to reload.
extern TfrmFinancialYears* frmFinancialYears;
