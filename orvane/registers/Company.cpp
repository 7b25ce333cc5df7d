/*
 * Stores a new company, or a new name for an existing one, from a one-field dialog. Pressing OK
 * checks the name, looks for another company that has it, writes inside one transaction through
 * saveCompany, then reloads the register and selects the stored row. The name check and the write
 * share the register's qrCompanies, each replacing its statement, so the register must exist while
 * the dialog is in use.
 */
#include "Company.h"

#include "Companies.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/DialogKeys.h"
#include "shared/gui/EditChecks.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

TfrmCompany::TfrmCompany(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompany"));
    setWindowTitle(QStringLiteral("New Company"));
    resize(234, 112);

    gbCompanyDetails = new QGroupBox(QStringLiteral("Company details"), this);
    gbCompanyDetails->setObjectName(QStringLiteral("gbCompanyDetails"));
    gbCompanyDetails->setGeometry(8, 8, 217, 65);
    edtCompanyName = AddLabeledEdit(gbCompanyDetails, "edtCompanyName", QStringLiteral("Company Name"), 8, 32, 201);
    btnOk = AddButton(this, "btnOk", QStringLiteral("OK"), {136, 79, 81, 25}, &TfrmCompany::btnOkClick);

    IniForm(this, true);
    AskBeforeDiscardingChanges(this);
}

void TfrmCompany::btnOkClick()
{
    if (!ToetsText(edtCompanyName, 3, false, false, false))
        return;
    // A company this dialog has already stored is its own: pressing OK again (after the list
    // could not be shown) renames that row rather than making another or refusing its name.
    const bool editing = m_storedId != 0 || windowTitle() == QLatin1String("Edit Company");
    // If a company was stored as id 12 and the list reload then failed, a second OK takes 12 here
    // and not the list's current row; the name check then skips row 12 and saveCompany edits it.
    const QString selectedId = QString::number(m_storedId != 0 ? m_storedId : CurrentId(frmMain->qrCompanies));
    db::Query& work = frmCompanies->qrCompanies;

    work.sql().clear();
    work.sql() << "SELECT id FROM companies WHERE (`company name` = :CompanyName)";
    if (editing)
        work.sql() << QStringLiteral("and (id <> ") + selectedId + QLatin1Char(')');
    work.bind(QStringLiteral("CompanyName"), edtCompanyName->text());
    work.open();
    if (!work.isEmpty()) {
        Boodskap(QStringLiteral("Company name already in use."));
        edtCompanyName->setFocus();
        return;
    }

    // The company and its creator's access row are one save: neither stays without the other.
    int storedId = 0;
    try {
        // The id goes into a local and reaches m_storedId only after saveWhole has returned. A
        // failed save therefore leaves the mode as it was, and the next OK on a new company
        // inserts again.
        db::saveWhole(*frmMain->fdcMain, [&] { storedId = saveCompany(editing, selectedId); });
    } catch (const std::exception&) {
        Boodskap(QStringLiteral("Company could not be saved.  Please try again."));
        edtCompanyName->setFocus();
        return;   // open, with the name as typed, to be saved again
    }
    m_storedId = storedId;

    // The reload comes first, so that a new company is in the list by the time its row is looked
    // for.
    frmCompanies->Load(false);
    LocateInList(*frmCompanies->dsCompanies, QStringLiteral("id"), {m_storedId});
    accept();
}

int TfrmCompany::saveCompany(bool editing, const QString& selectedId)
{
    db::Query& work = frmCompanies->qrCompanies;
    work.sql().clear();
    work.sql() << QStringLiteral("SELECT * FROM companies WHERE id = ") + (editing ? selectedId : QStringLiteral("0"));
    work.open();
    if (editing)
        work.edit();
    else
        work.insert();
    work.fieldByName(QStringLiteral("company name")) = edtCompanyName->text();
    work.post();
    if (editing)
        return CurrentId(work);
    // The new row's id is read back by its name, which btnOkClick found unused just before; it
    // serves both the access row and the return value.
    work.sql().clear();
    work.sql() << "SELECT id FROM companies WHERE `company name` = :CompanyName";
    work.bind(QStringLiteral("CompanyName"), edtCompanyName->text());
    work.open();
    db::Query& access = frmMain->qrAccess;
    access.sql().clear();
    access.sql() << "SELECT * FROM access WHERE id = 0";
    access.open();
    access.insert();
    access.fieldByName(QStringLiteral("wp_user id")) = frmMain->userId();
    access.fieldByName(QStringLiteral("company id")) = CurrentId(work);
    access.fieldByName(QStringLiteral("access company")) = QStringLiteral("Yes");
    access.fieldByName(QStringLiteral("administrator")) = QStringLiteral("Yes");
    access.post();
    return CurrentId(work);
}
