#pragma once

#include <QDialog>

class ClickLabel;
class DataSource;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// The financial years of the company chosen in the filter bar, listed through the main
// window's year query, with the editor of a year and its periods.
class TfrmFinancialYears : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFinancialYears(QWidget* parent = nullptr);
    ~TfrmFinancialYears() override;

    QPushButton* btnNewFinancialYear = nullptr;
    QPushButton* btnEditFinancialYear = nullptr;
    DataSource* dsFinancialYears = nullptr;
    QTableView* dbgFinancialYears = nullptr;
    QLabel* lblNoFinancialYearsExist = nullptr;
    ClickLabel* lblHelp = nullptr;
    QGroupBox* gbBibleVerse = nullptr;
    ClickLabel* lblBibleVerseLink = nullptr;
    QLabel* lblVerse = nullptr;

    void Load(bool OnCreateForm);
    void btnNewFinancialYearClick();
    void btnEditFinancialYearClick();

    // Every way of closing the window ends here: the grid's layout is saved.
    void done(int result) override;
};

// Set while the list window is open, so the editor knows whether there is a list to reload.
extern TfrmFinancialYears* frmFinancialYears;
