#pragma once

#include "platform/data/Query.h"
#include "shared/Settings.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;
class DataSource;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class StringGrid;

// Column indexes of the trial balance grid, set once when the main window is made.
struct rTB {
    int PostingType = 0;
    int CompanyName = 0;
    int CostCentreNumber = 0;
    int CostCentreDescription = 0;
    int ObjectNumber = 0;
    int ObjectDescription = 0;
    int Level = 0;
    int UseForAccount = 0;
    int AccountDescription = 0;
    int Classification = 0;
    int OpeningBalance = 0;
};
extern rTB TB;

// The one main window: it owns the connection, the named queries every window shares, the
// logged-in user and the filter bar's choice of company, year and period. Pages and commands
// that belong to a register, the journal or the trial balance are members defined in their own
// folders, so this file knows none of them.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    // Opens the connection; a database that cannot be reached throws db::DbError.
    explicit TfrmMain(const Settings& settings, QWidget* parent = nullptr);
    ~TfrmMain() override;

    const Settings& settings() const { return m_settings; }
    int userId() const { return UserID; }
    // Set by "Exit" and by a stored access level that could not be read: the program ends
    // after the current action and keeps its layout unsaved.
    bool isTerminating() const { return m_terminating; }

    // The connection and the queries shared by every window.
    std::unique_ptr<db::Connection> fdcMain;
    db::Query qrWP_Users;
    db::Query qrWP_UserMeta;
    db::Query qrCompanies;
    db::Query qrAccess;
    db::Query qrCostCentres;
    db::Query qrAccounts;
    db::Query qrObjects;
    db::Query qrFinancialYears;
    db::Query qrFinancialPeriods;
    db::Query qrTransactions;
    db::Query qrTransactionDetails;
    DataSource* dsTransactions = nullptr;

    // Commands
    QMenuBar* ammbMain = nullptr;
    QAction* acLogin = nullptr;
    QAction* acCreateUser = nullptr;
    QAction* acExit = nullptr;
    QAction* acCompanies = nullptr;
    QAction* acAccess = nullptr;
    QAction* acCostCentres = nullptr;
    QAction* acFinancialYears = nullptr;
    QAction* acBackup = nullptr;   // shown only to an administrator of every company

    // Filter bar
    QWidget* pnlFilters = nullptr;
    QLabel* lblCompany = nullptr;
    QComboBox* cbCompany = nullptr;
    QLabel* lblFinancialYear = nullptr;
    QComboBox* cbFinancialYear = nullptr;
    QLabel* lblFinancialPeriod = nullptr;
    QComboBox* cbFinancialPeriod = nullptr;
    QFrame* bDates = nullptr;
    QLabel* lblPeriodStartDate = nullptr;
    QLabel* lblPeriodEndDate = nullptr;
    QLabel* lblPeriodOpen = nullptr;

    // Pages
    QTabWidget* pcMain = nullptr;
    QWidget* tsWelcome = nullptr;
    QLabel* lblWelcome = nullptr;
    QWidget* tsTrialBalance = nullptr;
    QPushButton* btnAccounts = nullptr;
    QPushButton* btnExportTrialBalance = nullptr;
    QPushButton* btnJournalLines = nullptr;
    QAction* acJournalLines = nullptr;
    QCheckBox* chkHideRowsWithoutAmounts = nullptr;
    StringGrid* sgTB = nullptr;
    QWidget* tsJournalEntries = nullptr;
    QPushButton* btnNewJournalEntry = nullptr;
    QPushButton* btnEditEntry = nullptr;
    QPushButton* btnViewEntry = nullptr;
    QPushButton* btnPostPeriod = nullptr;
    QTableView* dbgJournalEntries = nullptr;
    QLineEdit* edtFindJournalEntry = nullptr;
    QLabel* lblJournalEntryInfo = nullptr;
    // The statements page, and the print-outs of every report (defined in orvane/trialbalance/)
    QWidget* tsStatements = nullptr;
    QComboBox* cbStatement = nullptr;
    QCheckBox* chkStatementHideRows = nullptr;
    StringGrid* sgStatement = nullptr;
    QPushButton* btnExportStatements = nullptr;
    QPushButton* btnPrintStatement = nullptr;
    QPushButton* btnStatementJournalLines = nullptr;
    QAction* acStatementJournalLines = nullptr;
    QPushButton* btnPrintTrialBalance = nullptr;
    QPushButton* btnPrintJournalList = nullptr;
    QPushButton* btnPrintJournalEntry = nullptr;
    std::shared_ptr<struct StatementsShown> statementsShown;

    // Login and logout
    void acLoginExecute();
    void acExitExecute();
    void Login(int NewUserID);
    void Logout();

    // Access questions, for the company chosen in the filter bar
    bool TestAccess(const QString& field, const QString& access);
    int AccessToInt(const QString& Access);
    bool TestSetupAccess();
    QString SelCompany() const;

    // Filter bar
    void RefreshFilters();
    void RefreshFilterscbCompanies();
    void RefreshFilterscbFinancialYear();
    int RefreshFiltersSelectFinancialYear();
    void RefreshFilterscbFinancialPeriod();
    void RefreshFiltersFinancialPeriodInformation();
    // The ids of the company list's entries after "All", in list order.
    QList<int> ListedCompanyIds() const;

    void lblWelcomeClick();

    // Defined with their pages and registers.
    void RefreshFilterstsTrialBalance();
    void sgTBDrawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    // The grid row of sgTB at the top of its selection (the current row when nothing is
    // selected); -1 when there is none.
    int sgTBTopRow() const;
    // Hides, while the option is on, every row of sgTB whose amounts are all zero, but keeps
    // an object row above any row that shows; the cells stay as computed.
    void chkHideRowsWithoutAmountsClick();
    void RefreshFilterstsJournalEntries();
    // The entries of the selected year that the find box's text finds, in the journal list.
    void edtFindJournalEntryExecute();
    void buildReportPages();
    void RefreshFilterstsStatements();
    void chkStatementHideRowsClick();
    void btnStatementJournalLinesClick();
    void btnExportStatementsClick();
    void btnPrintStatementClick();
    void btnPrintTrialBalanceClick();
    void btnPrintJournalListClick();
    void btnPrintJournalEntryClick();
    void btnAccountsClick();
    // The journal lines behind the current amount cell of sgTB.
    void btnJournalLinesClick();
    void btnExportTrialBalanceClick();
    void btnNewJournalEntryClick();
    // Posts every unposted entry of the selected company and period, after asking.
    void btnPostPeriodClick();
    // Enter or a double-click on a listed entry: an unposted one opens for correcting when the
    // user may, any other read-only.
    void dbgJournalEntriesDblClick();
    void btnEditEntryClick();
    void btnViewEntryClick();
    // What a new journal entry needs: a specific company, the chosen period open, "create"
    // access and the company's accounts. False after telling the user what is missing.
    bool JournalEntryMayBeCreated();
    void acCompaniesExecute();
    void acCostCentresExecute();
    void acFinancialYearsExecute();
    void lblFinancialPeriodClick();
    void acCreateUserExecute();
    void acAccessExecute();
    // A backup of the whole database through this connection (orvane/backup).
    bool AdministersEveryCompany();
    void acBackupExecute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildFilterPanel();
    void buildPages();
    void FormCreate();
    // Runs a handler the way every event of the window runs: an error that escapes it is
    // shown in the default error box and the program goes on.
    template<class Sender, class Signal>
    void connectHandler(const Sender* sender, Signal signal, void (TfrmMain::*handler)());

    Settings m_settings;
    int UserID = 0;
    bool m_terminating = false;
};

extern TfrmMain* frmMain;
