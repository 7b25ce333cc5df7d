// The filter bar: the company, financial year and period every page and register works in.

#include "Conditions.h"
#include "Main.h"
#include "platform/ui/ComboId.h"
#include "base/Dates.h"
#include "shared/gui/LoadFieldToCB.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

namespace {

// Today by this computer's clock, as a quoted date ready to stand in a statement.
QString quotedToday()
{
    return QLatin1Char('"') + DateToMySQLDate(QDate::currentDate()) + QLatin1Char('"');
}

} // namespace

// Starts at 1 because entry 0 is the "All" choice, which is no company. With the entries All, 4
// and 7 the result is {4, 7}.
QList<int> TfrmMain::ListedCompanyIds() const
{
    QList<int> ids;
    for (int i = 1; i < cbCompany->count(); ++i)
        ids << cbCompany->itemData(i).toInt();
    return ids;
}

// Works from left to right, because the year query uses the chosen company and the period query
// uses the chosen year. The two queries for periods share qrFinancialPeriods, so the period found
// for today has to travel in FinPeriod: filling the period list reopens that query and loses the
// row.
void TfrmMain::RefreshFilters()
{
    RefreshFilterscbCompanies();
    RefreshFilterscbFinancialYear();
    const int FinPeriod = RefreshFiltersSelectFinancialYear();
    RefreshFilterscbFinancialPeriod();
    // FinPeriod is 0 when a year was already selected or no live period covers today. A period
    // still selected after the list was refilled takes precedence over it.
    if (cbFinancialPeriod->count() > 0 && cbFinancialPeriod->currentIndex() < 0 && FinPeriod != 0)
        selectComboId(cbFinancialPeriod, FinPeriod);
    // The last resort is the first period of the list, for instance when the year was chosen by
    // hand and none of its periods is selected yet.
    if (cbFinancialPeriod->currentIndex() < 0 && cbFinancialPeriod->count() > 0) {
        const QSignalBlocker quiet(cbFinancialPeriod);
        cbFinancialPeriod->setCurrentIndex(0);
    }
    RefreshFiltersFinancialPeriodInformation();
    // Refreshes just the page in view. Another page catches up when its tab is chosen, since the
    // tab change runs RefreshFilters again.
    if (pcMain->currentWidget() == tsTrialBalance)
        RefreshFilterstsTrialBalance();
    else if (pcMain->currentWidget() == tsJournalEntries)
        RefreshFilterstsJournalEntries();
    else if (pcMain->currentWidget() == tsStatements)
        RefreshFilterstsStatements();
}

// Lists the companies the logged-in user has been given access to; UserID must therefore be set
// before this runs.
void TfrmMain::RefreshFilterscbCompanies()
{
    qrCompanies.sql().clear();
    qrCompanies.sql() << "SELECT companies.id, `company name`"
                      << "FROM access, companies WHERE"
                      << QStringLiteral("(access.`wp_user id` = ") + QString::number(UserID) + QLatin1Char(')')
                      << "and (access.`company id` = companies.id)"
                      << "and (access.`access company` = \"Yes\")"
                      << "ORDER BY companies.id";
    qrCompanies.open();
    LoadFieldToCB(cbCompany, qrCompanies, QStringLiteral("id"), QStringLiteral("company name"), true);
    // Entry 0 stands in when nothing is selected, and the blocker keeps this choice from being
    // announced as a change.
    if (cbCompany->currentIndex() < 0 && cbCompany->count() > 0) {
        const QSignalBlocker quiet(cbCompany);
        cbCompany->setCurrentIndex(0);
    }
}

void TfrmMain::RefreshFilterscbFinancialYear()
{
    const int company = comboId(cbCompany);
    // No selection at all is different from id 0, which is the "All" entry: the first empties the
    // year list, the second asks for the years of all listed companies.
    if (company == NoComboId) {
        cbFinancialYear->clear();
        return;
    }
    qrFinancialYears.sql().clear();
    qrFinancialYears.sql()
        << "SELECT `financial years`.`id`, `financial year description`, `company name`, "
           "CONCAT(`company name`, \" - \", `financial year description`) AS `full description`"
        << "FROM `financial years`, `companies` WHERE"
        << "(companies.id = `financial years`.`company id`)";
    if (company != 0)
        qrFinancialYears.sql() << QStringLiteral(" and (`company id` = ") + QString::number(company) + QLatin1Char(')');
    else
        qrFinancialYears.sql() << AnyOfConditionLines(QStringLiteral("`company id`"), ListedCompanyIds());
    // The order matters beyond display: RefreshFiltersSelectFinancialYear falls back to the last
    // entry, which is the year with the highest id.
    qrFinancialYears.sql() << "ORDER BY `id`";
    qrFinancialYears.open();
    LoadFieldToCB(cbFinancialYear, qrFinancialYears, QStringLiteral("id"), QStringLiteral("full description"), false);
}

// Chooses a year when the list has none selected: first the year of a live period that covers
// today, otherwise the last in the list. Returns the id of that period, or 0 when there was
// nothing to choose or no period matched.
int TfrmMain::RefreshFiltersSelectFinancialYear()
{
    if (cbFinancialYear->currentIndex() >= 0 || cbFinancialYear->count() == 0)
        return 0;
    QList<int> years;
    for (int i = 0; i < cbFinancialYear->count(); ++i)
        years << cbFinancialYear->itemData(i).toInt();
    // A period removed from its year (flagged deleted) may still cover today, and so may a
    // live period of the next year: only a live one may answer for today.
    qrFinancialPeriods.sql().clear();
    qrFinancialPeriods.sql() << "SELECT id, `financial year id` FROM `financial periods` WHERE"
                             << QStringLiteral("(`start date` <= ") + quotedToday() + QLatin1Char(')')
                             << QStringLiteral("and (`end date` >= ") + quotedToday() + QLatin1Char(')')
                             << "and (`period deleted` = \"No\")";
    // One year gives a single condition. For the years 5 and 8 the lines are "and ((`financial
    // year id` = 5)", "or (`financial year id` = 8)" and ")"; the empty indent leaves out the
    // leading space.
    if (years.size() == 1)
        qrFinancialPeriods.sql() << QStringLiteral("and (`financial year id` = ") + QString::number(years[0]) + QLatin1Char(')');
    else
        qrFinancialPeriods.sql() << AnyOfConditionLines(QStringLiteral("`financial year id`"), years, QString());
    qrFinancialPeriods.open();

    int FinPeriod = 0;
    // The first row decides, also when periods of several companies cover today. The year and the
    // period come from the same row, so they belong together.
    if (!qrFinancialPeriods.isEmpty()) {
        selectComboId(cbFinancialYear, int(qrFinancialPeriods.fieldByName(QStringLiteral("financial year id")).asInteger()));
        FinPeriod = int(qrFinancialPeriods.fieldByName(QStringLiteral("id")).asInteger());
    }
    // Reached when no period matched or the matching year could not be selected. With three years
    // in the list this selects index 2.
    if (cbFinancialYear->currentIndex() < 0) {
        const QSignalBlocker quiet(cbFinancialYear);
        cbFinancialYear->setCurrentIndex(cbFinancialYear->count() - 1);
    }
    return FinPeriod;
}

// Fills the period list for the selected year. Without a year the list is emptied and the labels
// go back to bare captions, so no dates of an earlier choice remain.
void TfrmMain::RefreshFilterscbFinancialPeriod()
{
    const int year = comboId(cbFinancialYear);
    if (year == NoComboId) {
        cbFinancialPeriod->clear();
        lblPeriodStartDate->setText(QStringLiteral("Start Date:"));
        lblPeriodEndDate->setText(QStringLiteral("End Date"));
        lblPeriodOpen->setText(QStringLiteral("Period Open:"));
        return;
    }
    qrFinancialPeriods.sql().clear();
    qrFinancialPeriods.sql() << "SELECT id, `period description`, `start date`, `end date`, `period open` "
                                "FROM `financial periods` WHERE"
                             << QStringLiteral("(`financial year id` = ") + QString::number(year) + QLatin1Char(')');
    qrFinancialPeriods.open();
    LoadFieldToCB(cbFinancialPeriod, qrFinancialPeriods, QStringLiteral("id"), QStringLiteral("period description"), false);
}

// Reads the selected period again by its id, because the list query may stand on a different row
// than the one selected. This leaves qrFinancialPeriods open on that one period.
void TfrmMain::RefreshFiltersFinancialPeriodInformation()
{
    const int period = comboId(cbFinancialPeriod);
    if (period == NoComboId)
        return;
    qrFinancialPeriods.sql().clear();
    qrFinancialPeriods.sql() << "SELECT * FROM `financial periods` WHERE"
                             << QStringLiteral("(id = ") + QString::number(period) + QLatin1Char(')');
    qrFinancialPeriods.open();
    lblPeriodStartDate->setText(QStringLiteral("Start Date: ")
                                + DateToMyString(qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate()));
    lblPeriodEndDate->setText(QStringLiteral("End Date: ")
                              + DateToMyString(qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate()));
    lblPeriodOpen->setText(QStringLiteral("Period Open: ")
                           + qrFinancialPeriods.fieldByName(QStringLiteral("period open")).asString());
}
