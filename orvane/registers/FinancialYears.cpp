/*
 * Lists the financial years of the company selected in the main window and opens the editor on a
 * new or an existing one. The grid reads the main window's own query, qrFinancialYears, through
 * dsFinancialYears; Load reopens that query, and the edit handler takes the year's id from its
 * current row. The global frmFinancialYears names this window from the end of its constructor
 * until its destructor, so code outside can ask whether there is a list to reload.
 */
#include "FinancialYears.h"

#include "FinancialYear.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

TfrmFinancialYears* frmFinancialYears = nullptr;

TfrmFinancialYears::TfrmFinancialYears(QWidget* parent) : TListWindow(parent)
{
    setObjectName(QStringLiteral("frmFinancialYears"));
    setWindowTitle(QStringLiteral("Setup -> Financial Years"));
    resize(713, 394);

    btnNewFinancialYear = AddButton(this, "btnNewFinancialYear", QStringLiteral("New Financial Year"), {8, 8, 166, 25},
                                    &TfrmFinancialYears::btnNewFinancialYearClick);
    btnEditFinancialYear = AddButton(this, "btnEditFinancialYear", QStringLiteral("Edit Financial Year"),
                                     {8, 39, 166, 25}, &TfrmFinancialYears::btnEditFinancialYearClick);
    // The first string of each entry is a column name in Load's SELECT, so the two must change
    // together.
    dsFinancialYears = new DataSource(
        frmMain->qrFinancialYears,
        {{QStringLiteral("company name"), QStringLiteral("Company Name"), 165, {}},
         {QStringLiteral("financial year description"), QStringLiteral("Financial Year Description"), 154, {}},
         {QStringLiteral("last day of financial year"), QStringLiteral("Last day of financial year"), 154, {}}},
        this);
    dsFinancialYears->setObjectName(QStringLiteral("dsFinancialYears"));
    dbgFinancialYears = AddListGrid(this, "dbgFinancialYears", {181, 24, 524, 361}, dsFinancialYears);
    lblNoFinancialYearsExist = AddEmptyListLabel(this, "lblNoFinancialYearsExist",
                                                 QStringLiteral("~ No financial years exist ~"));
    OnEvent(dbgFinancialYears, &QTableView::doubleClicked, this, [this] { btnEditFinancialYearClick(); });
    AddLinks(684, QStringLiteral("/blog/financial-years"), {8, 265, 166, 121}, {155, 75}, VersePsalm90v10);

    IniForm(this, true);
    // Comes after AddListGrid, since ReloadList shows or hides the grid attached to the source.
    Load(true);
    // Made in full: only now may the dialogs it opens find it.
    frmFinancialYears = this;
}

TfrmFinancialYears::~TfrmFinancialYears()
{
    // Clears the global only while it names this window, so that another instance's entry is left
    // alone.
    if (frmFinancialYears == this)
        frmFinancialYears = nullptr;
}

void TfrmFinancialYears::Load(bool OnCreateForm)
{
    // The `id` column has no place in the grid, but CurrentId and locate look rows up by it. The
    // company is read from the combo on each call, so a reload follows a changed choice.
    ReloadList(*dsFinancialYears,
               {QStringLiteral("SELECT `financial years`.`id`, `financial year description`, "
                               "`last day of financial year`, `company name`"),
                QStringLiteral("FROM `financial years`, `companies` WHERE"),
                QStringLiteral("(`company id` = ") + QString::number(comboId(frmMain->cbCompany)) + QLatin1Char(')'),
                QStringLiteral("and (companies.id = `financial years`.`company id`)"),
                QStringLiteral("ORDER BY `id`")},
               OnCreateForm);
}

void TfrmFinancialYears::btnNewFinancialYearClick()
{
    TfrmFinancialYear frmFinancialYear(this);
    frmFinancialYear.CompanyID = comboId(frmMain->cbCompany);
    ExecModal(frmFinancialYear);
}

void TfrmFinancialYears::btnEditFinancialYearClick()
{
    if (frmMain->qrFinancialYears.isEmpty()) {
        Boodskap(QStringLiteral("First select a financial year."));
        return;
    }
    TfrmFinancialYear frmFinancialYear(this);
    frmFinancialYear.setWindowTitle(QStringLiteral("Edit Financial Year"));
    // Must be set before LoadEdit, which takes no argument to tell it the year.
    frmFinancialYear.FinancialYearID = CurrentId(frmMain->qrFinancialYears);
    frmFinancialYear.LoadEdit();
    ExecModal(frmFinancialYear);
}

void TfrmMain::acFinancialYearsExecute()
{
    if (!TestSetupAccess())
        return;
    {
        // The inner block destroys the form, and with it clears frmFinancialYears, before the
        // filters are refreshed.
        TfrmFinancialYears form(this);
        ExecModal(form);
    }
    RefreshFilters();
}
