/*
 * Sets up one small company in a fresh database, opens the main window on it as its administrator,
 * and makes the program's dialogs by name. The constructor stores the rows first and keeps the
 * company's id, the entry's id and the entry's date, which make() later uses to fill the viewing
 * dialogs. Both name lists hold names that make() matches exactly, so a new dialog needs an entry
 * in a list and a branch in make().
 */
#include "EveryDialog.h"

#include "orvane/access/Access.h"
#include "orvane/access/AccessAddUser.h"
#include "orvane/access/ChangeUserAccess.h"
#include "orvane/access/CreateUser.h"
#include "orvane/journal/JournalEntry.h"
#include "orvane/journal/JournalEntryView.h"
#include "orvane/main/Login.h"
#include "orvane/registers/Account.h"
#include "orvane/registers/Accounts.h"
#include "orvane/registers/Companies.h"
#include "orvane/registers/Company.h"
#include "orvane/registers/CostCentre.h"
#include "orvane/registers/CostCentres.h"
#include "orvane/registers/FinancialYear.h"
#include "orvane/registers/FinancialYears.h"
#include "orvane/trialbalance/JournalLines.h"
#include "orvane/trialbalance/ReportPrintCommands.h"
#include "orvane/trialbalance/StatementsPage.h"
#include "platform/ui/ComboId.h"

#include <QComboBox>

EveryDialog::EveryDialog()
{
    const int user = sample::addUser(*db, "annie", "annie@example.com", "Secret#1");
    m_alpha = sample::addCompany(*db, "Alpha Ltd");
    sample::grantAdmin(*db, m_alpha, user);
    // The year starts on 1 January of the current year, so the entry 14 days later falls on 15
    // January, inside the first period.
    const QDate start(QDate::currentDate().year(), 1, 1);
    sample::addYear(*db, m_alpha, "FY Alpha", start);
    const int headOffice = sample::addCostCentre(*db, m_alpha, 100, "Head Office");
    const int land = sample::addAccount(*db, headOffice, 11111, "Land");
    const int bank = sample::addAccount(*db, headOffice, 12510, "Current account");
    m_entryDate = start.addDays(14);
    // The two amounts cancel out, 125000.00 against -125000.00, because addEntry() stores lines as
    // given without checking that they balance.
    m_entry = sample::addEntry(*db, m_alpha, 7, m_entryDate,
                               {{land, "125000.00", "Plot bought"}, {bank, "-125000.00", "Paid to the seller"}},
                               "Plot on the harbour road");
    // This comes before the login and the company choice, since loginAs() and window() both
    // dereference the window made here.
    openWindow();
    loginAs(user);
    selectComboId(window().cbCompany, m_alpha);
    window().RefreshFilters();
}

// Defined here, where TfrmAccess is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
EveryDialog::~EveryDialog() = default;

QStringList EveryDialog::inputDialogs()
{
    return {"frmLogin", "frmCreateUser", "frmCompanies", "frmCompany", "frmCostCentres", "frmCostCentre",
            "frmAccounts", "frmAccount", "frmFinancialYears", "frmFinancialYear", "frmJournalEntry", "frmAccess",
            "frmAccessAddUser", "frmChangeUserAccess"};
}

QStringList EveryDialog::viewingDialogs()
{
    return {"frmJournalLines", "frmJournalEntryView", "frmPrintPreview"};
}

// The caller owns the dialog returned. A name that matches no branch gives null.
std::unique_ptr<QDialog> EveryDialog::make(const QString& name)
{
    TfrmMain* w = &window();
    if (name == "frmLogin")
        return std::make_unique<TfrmLogin>(w);
    if (name == "frmCreateUser")
        return std::make_unique<TfrmCreateUser>(w);
    if (name == "frmCompanies")
        return std::make_unique<TfrmCompanies>(w);
    if (name == "frmCompany")
        return std::make_unique<TfrmCompany>(w);
    if (name == "frmCostCentres")
        return std::make_unique<TfrmCostCentres>(w);
    if (name == "frmCostCentre")
        return std::make_unique<TfrmCostCentre>(w);
    if (name == "frmAccounts")
        return std::make_unique<TfrmAccounts>(w);
    if (name == "frmAccount")
        return std::make_unique<TfrmAccount>(w);
    if (name == "frmFinancialYears")
        return std::make_unique<TfrmFinancialYears>(w);
    if (name == "frmFinancialYear")
        return std::make_unique<TfrmFinancialYear>(w);
    if (name == "frmJournalEntry")
        return std::make_unique<TfrmJournalEntry>(w);
    if (name == "frmJournalEntryView")
        return std::make_unique<TfrmJournalEntryView>(m_entry, w);
    if (name == "frmJournalLines") {
        TBCell cell;
        cell.companyIds << m_alpha;
        cell.objectNumbers << 11111;
        cell.costCentreNumber = 100;
        cell.yearStart = QDate(m_entryDate.year(), 1, 1);
        cell.periodStart = QDate(m_entryDate.year(), m_entryDate.month(), 1);
        // Going a month forward and a day back finds the month's last day whatever its length: 1
        // January becomes 1 February, then 31 January.
        cell.periodEnd = cell.periodStart.addMonths(1).addDays(-1);
        // The heading and the amount are fixed text, so they must be changed together with the
        // account, cost centre and entry stored by the constructor.
        return std::make_unique<TfrmJournalLines>(
            cell, "Object 11111 Land, cost centre 100 Head Office: January, Alpha Ltd", "125000", w);
    }
    if (name == "frmPrintPreview") {
        PrintedReport report = VoucherReport(*w->fdcMain, m_entry);
        FillReportHead(*w, report);
        return std::make_unique<TfrmPrintPreview>(report, w);
    }
    if (name == "frmAccess")
        return std::make_unique<TfrmAccess>(w);
    // The two dialogs below take a reference to an access register, so it is kept in a member,
    // made on first need and shared by later calls.
    if (!m_access)
        m_access = std::make_unique<TfrmAccess>(w);
    if (name == "frmAccessAddUser")
        return std::make_unique<TfrmAccessAddUser>(*m_access);
    if (name == "frmChangeUserAccess")
        return std::make_unique<TfrmChangeUserAccess>(*m_access);
    return nullptr;
}
