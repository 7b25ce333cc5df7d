/*
 * Lists the cost centres of the company chosen in the main window and opens the dialog that adds
 * or changes one. The main window's action checks access, runs this window modally and refreshes
 * its filters afterwards. While the window lives, the global frmCostCentres lets the dialog reach
 * its work query, its reload and its data source.
 */
#include "CostCentres.h"

#include "CostCentre.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

TfrmCostCentres* frmCostCentres = nullptr;

TfrmCostCentres::TfrmCostCentres(QWidget* parent) : TListWindow(parent), qrCostCentres(*frmMain->fdcMain)
{
    setObjectName(QStringLiteral("frmCostCentres"));
    resize(633, 393);

    btnNewCostCentre = AddButton(this, "btnNewCostCentre", QStringLiteral("New Cost Centre"), {8, 8, 166, 25},
                                 &TfrmCostCentres::btnNewCostCentreClick);
    btnEditCostCentre = AddButton(this, "btnEditCostCentre", QStringLiteral("Edit Cost Centre"), {8, 39, 166, 25},
                                  &TfrmCostCentres::btnEditCostCentreClick);
    // The grid shows the main window's qrCostCentres, not this window's member of the same name.
    // Keeping them apart lets the dialog replace the statement of its work query while the list
    // stays on the selected row.
    dsCostCentres = new DataSource(frmMain->qrCostCentres,
                                   {{QStringLiteral("cost centre number"), QStringLiteral("Cost Centre Number"), 105, {}},
                                    {QStringLiteral("cost centre description"), QStringLiteral("Cost Centre Description"), 270, {}}},
                                   this);
    dsCostCentres->setObjectName(QStringLiteral("dsCostCentres"));
    dbgCostCentres = AddListGrid(this, "dbgCostCentres", {180, 24, 445, 361}, dsCostCentres);
    lblNoCostCentresExistForCompany = AddEmptyListLabel(this, "lblNoCostCentresExistForCompany",
                                                        QStringLiteral("~ No cost centres exist for company ~"));
    OnEvent(dbgCostCentres, &QTableView::doubleClicked, this, [this] { btnEditCostCentreClick(); });
    AddLinks(605, QStringLiteral("/blog/cost-centres/"), {8, 280, 166, 105}, {155, 59}, VerseLuke14v28);

    IniForm(this, true);
    Load(true);
    // Made in full: only now may the dialogs it opens find it.
    frmCostCentres = this;
}

TfrmCostCentres::~TfrmCostCentres()
{
    // The pointer is cleared only if it still refers to this window, so another window registered
    // since is left alone.
    if (frmCostCentres == this)
        frmCostCentres = nullptr;
}

// The id is selected although no grid column shows it: the dialog reads it from the current row to
// know which cost centre to change.
void TfrmCostCentres::Load(bool OnCreateForm)
{
    ReloadList(*dsCostCentres,
               {QStringLiteral("SELECT id, `cost centre number`, `cost centre description`"),
                QStringLiteral("FROM `cost centres` WHERE"),
                QStringLiteral("(`company id` = ") + QString::number(comboId(frmMain->cbCompany)) + QLatin1Char(')'),
                QStringLiteral("ORDER BY `cost centre number`")},
               OnCreateForm);
}

void TfrmCostCentres::btnNewCostCentreClick()
{
    TfrmCostCentre frmCostCentre(this);
    ExecModal(frmCostCentre);
}

void TfrmCostCentres::btnEditCostCentreClick()
{
    db::Query& list = frmMain->qrCostCentres;
    if (list.isEmpty()) {
        Boodskap(QStringLiteral("No cost centre selected."));
        return;
    }
    TfrmCostCentre frmCostCentre(this);
    // The dialog compares this caption with the same text to choose its mode; a different wording
    // here alone would make OK create a cost centre.
    frmCostCentre.setWindowTitle(QStringLiteral("Edit Cost Centre"));
    frmCostCentre.edtCostCentreNumber->setText(list.fieldByName(QStringLiteral("cost centre number")).asString());
    frmCostCentre.edtCostCentreDescription->setText(list.fieldByName(QStringLiteral("cost centre description")).asString());
    ExecModal(frmCostCentre);
}

void TfrmMain::acCostCentresExecute()
{
    if (!TestSetupAccess())
        return;
    {
        // The inner block destroys the window, and so clears frmCostCentres, before the filters
        // are refreshed.
        TfrmCostCentres form(this);
        form.setWindowTitle(QStringLiteral("Cost Centres - ") + cbCompany->currentText());
        ExecModal(form);
    }
    RefreshFilters();
}
