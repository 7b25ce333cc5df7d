/*
 * Lists the access rows of the company chosen in the main window and opens the dialogs that add or
 * change them. The grid stands on the main window's qrAccess, so that query's current row is the
 * user the change dialog works on; the register's own member of the same name is a separate work
 * query. Load needs the data source, so it runs last in the constructor, and both dialogs call it
 * again after a write.
 */
#include "Access.h"

#include "AccessAddUser.h"
#include "ChangeUserAccess.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QTableView>

TfrmAccess::TfrmAccess(QWidget* parent) : TListWindow(parent), qrAccess(*frmMain->fdcMain)
{
    setObjectName(QStringLiteral("frmAccess"));
    setWindowTitle(QStringLiteral("Setup -> Access"));
    resize(777, 393);

    btnAddUser = AddButton(this, "btnAddUser", QStringLiteral("Add user"), {8, 8, 166, 25},
                           &TfrmAccess::btnAddUserClick);
    btnChangeUserAccess = AddButton(this, "btnChangeUserAccess", QStringLiteral("Change User Access"),
                                    {8, 39, 166, 25}, &TfrmAccess::btnChangeUserAccessClick);
    // The field names here must be among the columns Load selects. Load also fetches id, company
    // id and wp_user id, which stay out of the grid but serve the dialogs and the check on one's
    // own row.
    dsAccess = new DataSource(frmMain->qrAccess, {
        {QStringLiteral("user_login"), QStringLiteral("Username"), 72, {}},
        {QStringLiteral("user_email"), QStringLiteral("Email"), 111, {}},
        {QStringLiteral("access company"), QStringLiteral("Access Company"), 98, {}},
        {QStringLiteral("administrator"), QStringLiteral("Administrator"), 82, {}},
        {QStringLiteral("trial balance"), QStringLiteral("Trial Balance"), 81, {}},
        {QStringLiteral("journal entries"), QStringLiteral("Journal Entries"), 88, {}},
    }, this);
    dsAccess->setObjectName(QStringLiteral("dsAccess"));
    dbgAccess = AddListGrid(this, "dbgAccess", {180, 24, 589, 361}, dsAccess);
    // Goes through the button's handler so that the check on one's own row holds here too.
    OnEvent(dbgAccess, &QTableView::doubleClicked, this, [this] { btnChangeUserAccessClick(); });
    AddLinks(748, QStringLiteral("/blog/access"), {8, 288, 166, 97}, {154, 52}, VerseJohn14v6);

    IniForm(this, true);
    Load(true);
}

int TfrmAccess::SelectedCompanyId()
{
    return comboId(frmMain->cbCompany);
}

// The join drops an access row that has no matching user. For company 7 the last condition reads
// access.`company id` = 7.
void TfrmAccess::Load(bool OnCreateForm)
{
    // The administrator's own row is always listed, so the grid never hides.
    ReloadList(*dsAccess,
               {QStringLiteral("SELECT"),
                QStringLiteral("access.id, `company id`, `wp_user id`, user_login, user_email, `access company`, "
                               "administrator, `trial balance`, `journal entries`"),
                QStringLiteral("FROM wp_users, access WHERE"),
                QStringLiteral("(access.`wp_user id` = wp_users.ID)"),
                QStringLiteral("and (access.`company id` = ") + QString::number(SelectedCompanyId()) + QLatin1Char(')')},
               OnCreateForm);
}

void TfrmAccess::btnAddUserClick()
{
    TfrmAccessAddUser frmAccessAddUser(*this);
    ExecModal(frmAccessAddUser);
}

void TfrmAccess::btnChangeUserAccessClick()
{
    // Reads the grid's query through frmMain; the plain name qrAccess would mean the register's
    // work query, which does not follow the selection.
    if (frmMain->qrAccess[QStringLiteral("wp_user id")].asInteger() == frmMain->userId()) {
        Boodskap(QStringLiteral("You cannot change your own access."));
        return;
    }
    TfrmChangeUserAccess frmChangeUserAccess(*this);
    ExecModal(frmChangeUserAccess);
}

