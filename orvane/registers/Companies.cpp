/*
 * Lists the companies whose setup the logged-in user may reach and opens the dialog for a new
 * company or the selected one. The rows sit in the main window's qrCompanies, which the grid shows
 * and the edit command reads. The window runs modally from acCompaniesExecute, and the filter bar
 * is refreshed once it has closed.
 */
#include "Companies.h"

#include "Company.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QPushButton>
#include <QTableView>

TfrmCompanies* frmCompanies = nullptr;

TfrmCompanies::TfrmCompanies(QWidget* parent) : TListWindow(parent), qrCompanies(*frmMain->fdcMain)
{
    setObjectName(QStringLiteral("frmCompanies"));
    setWindowTitle(QStringLiteral("Setup -> Companies"));
    resize(634, 393);

    btnNewCompany = AddButton(this, "btnNewCompany", QStringLiteral("New Company"), {8, 8, 166, 25},
                              &TfrmCompanies::btnNewCompanyClick);
    btnEditCompany = AddButton(this, "btnEditCompany", QStringLiteral("Edit Company"), {8, 39, 166, 25},
                               &TfrmCompanies::btnEditCompanyClick);
    dsCompanies = new DataSource(frmMain->qrCompanies,
                                 {{QStringLiteral("company name"), QStringLiteral("Company Name"), 381, {}}}, this);
    dsCompanies->setObjectName(QStringLiteral("dsCompanies"));
    dbgCompanies = AddListGrid(this, "dbgCompanies", {181, 24, 445, 361}, dsCompanies);
    lblNowCompaniesExist = AddEmptyListLabel(this, "lblNowCompaniesExist", QStringLiteral("~ No companies exist ~"));
    OnEvent(dbgCompanies, &QTableView::doubleClicked, this, [this] { btnEditCompanyClick(); });
    AddLinks(605, QStringLiteral("/blog/companies"), {8, 248, 166, 137}, {155, 91}, Verse1Chronicles4v10);

    IniForm(this, true);
    // The data source must exist before this first load, which reads through it.
    Load(true);
    // Made in full: only now may the dialogs it opens find it.
    frmCompanies = this;
}

TfrmCompanies::~TfrmCompanies()
{
    // A later window that has taken over the pointer keeps it.
    if (frmCompanies == this)
        frmCompanies = nullptr;
}

// A company appears only through an access row of this user that says "Yes". With "Yes" for
// company 1 and "No" for company 2, the list holds company 1 alone.
void TfrmCompanies::Load(bool OnCreateForm)
{
    ReloadList(*dsCompanies,
               {QStringLiteral("SELECT companies.id, `company name`"),
                QStringLiteral("FROM access, companies WHERE"),
                QStringLiteral("(access.`wp_user id` = ") + QString::number(frmMain->userId()) + QLatin1Char(')'),
                QStringLiteral("and (access.`company id` = companies.id)"),
                QStringLiteral("and (access.`access company` = \"Yes\")"),
                QStringLiteral("ORDER BY companies.id")},
               OnCreateForm);
}

void TfrmCompanies::btnNewCompanyClick()
{
    TfrmCompany frmCompany(this);
    ExecModal(frmCompany);
}

void TfrmCompanies::btnEditCompanyClick()
{
    // Without a row there is no name to put in the dialog; a double-click on the grid passes this
    // check too.
    if (frmMain->qrCompanies.isEmpty()) {
        Boodskap(QStringLiteral("First create a company."));
        return;
    }
    TfrmCompany frmCompany(this);
    frmCompany.setWindowTitle(QStringLiteral("Edit Company"));
    frmCompany.edtCompanyName->setText(frmMain->qrCompanies.fieldByName(QStringLiteral("company name")).asString());
    ExecModal(frmCompany);
}

void TfrmMain::acCompaniesExecute()
{
    {
        // The inner block destroys the window, and so clears frmCompanies, before the filters are
        // refreshed.
        TfrmCompanies form(this);
        ExecModal(form);
    }
    // Runs however the window was closed, because companies may have been saved while it was open.
    RefreshFilters();
}
