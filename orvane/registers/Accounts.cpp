/*
 * Lists the accounts of one object in one company and opens the dialog that adds or changes them.
 * The object is looked up again from the trial balance selection on each load and each save. Two
 * queries share a name: the main window's qrAccounts fills the grid and its current row is the one
 * to edit, while this window's own qrAccounts does the dialog's checking and writing, so a save
 * doesn't disturb the list until Load runs again. The dialog reaches this window through the
 * global frmAccounts.
 */
#include "Accounts.h"

#include "Account.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

TfrmAccounts* frmAccounts = nullptr;

// Spaces around the number are cut off first. The whole text must be a number: "1200" gives 1200,
// but "12a" gives 0, not 12.
int SelectedObjectNumber()
{
    return frmMain->sgTB->cell(TB.ObjectNumber, frmMain->sgTBTopRow()).trimmed().toInt();
}

// The grid holds the object's number while accounts refer to its id, so the id has to be looked
// up. Each call replaces whatever the shared object query held before.
int OpenSelectedObject()
{
    db::Query& objects = frmMain->qrObjects;
    objects.setSql({QStringLiteral("SELECT * FROM objects WHERE `object number` = ")
                    + QString::number(SelectedObjectNumber())});
    objects.open();
    return CurrentId(objects);
}

TfrmAccounts::TfrmAccounts(QWidget* parent) : QDialog(parent), qrAccounts(*frmMain->fdcMain)
{
    setObjectName(QStringLiteral("frmAccounts"));
    setWindowTitle(QStringLiteral("Accounts"));
    resize(882, 392);

    btnNewAccount = AddButton(this, "btnNewAccount", QStringLiteral("New Account"), {8, 8, 166, 25},
                              &TfrmAccounts::btnNewAccountClick);
    btnEditAccount = AddButton(this, "btnEditAccount", QStringLiteral("Edit Account"), {8, 39, 166, 25},
                               &TfrmAccounts::btnEditAccountClick);
    // The field names here must match columns of the SELECT in Load, which fills this same query.
    dsAccounts = new DataSource(frmMain->qrAccounts,
                                {{QStringLiteral("company name"), QStringLiteral("Company Name"), 109, {}},
                                 {QStringLiteral("cost centre number"), QStringLiteral("Cost Centre Number"), 64, {}},
                                 {QStringLiteral("object number"), QStringLiteral("Object Number"), 93, {}},
                                 {QStringLiteral("cost centre description"), QStringLiteral("Cost Centre Description"), 129, {}},
                                 {QStringLiteral("object description"), QStringLiteral("Object Description"), 103, {}},
                                 {QStringLiteral("account description"), QStringLiteral("Account Description"), 141, {}}},
                                this);
    dsAccounts->setObjectName(QStringLiteral("dsAccounts"));
    dbgAccounts = AddListGrid(this, "dbgAccounts", {181, 23, 693, 361}, dsAccounts);
    lblNoAccountExistForThisObject = AddEmptyListLabel(this, "lblNoAccountExistForThisObject",
                                                       QStringLiteral("~ No accounts exist for this object ~"));
    OnEvent(dbgAccounts, &QTableView::doubleClicked, this, [this] { btnEditAccountClick(); });
    // This window has no help page; its link looks like the other windows' but leads nowhere.
    lblHelp = Named(new ClickLabel(QStringLiteral("Help"), this), "lblHelp");
    lblHelp->move(853, 4);
    std::tie(gbBibleVerse, lblBibleVerseLink, lblVerse) =
        AddVerseBox(this, {8, 248, 166, 137}, {150, 95}, Verse1Chronicles4v10);

    IniForm(this, true);
    // Runs last because Load needs dsAccounts, and the grid and the empty-list label are in place
    // by then.
    Load(true);
    // Made in full: only now may the dialogs it opens find it.
    frmAccounts = this;
}

TfrmAccounts::~TfrmAccounts()
{
    // Clears the pointer only while it is this window's own, so a later window that has taken it
    // over keeps it.
    if (frmAccounts == this)
        frmAccounts = nullptr;
}

// An account's company is that of its cost centre, so the company filter works through the join
// with `cost centres`. The dialog calls this after a save; only the constructor passes true.
void TfrmAccounts::Load(bool OnCreateForm)
{
    const int objectId = OpenSelectedObject();
    ReloadList(*dsAccounts,
               {QStringLiteral("SELECT accounts.id, `object number`, `object description`, `cost centre number`, "
                               "`cost centre id`, `object id`, `cost centre description`, `company name`, "
                               "`account description`"),
                QStringLiteral("FROM objects, `cost centres`, accounts, companies"),
                QStringLiteral("WHERE (objects.id = ") + QString::number(objectId) + QLatin1Char(')'),
                QStringLiteral("and (`company id` = ") + QString::number(comboId(frmMain->cbCompany)) + QLatin1Char(')'),
                QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)"),
                QStringLiteral("and (accounts.`object id` = objects.id)"),
                QStringLiteral("and (`cost centres`.`company id` = companies.id)"),
                QStringLiteral("ORDER BY `cost centre number`")},
               OnCreateForm);
}

// The dialog keeps its "New Account" caption here, which makes its OK button insert a row.
void TfrmAccounts::btnNewAccountClick()
{
    TfrmAccount frmAccount(this);
    ExecModal(frmAccount);
}

void TfrmAccounts::btnEditAccountClick()
{
    db::Query& list = frmMain->qrAccounts;
    // A double-click on the grid comes here as well as the button, so the list may be empty.
    if (!list.isOpen() || list.isEmpty()) {
        Boodskap(QStringLiteral("Please select an account."));
        return;
    }
    TfrmAccount frmAccount(this);
    // This caption is the switch to changing the row: without it OK would treat the input as a new
    // account.
    frmAccount.setWindowTitle(QStringLiteral("Edit Account"));
    {
        // Replaces the empty choice the constructor left, without emitting the box's change
        // signals.
        const QSignalBlocker quiet(frmAccount.cbCostCentre);
        frmAccount.cbCostCentre->setCurrentIndex(frmAccount.cbCostCentre->findText(
            list.fieldByName(QStringLiteral("cost centre description")).asString(), Qt::MatchExactly));
    }
    // Overwrites the object's description, which the constructor puts in as the start for a new
    // account.
    frmAccount.edtAccountDescription->setText(list.fieldByName(QStringLiteral("account description")).asString());
    ExecModal(frmAccount);
}
