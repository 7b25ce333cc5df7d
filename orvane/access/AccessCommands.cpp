// The two commands of the main window that open user registration and the access register.

#include "Access.h"
#include "CreateUser.h"
#include "orvane/main/Main.h"
#include "shared/gui/ExecModal.h"

#include <QComboBox>

void TfrmMain::acCreateUserExecute()
{
    // Registering logs nobody in and changes no company, so nothing is refreshed.
    TfrmCreateUser frmCreateUser(this);
    ExecModal(frmCreateUser);
}

void TfrmMain::acAccessExecute()
{
    if (!TestSetupAccess())
        return;
    {
        TfrmAccess frmAccess(this);
        frmAccess.setWindowTitle(QStringLiteral("Access - ") + cbCompany->currentText());
        ExecModal(frmAccess);
    }
    RefreshFilters();
}
