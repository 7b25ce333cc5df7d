/*
 * Checks and stores one cost centre of the company chosen in the main window. Pressing OK
 * validates both boxes, asks through taken and unused whether the number or description is in use,
 * writes the row, then reloads the list and selects it. The checks and the write take turns on the
 * work query of the cost centre window, while the row being edited is the current row of the main
 * window's list query. That list must therefore stay on the same row for as long as the dialog is
 * open.
 */
#include "CostCentre.h"

#include "CostCentres.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/data/DbError.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/Tag.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/DialogKeys.h"
#include "shared/gui/EditChecks.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QRegularExpressionValidator>

TfrmCostCentre::TfrmCostCentre(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCostCentre"));
    setWindowTitle(QStringLiteral("New Cost Centre"));
    resize(234, 153);

    gbCostCentreDetails = new QGroupBox(QStringLiteral("Cost Centre Details"), this);
    gbCostCentreDetails->setObjectName(QStringLiteral("gbCostCentreDetails"));
    gbCostCentreDetails->setGeometry(8, 8, 217, 108);
    edtCostCentreNumber = AddLabeledEdit(gbCostCentreDetails, "edtCostCentreNumber",
                                         QStringLiteral("Cost Centre Number"), 8, 32, 201);
    // Only digits can be typed; the pattern also matches empty text, so the box can be cleared
    // while typing.
    edtCostCentreNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtCostCentreNumber));
    edtCostCentreNumber->setMaxLength(8);
    setTag(edtCostCentreNumber, 1);   // keeps its own length limit through the window set-up
    edtCostCentreDescription = AddLabeledEdit(gbCostCentreDetails, "edtCostCentreDescription",
                                              QStringLiteral("Cost Centre Description"), 8, 78, 201);
    btnOk = AddButton(this, "btnOk", QStringLiteral("OK"), {136, 120, 81, 25}, &TfrmCostCentre::btnOkClick);

    IniForm(this, true);
    AskBeforeDiscardingChanges(this);
}

// The column and parameter names become part of the statement and must come from code, while the
// typed value is bound. The company condition lets two companies use the same number.
bool TfrmCostCentre::unused(const QString& column, const QString& parameter, const QString& value)
{
    db::Query& work = frmCostCentres->qrCostCentres;
    work.sql().clear();
    work.sql() << QStringLiteral("SELECT id FROM `cost centres` WHERE (`%1` = :%2)").arg(column, parameter)
               << QStringLiteral("and (`company id` = ") + QString::number(comboId(frmMain->cbCompany)) + QLatin1Char(')');
    // Without this condition, saving a cost centre with its number unchanged would find its own
    // row and be refused.
    if (editing())
        work.sql() << QStringLiteral("and (id <> ") + QString::number(CurrentId(frmMain->qrCostCentres)) + QLatin1Char(')');
    work.bind(parameter, value);
    work.open();
    return work.isEmpty();
}

// The number is tested first and the first hit ends the check, so when both values are in use only
// the number is reported.
bool TfrmCostCentre::taken()
{
    if (!unused(QStringLiteral("cost centre number"), QStringLiteral("CostCentreNumber"), edtCostCentreNumber->text())) {
        Boodskap(QStringLiteral("Cost Centre Number already in use."));
        edtCostCentreNumber->setFocus();
        return true;
    }
    if (!unused(QStringLiteral("cost centre description"), QStringLiteral("CostCentreDescription"),
                edtCostCentreDescription->text())) {
        Boodskap(QStringLiteral("Cost Centre Description already in use."));
        edtCostCentreDescription->setFocus();
        return true;
    }
    return false;
}

void TfrmCostCentre::btnOkClick()
{
    if (!ToetsGetal(edtCostCentreNumber, false, false))
        return;
    if (!ToetsText(edtCostCentreDescription, 3, false, false, false))
        return;
    if (taken())
        return;

    db::Query& work = frmCostCentres->qrCostCentres;
    work.sql().clear();
    work.sql() << QStringLiteral("SELECT id, `company id`, `cost centre number`, `cost centre description` "
                                 "FROM `cost centres` WHERE id = ")
                      + (editing() ? QString::number(CurrentId(frmMain->qrCostCentres)) : QStringLiteral("-1"));
    work.open();
    work.edit();
    work.fieldByName(QStringLiteral("company id")) = comboId(frmMain->cbCompany);
    work.fieldByName(QStringLiteral("cost centre number")) = edtCostCentreNumber->text();
    work.fieldByName(QStringLiteral("cost centre description")) = edtCostCentreDescription->text();
    try {
        work.post();
    } catch (const db::DuplicateKey&) {
        // Another user stored the same number or description between the checks and this
        // write; the table's keys refused it, and the checks, run again, say which is taken.
        if (taken())
            return;
        // The keys refused the row but neither check finds a clash any more, so the error goes on
        // to the caller instead of being lost.
        throw;
    }

    frmCostCentres->Load(false);
    // The number identifies the row because the list holds one company only; a new row's id is not
    // read back here.
    LocateInList(*frmCostCentres->dsCostCentres, QStringLiteral("cost centre number"), {edtCostCentreNumber->text()});
    accept();
}
