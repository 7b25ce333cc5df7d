#pragma once

#include "platform/data/Query.h"

#include <QDialog>

class ClickLabel;
class DataSource;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// The cost centres of the company chosen in the filter bar, listed through the main window's
// cost centre query, with the dialog that creates or changes one.
class TfrmCostCentres : public QDialog {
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
    ClickLabel* lblHelp = nullptr;
    QGroupBox* gbBibleVerse = nullptr;
    ClickLabel* lblBibleVerseLink = nullptr;
    QLabel* lblVerse = nullptr;

    void Load(bool OnCreateForm);
    void btnNewCostCentreClick();
    void btnEditCostCentreClick();

    // Every way of closing the window ends here: the grid's layout is saved.
    void done(int result) override;
};

extern TfrmCostCentres* frmCostCentres;
