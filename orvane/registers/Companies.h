#pragma once

#include "platform/data/Query.h"

#include <QDialog>

class ClickLabel;
class DataSource;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// The company register: the companies the logged-in user may enter, listed through the main
// window's company query, with the dialog that creates or renames one.
class TfrmCompanies : public QDialog {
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
    ClickLabel* lblHelp = nullptr;
    QGroupBox* gbBibleVerse = nullptr;
    ClickLabel* lblBibleVerseLink = nullptr;
    QLabel* lblVerse = nullptr;

    void Load(bool OnCreateForm);
    void btnNewCompanyClick();
    void btnEditCompanyClick();

    // Every way of closing the window ends here: the grid's layout is saved.
    void done(int result) override;
};

extern TfrmCompanies* frmCompanies;
