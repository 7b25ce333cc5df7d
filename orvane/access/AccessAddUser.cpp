/*
 * Turns a typed login name or e-mail address into an access row for the company chosen in the main
 * window. The OK handler looks the user up, checks that the company has no row for that user yet,
 * inserts one, then reloads the register and selects it. An unknown user or a duplicate leaves the
 * dialog open with the focus back in the field. The lookup borrows the main window's qrWP_Users
 * and the rest uses the register's work query, so each text is cleared before it is filled.
 */
#include "AccessAddUser.h"

#include "Access.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/data/DbError.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/EditChecks.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QGroupBox>

TfrmAccessAddUser::TfrmAccessAddUser(TfrmAccess& access) : QDialog(&access), m_access(access)
{
    setObjectName(QStringLiteral("frmAccessAddUser"));
    setWindowTitle(QStringLiteral("Access - Add User"));
    resize(233, 112);

    gbLoginDetails = new QGroupBox(QStringLiteral("User details"), this);
    gbLoginDetails->setObjectName(QStringLiteral("gbLoginDetails"));
    gbLoginDetails->setGeometry(8, 8, 217, 65);
    edtUsername = AddLabeledEdit(gbLoginDetails, "edtUsername", QStringLiteral("Username / Email"), 8, 32, 201);

    btnOk = AddButton(this, "btnOk", QStringLiteral("OK"), {136, 79, 81, 25}, &TfrmAccessAddUser::btnOkClick);

    IniForm(this, true);
}

void TfrmAccessAddUser::btnOkClick()
{
    if (!ToetsText(edtUsername, 3, false, false, false))
        return;

    db::Query& users = frmMain->qrWP_Users;
    users.sql().clear();
    users.sql() << "SELECT ID FROM wp_users WHERE (user_login = :username) or"
                << "(user_email = :email)";
    // The one typed text fills both parameters; binding keeps a quote in it from ending the SQL
    // string.
    users.bind(QStringLiteral("username"), edtUsername->text());
    users.bind(QStringLiteral("email"), edtUsername->text());
    users.open();
    if (users.isEmpty()) {
        Boodskap(QStringLiteral("Username / Email not found.  Please check details or create the user first."));
        edtUsername->setFocus();
        return;
    }
    const int userId = int(users[QStringLiteral("ID")].asInteger());
    const int companyId = TfrmAccess::SelectedCompanyId();

    db::Query& work = m_access.qrAccess;
    work.sql().clear();
    work.sql() << "SELECT id FROM access WHERE"
               << QStringLiteral("(`company id` = ") + QString::number(companyId) + QLatin1Char(')')
               << QStringLiteral("and (`wp_user id` = ") + QString::number(userId) + QStringLiteral(" )");
    work.open();
    if (!work.isEmpty()) {
        Boodskap(QStringLiteral("The user was already added to the company."));
        edtUsername->setFocus();
        return;
    }

    work.sql().clear();
    // Opened for its columns, not its rows: insert needs the table's fields to fill in.
    work.sql() << "SELECT * FROM access WHERE id = -1";
    work.open();
    work.insert();
    work[QStringLiteral("company id")] = companyId;
    work[QStringLiteral("wp_user id")] = userId;
    // A new user may enter the company but not administer it. The two access levels are not
    // assigned here; the change dialog sets them.
    work[QStringLiteral("access company")] = QStringLiteral("Yes");
    work[QStringLiteral("administrator")] = QStringLiteral("No");
    try {
        work.post();
    } catch (const db::DuplicateKey&) {
        // Another administrator added the same user between the check above and this write;
        // the table allows one row per company and user, and the user hears why.
        Boodskap(QStringLiteral("The user was already added to the company."));
        edtUsername->setFocus();
        return;
    }

    m_access.Load(false);
    // Has to follow Load, which brings the new row into the list. Columns and values pair up in
    // order: {7, 12} looks for company id 7 and wp_user id 12.
    LocateInList(*m_access.dsAccess, QStringLiteral("company id;wp_user id"), {companyId, userId});
    accept();
}
