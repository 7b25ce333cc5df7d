// The access questions every register, list and command asks, for the logged-in user and the
// company (or all companies) chosen in the filter bar.

#include "Conditions.h"
#include "Main.h"
#include "platform/ui/ComboId.h"
#include "shared/gui/Boodskap.h"

#include <QComboBox>
#include <QCoreApplication>

// Administrator rights in all the rows found grant access outright. Otherwise the level in the
// given field decides, and no row at all means no access.
bool TfrmMain::TestAccess(const QString& field, const QString& access)
{
    const int company = comboId(cbCompany);
    if (company == NoComboId)
        return false;   // no company listed: nothing to grant
    qrAccess.sql().clear();
    qrAccess.sql() << "SELECT * FROM access WHERE"
                   << QStringLiteral("(`wp_user id` = ") + QString::number(UserID) + QLatin1Char(')');
    // A positive id is one company; otherwise the rows of all the listed companies are read.
    if (company > 0)
        qrAccess.sql() << QStringLiteral(" and (`company id` = ") + QString::number(company) + QLatin1Char(')');
    else
        qrAccess.sql() << AnyOfConditionLines(QStringLiteral("`company id`"), ListedCompanyIds());
    qrAccess.open();
    if (qrAccess.isEmpty())
        return false;

    bool AllAdmin = true;
    for (qrAccess.first(); !qrAccess.eof(); qrAccess.next())
        if (qrAccess.fieldByName(QStringLiteral("administrator")).asString() != QLatin1String("Yes"))
            AllAdmin = false;
    if (AllAdmin)
        return true;

    const int required = AccessToInt(access);
    bool granted = true;
    // The weakest row decides: levels 2, 2 and 1 against a required 2 give no access. An
    // administrator's row is judged by its field too when another row is not an administrator's.
    for (qrAccess.first(); !qrAccess.eof(); qrAccess.next())
        if (AccessToInt(qrAccess.fieldByName(field).asString()) < required)
            granted = false;
    return granted;
}

int TfrmMain::AccessToInt(const QString& Access)
{
    const int level = AccessLevelNumber(Access);
    if (level < 0) {
        Boodskap(UnknownAccessLevelMessage(Access));
        // The program ends once the current action is handled, leaving its layout unsaved.
        m_terminating = true;
        // This only asks the event loop to end, so the function still returns. The negative level
        // counts as lower than a known one when TestAccess compares it.
        QCoreApplication::exit(1);
    }
    return level;
}

// Unlike TestAccess, this needs one particular company and tells the user itself why it refuses.
bool TfrmMain::TestSetupAccess()
{
    const int company = comboId(cbCompany);
    if (company <= 0) {
        Boodskap(QStringLiteral("Please select/create a spesific company first."));
        return false;
    }
    qrAccess.sql().clear();
    qrAccess.sql() << "SELECT id FROM access WHERE"
                   << "(administrator = \"Yes\")"
                   << QStringLiteral("and (`wp_user id` = ") + QString::number(UserID) + QLatin1Char(')')
                   << QStringLiteral("and (`company id` = ") + QString::number(company) + QLatin1Char(')');
    qrAccess.open();
    if (!qrAccess.isEmpty())
        return true;
    Boodskap(QStringLiteral("You need administrator access to use this function."));
    return false;
}

// The text may also stand for no company or for all of them, so it is not necessarily a company's
// id.
QString TfrmMain::SelCompany() const
{
    return QString::number(comboId(cbCompany));
}
