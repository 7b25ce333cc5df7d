// The accounts register, opened from the trial balance on the selected object.

#include "Accounts.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"

#include <QComboBox>

// Refuses in turn for a missing company, an unsuitable object and missing access, each with its
// own message; the register is made only after all three tests pass.
void TfrmMain::btnAccountsClick()
{
    if (comboId(cbCompany) <= 0) {
        Boodskap(QStringLiteral("Please select/create a spesific company first."));
        return;
    }
    // The cell must read "Yes" exactly, as this comparison heeds letter case.
    if (sgTB->cell(TB.UseForAccount, sgTBTopRow()) != QLatin1String("Yes")) {
        Boodskap(QStringLiteral("Select an object that can be used for an account."));
        return;
    }
    if (!TestAccess(QStringLiteral("trial balance"), QStringLiteral("create"))) {
        Boodskap(QStringLiteral("You must have \"create\" access to the trial balance on this company to access "
                                "this function."));
        return;
    }
    {
        // The form is gone before RefreshFilters runs.
        TfrmAccounts form(this);
        ExecModal(form);
    }
    RefreshFilters();
}
