/*
 * Checks a user's name and password and switches the main window between its logged-in and
 * logged-out state. The dialog looks the user up through the main window's qrWP_Users, compares
 * digests, and hands the id to TfrmMain::Login, which sets UserID, reveals the pages and fills the
 * filters. Logout reverses this and also provides the state the program starts in. The caption of
 * acLogin records which of the two states applies.
 */
#include "Login.h"

#include "Main.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/Digest.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/EditChecks.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QAction>
#include <QGroupBox>
#include <QTabWidget>

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    resize(233, 161);

    gbLoginDetails = new QGroupBox(QStringLiteral("Login details"), this);
    gbLoginDetails->setObjectName(QStringLiteral("gbLoginDetails"));
    gbLoginDetails->setGeometry(8, 8, 217, 113);
    edtUsername = AddLabeledEdit(gbLoginDetails, "edtUsername", QStringLiteral("Username / Email"), 8, 32, 201);
    edtPassword = AddPasswordEdit(gbLoginDetails, "edtPassword", QStringLiteral("Password"), 8, 80, 201);

    btnOk = AddButton(this, "btnOk", QStringLiteral("OK"), {136, 127, 81, 25}, &TfrmLogin::btnOkClick);

    IniForm(this, true);
}

// Each failed step returns without closing the dialog, so the user can correct the entry and press
// OK again.
void TfrmLogin::btnOkClick()
{
    if (!ToetsText(edtUsername, 3, false, false, false))
        return;
    if (!ToetsText(edtPassword, 3, false, false, false))
        return;

    db::Query& users = frmMain->qrWP_Users;
    users.sql().clear();
    users.sql() << "SELECT ID, user_pass FROM wp_users WHERE"
                << "(user_login = :username)"
                << "or (user_email = :username)";
    // One bound value serves both places where :username stands, so the same text may match a
    // login name or an e-mail address. Binding keeps the typed text out of the statement itself.
    users.bind(QStringLiteral("username"), edtUsername->text());
    users.open();
    if (users.isEmpty()) {
        Boodskap(QStringLiteral("Username / Email could not be found."));
        edtUsername->setFocus();
        return;
    }
    // The typed password is put through the same digest as the stored one, and the two texts must
    // be identical, letter case included.
    const QString digest = wp_hash_password(edtPassword->text(), frmMain->settings().pepperCores());
    if (digest != users.fieldByName(QStringLiteral("user_pass")).asString()) {
        Boodskap(QStringLiteral("Password not correct."));
        edtPassword->setFocus();
        return;
    }
    // The id is read before Login starts, which matters because Login reuses the same query. The
    // main window is brought up to date while the dialog is still open.
    frmMain->Login(int(users.fieldByName(QStringLiteral("ID")).asInteger()));
    accept();
}

void TfrmMain::acLoginExecute()
{
    // The icon text doubles as the state, so it must stay exactly "Login" while nobody is logged
    // in. The menu text would not do, as it carries an accelerator: "&Login".
    if (acLogin->iconText() == QLatin1String("Login")) {
        TfrmLogin frmLogin(this);
        ExecModal(frmLogin);
    } else {
        Logout();
    }
}

namespace {

void setCommandCaption(QAction* command, const QString& caption, const QString& menuCaption)
{
    command->setIconText(caption);
    command->setText(menuCaption);
}

} // namespace

void TfrmMain::Login(int NewUserID)
{
    qrWP_Users.sql().clear();
    qrWP_Users.sql() << QStringLiteral("Select user_login from wp_users where ID = ") + QString::number(NewUserID);
    qrWP_Users.open();
    // An unknown id leaves the window as it was, because nothing has been changed up to this
    // point.
    if (qrWP_Users.isEmpty()) {
        Boodskap(QStringLiteral("User could not be found to log in."));
        return;
    }
    setWindowTitle(QStringLiteral("Tarvenholt - [User: ")
                   + qrWP_Users.fieldByName(QStringLiteral("user_login")).asString() + QLatin1Char(']'));
    // Must come before RefreshFilters, whose company query selects by this id.
    UserID = NewUserID;
    setCommandCaption(acLogin, QStringLiteral("Logout"), QStringLiteral("&Logout"));
    pnlFilters->show();
    for (QAction* setup : {acCompanies, acAccess, acCostCentres, acFinancialYears})
        setup->setEnabled(true);
    acBackup->setVisible(AdministersEveryCompany());
    {
        // Showing tabs can change the current one, which would run RefreshFilters halfway through.
        // The block ends before the single call below.
        const QSignalBlocker quiet(pcMain);
        pcMain->setTabVisible(pcMain->indexOf(tsTrialBalance), true);
        pcMain->setTabVisible(pcMain->indexOf(tsJournalEntries), true);
        pcMain->setTabVisible(pcMain->indexOf(tsStatements), true);
    }
    RefreshFilters();
}

// Hides what needs a user and goes back to the welcome page. The filter lists keep their contents
// while hidden and are filled again by the next login.
void TfrmMain::Logout()
{
    UserID = 0;
    setCommandCaption(acLogin, QStringLiteral("Login"), QStringLiteral("&Login"));
    setWindowTitle(QStringLiteral("Tarvenholt"));
    pnlFilters->hide();
    for (QAction* setup : {acCompanies, acAccess, acCostCentres, acFinancialYears})
        setup->setEnabled(false);
    acBackup->setVisible(false);
    // Held to the end of the method: moving to the welcome page would otherwise start
    // RefreshFilters with UserID 0.
    const QSignalBlocker quiet(pcMain);
    pcMain->setTabVisible(pcMain->indexOf(tsTrialBalance), false);
    pcMain->setTabVisible(pcMain->indexOf(tsJournalEntries), false);
    pcMain->setTabVisible(pcMain->indexOf(tsStatements), false);
    pcMain->setCurrentWidget(tsWelcome);
}
