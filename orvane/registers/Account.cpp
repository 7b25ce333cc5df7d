/*
 * Enters or changes one account, which ties the object selected in the trial balance to a cost
 * centre of the chosen company. The constructor always prepares a new account; for an edit,
 * TfrmAccounts::btnEditAccountClick then changes the caption and overwrites both fields, and
 * editing() reads that caption when OK is pressed. Saving checks the input, looks for another
 * account on the same pair, writes the row and reloads the list. It works through frmAccounts, so
 * the list window must be fully made before OK can run.
 */
#include "Account.h"

#include "Accounts.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/DialogKeys.h"
#include "shared/gui/EditChecks.h"
#include "shared/gui/Layout.h"
#include "shared/gui/LoadFieldToCB.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TfrmAccount::TfrmAccount(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccount"));
    setWindowTitle(QStringLiteral("New Account"));
    resize(234, 151);

    gbAccountDetails = Named(new QGroupBox(QStringLiteral("Account Details"), this), "gbAccountDetails");
    gbAccountDetails->setGeometry(8, 8, 217, 106);
    lblCostCentre = Named(new QLabel(QStringLiteral("Cost Centre"), gbAccountDetails), "lblCostCentre");
    lblCostCentre->move(8, 16);
    cbCostCentre = Named(new QComboBox(gbAccountDetails), "cbCostCentre");
    cbCostCentre->setGeometry(8, 32, 201, cbCostCentre->sizeHint().height());
    lblCostCentre->setBuddy(cbCostCentre);
    edtAccountDescription = AddLabeledEdit(gbAccountDetails, "edtAccountDescription",
                                           QStringLiteral("Account Description"), 8, 76, 201);
    btnOk = AddButton(this, "btnOk", QStringLiteral("OK"), {144, 118, 81, 25}, &TfrmAccount::btnOkClick);

    IniForm(this, true);
    AskBeforeDiscardingChanges(this);
    db::Query& costCentres = frmMain->qrCostCentres;
    costCentres.setSql({QStringLiteral("SELECT id, `cost centre description` FROM `cost centres` WHERE"),
                        QStringLiteral("(`company id` = ") + QString::number(comboId(frmMain->cbCompany)) + QLatin1Char(')'),
                        QStringLiteral("ORDER BY `cost centre number`")});
    costCentres.open();
    LoadFieldToCB(cbCostCentre, costCentres, QStringLiteral("id"), QStringLiteral("cost centre description"), false);
    {
        // Index -1 leaves nothing chosen, so a new account can't be saved on whichever cost centre
        // happens to come first. The blocker keeps this reset from emitting the box's change
        // signals.
        const QSignalBlocker quiet(cbCostCentre);
        cbCostCentre->setCurrentIndex(-1);
    }
    // A new account starts with its object's description.
    edtAccountDescription->setText(frmMain->sgTB->cell(TB.ObjectDescription, frmMain->sgTBTopRow()));
}

void TfrmAccount::btnOkClick()
{
    // Also reached in an edit when findText found no cost centre with the listed description,
    // since it gives -1 too.
    if (cbCostCentre->currentIndex() < 0) {
        Boodskap(QStringLiteral("Select a cost centre."));
        cbCostCentre->setFocus();
        return;
    }
    if (!ToetsText(edtAccountDescription, 3, false, false, false))
        return;

    const int objectId = OpenSelectedObject();
    const int company = comboId(frmMain->cbCompany);
    const int costCentreId = comboId(cbCostCentre);
    // An edit changes the row that is current in the main window's list query, so that query must
    // not move or reload while the dialog is open. The 0 for a new account goes into neither
    // statement below.
    const int accountId = editing() ? CurrentId(frmMain->qrAccounts) : 0;
    db::Query& work = frmAccounts->qrAccounts;
    work.setSql({QStringLiteral("SELECT accounts.id, `object number`, `object description`, `cost centre number`, "
                                "`cost centre description`, `company name`, `account description`"),
                 QStringLiteral("FROM objects, `cost centres`, accounts, companies"),
                 QStringLiteral("WHERE (objects.id = ") + QString::number(objectId) + QLatin1Char(')'),
                 QStringLiteral("and (`company id` = ") + QString::number(company) + QLatin1Char(')'),
                 QStringLiteral("and (`cost centre id` = ") + QString::number(costCentreId) + QLatin1Char(')'),
                 QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)"),
                 QStringLiteral("and (accounts.`object id` = objects.id)"),
                 QStringLiteral("and (`cost centres`.`company id` = companies.id)")});
    // An edit must not count its own row as a duplicate. If account 7 keeps its cost centre and
    // only its description changes, the search would otherwise find account 7 itself and refuse
    // the save.
    if (editing())
        work.addLine(QStringLiteral("and (accounts.id <> ") + QString::number(accountId) + QLatin1Char(')'));
    work.open();
    if (!work.isEmpty()) {
        Boodskap(QStringLiteral("Account for this cost centre already created."));
        return;
    }

    // One INSERT or UPDATE: a second user who saved the same pair meanwhile is refused by the
    // database's unique key, and nothing of this save is stored.
    work.setSql({QStringLiteral("SELECT id, `cost centre id`, `object id`, `account description` FROM accounts "
                                "WHERE id = ")
                 + (editing() ? QString::number(accountId) : QStringLiteral("-1"))});
    // For a new account the statement asks for id -1, so the result is empty and serves only to
    // give insert() its columns.
    work.open();
    if (editing())
        work.edit();
    else
        work.insert();
    work.fieldByName(QStringLiteral("cost centre id")) = costCentreId;
    work.fieldByName(QStringLiteral("object id")) = objectId;
    work.fieldByName(QStringLiteral("account description")) = edtAccountDescription->text();
    // An error thrown here skips the reload and accept(), so the dialog stays open with what was
    // typed.
    work.post();

    frmAccounts->Load(false);
    // The new id isn't known here, so the saved row is found by its pair of ids. Load must
    // therefore keep both columns in its SELECT, though the grid shows neither.
    LocateInList(*frmAccounts->dsAccounts, QStringLiteral("cost centre id;object id"), {costCentreId, objectId});
    accept();
}
