/*
 * Builds the main window and ties its commands, filters and pages to their handlers. The
 * constructor opens the database, checks its schema version, creates the menus, filter panel and
 * pages, and then lets FormCreate restore the layout and enter the logged-out state. The queries
 * share one connection and serve the filters, the pages and other windows, which reach them
 * through frmMain. Menu items and links run handlers directly, while a filter choice or a tab
 * change leads to RefreshFilters. Closing the window saves its layout, except after the Exit
 * command.
 */
#include "Main.h"

#include "ListWindow.h"

#include "orvane/db/SchemaVersion.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/StringGrid.h"
#include "shared/AppTitle.h"
#include "shared/gui/FitToText.h"
#include "shared/gui/Layout.h"
#include "shared/gui/RunHandler.h"
#include "shared/gui/WindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

rTB TB;
TfrmMain* frmMain = nullptr;

namespace {

// Installed as the database layer's busy hook. Override cursors form a stack in Qt, so each call
// with true needs a later call with false, or the wait cursor stays.
void showWaitCursor(bool busy)
{
    // Without a GUI application there is no cursor to set, and a plain QCoreApplication is left
    // alone.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

// Wraps a member function without parameters so that signals of different senders can share one
// way of connecting. The window is the context object of the connection.
template<class Sender, class Signal>
void TfrmMain::connectHandler(const Sender* sender, Signal signal, void (TfrmMain::*handler)())
{
    OnEvent(sender, signal, this, [this, handler] { (this->*handler)(); });
}

// The queries are made from *fdcMain, so the connection has to be declared before them in the
// class: members are initialized in the order of declaration, not in the order of this list.
TfrmMain::TfrmMain(const Settings& settings, QWidget* parent)
    : QMainWindow(parent)
    , fdcMain(db::Connection::openMariaDb(settings.database()))
    , qrWP_Users(*fdcMain)
    , qrWP_UserMeta(*fdcMain)
    , qrCompanies(*fdcMain)
    , qrAccess(*fdcMain)
    , qrCostCentres(*fdcMain)
    , qrAccounts(*fdcMain)
    , qrObjects(*fdcMain)
    , qrFinancialYears(*fdcMain)
    , qrFinancialPeriods(*fdcMain)
    , qrTransactions(*fdcMain)
    , qrTransactionDetails(*fdcMain)
    , m_settings(settings)
{
    // Before anything is shown: on a database of another schema version the pages would fail
    // statement by statement on tables that are not there yet or have changed.
    RequireSchemaVersion(*fdcMain, settings.database().database);
    // Set before the parts are built, because code outside this class reaches the settings and
    // queries through this pointer.
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppTitle);
    setFont(DesignFont());
    db::setBusyHook(showWaitCursor);

    buildMenus();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildFilterPanel();
    buildPages();
    // The panel and the tabs exist only after the two build calls above. The stretch of 1 gives
    // spare height to the pages, while the panel keeps its fixed height.
    column->addWidget(pnlFilters);
    column->addWidget(pcMain, 1);
    setCentralWidget(central);

    // The designed place and size; the window's layout file, when there is one, overrides them.
    move(411, 309);
    resize(1046, 531);
    // Comes last, since it restores the layout of finished widgets and calls Logout, which uses
    // the menu commands, the filter panel and the tabs.
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The hook is removed before the members are destroyed, so the closing of queries and
    // connection no longer calls it. The pointer is cleared only if it still refers to this
    // window.
    db::setBusyHook(nullptr);
    if (frmMain == this)
        frmMain = nullptr;
}

// Creates the commands first, then puts them in the menus, then connects them. The captions set
// here are also what acLoginExecute reads to tell login from logout.
void TfrmMain::buildMenus()
{
    ammbMain = Named(new QMenuBar(this), "ammbMain");
    QFont menuFont(QStringLiteral("Segoe UI"));
    menuFont.setPointSize(9);
    ammbMain->setFont(menuFont);
    setMenuBar(ammbMain);

    auto command = [this](const char* name, const QString& caption, const QString& category) {
        auto* action = Named(new QAction(caption, this), name);
        action->setProperty("category", category);
        return action;
    };
    acLogin = command("acLogin", QStringLiteral("Login"), QStringLiteral("User"));
    acCreateUser = command("acCreateUser", QStringLiteral("Create user"), QStringLiteral("User"));
    acExit = command("acExit", QStringLiteral("Exit"), QStringLiteral("User"));
    acCompanies = command("acCompanies", QStringLiteral("Companies"), QStringLiteral("Setup"));
    acAccess = command("acAccess", QStringLiteral("Access"), QStringLiteral("Setup"));
    acCostCentres = command("acCostCentres", QStringLiteral("Cost Centres"), QStringLiteral("Setup"));
    acFinancialYears = command("acFinancialYears", QStringLiteral("Financial Years"), QStringLiteral("Setup"));
    acBackup = command("acBackup", QStringLiteral("Backup"), QStringLiteral("Setup"));

    // Menu items show the command's caption with their own accelerator.
    auto item = [](QMenu* menu, QAction* action, const QString& menuCaption) {
        menu->addAction(action);
        // The plain caption has to be saved before the next line replaces it. For acCostCentres
        // the icon text becomes "Cost Centres" and the menu text "C&ost Centres".
        action->setIconText(action->text());
        action->setText(menuCaption);
    };
    QMenu* user = ammbMain->addMenu(QStringLiteral("&User"));
    user->setObjectName(QStringLiteral("mnuUser"));
    item(user, acLogin, QStringLiteral("&Login"));
    item(user, acCreateUser, QStringLiteral("&Create user"));
    user->addSeparator();
    item(user, acExit, QStringLiteral("&Exit"));
    QMenu* setup = ammbMain->addMenu(QStringLiteral("&Setup"));
    setup->setObjectName(QStringLiteral("mnuSetup"));
    item(setup, acCompanies, QStringLiteral("&Companies"));
    item(setup, acAccess, QStringLiteral("&Access"));
    item(setup, acCostCentres, QStringLiteral("C&ost Centres"));
    item(setup, acFinancialYears, QStringLiteral("&Financial Years"));
    setup->addSeparator();
    item(setup, acBackup, QStringLiteral("&Backup..."));
    // Stays hidden until Login finds that the user administers every company.
    acBackup->setVisible(false);

    connectHandler(acLogin, &QAction::triggered, &TfrmMain::acLoginExecute);
    connectHandler(acCreateUser, &QAction::triggered, &TfrmMain::acCreateUserExecute);
    connectHandler(acExit, &QAction::triggered, &TfrmMain::acExitExecute);
    connectHandler(acCompanies, &QAction::triggered, &TfrmMain::acCompaniesExecute);
    connectHandler(acAccess, &QAction::triggered, &TfrmMain::acAccessExecute);
    connectHandler(acCostCentres, &QAction::triggered, &TfrmMain::acCostCentresExecute);
    connectHandler(acFinancialYears, &QAction::triggered, &TfrmMain::acFinancialYearsExecute);
    connectHandler(acBackup, &QAction::triggered, &TfrmMain::acBackupExecute);
}

// Lays out the filter bar at fixed positions. Each list is 200 wide with a gap of 6 after it: 8 +
// 200 + 6 = 214, then 420, then 626 for the dates frame.
void TfrmMain::buildFilterPanel()
{
    pnlFilters = Named(new QWidget(this), "pnlFilters");
    pnlFilters->setFixedHeight(54);

    auto link = [this](const char* name, const QString& caption, int x, void (TfrmMain::*handler)()) {
        auto* label = Named(new ClickLabel(caption, pnlFilters), name);
        label->move(x, 8);
        connectHandler(label, &ClickLabel::clicked, handler);
        return label;
    };
    auto list = [this](const char* name, int x) {
        auto* combo = Named(new QComboBox(pnlFilters), name);
        combo->setGeometry(x, 24, 200, combo->sizeHint().height());
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // RefreshFilters can set these lists without calling itself.
        connectHandler(combo, &QComboBox::activated, &TfrmMain::RefreshFilters);
        return combo;
    };
    lblCompany = link("lblCompany", QStringLiteral("Company"), 8, &TfrmMain::acCompaniesExecute);
    cbCompany = list("cbCompany", 8);
    lblFinancialYear = link("lblFinancialYear", QStringLiteral("Financial Year"), 214,
                            &TfrmMain::acFinancialYearsExecute);
    cbFinancialYear = list("cbFinancialYear", 214);
    lblFinancialPeriod = link("lblFinancialPeriod", QStringLiteral("Financial Period"), 420,
                              &TfrmMain::lblFinancialPeriodClick);
    cbFinancialPeriod = list("cbFinancialPeriod", 420);

    bDates = Named(new QFrame(pnlFilters), "bDates");
    bDates->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The three labels are 14 high and start at 2, 16 and 30, so the last ends at 44, inside the
    // frame's height of 46.
    bDates->setGeometry(626, 4, 199, 46);
    // Inside the frame, so that the frame grows with the dates they show.
    auto label = [this](const char* name, const QString& caption, int y) {
        auto* l = Named(new QLabel(caption, bDates), name);
        l->setGeometry(8, y, 185, 14);
        return l;
    };
    lblPeriodStartDate = label("lblPeriodStartDate", QStringLiteral("Period Start Date:"), 2);
    lblPeriodEndDate = label("lblPeriodEndDate", QStringLiteral("Period End Date:"), 16);
    lblPeriodOpen = label("lblPeriodOpen", QStringLiteral("Period Open:"), 30);
}

// Builds the pages in the order of their tabs. The pages are created without a parent, and addTab
// hands them to the tab widget, which then owns them.
void TfrmMain::buildPages()
{
    pcMain = Named(new QTabWidget(this), "pcMain");

    tsWelcome = Named(new QWidget, "tsWelcome");
    auto* welcome = Named(new ClickLabel(QStringLiteral(
        "Welcome to Orvane Accounting.  For instructions on how to create your first company, please click here."),
        tsWelcome), "lblWelcome");
    welcome->move(17, 16);
    lblWelcome = welcome;
    connectHandler(welcome, &ClickLabel::clicked, &TfrmMain::lblWelcomeClick);
    pcMain->addTab(tsWelcome, QStringLiteral("Welcome"));

    // A page's buttons stand in a column at its left, at least as wide as designed and as wide as
    // the widest caption; what the page shows takes the rest.
    auto commandColumn = [](QWidget* page, const QList<QPushButton*>& buttons, int spacing) {
        auto* parts = new QGridLayout(page);
        parts->setContentsMargins(8, 8, 8, 8);
        parts->setHorizontalSpacing(spacing);
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        for (QPushButton* button : buttons) {
            button->setMinimumSize(154, 25);
            column->addWidget(button);
        }
        column->addStretch(1);
        // The buttons take column 0 across both rows, which leaves column 1 to the caller: row 0
        // for a narrow control and row 1 for the grid. The stretch added above keeps the buttons
        // at the top when the page is taller than they are.
        parts->addLayout(column, 0, 0, 2, 1);
        return parts;
    };

    tsTrialBalance = Named(new QWidget, "tsTrialBalance");
    // The rectangle is where the button starts out; the layout made by commandColumn places it
    // afterwards.
    btnAccounts = AddButton(tsTrialBalance, "btnAccounts", QStringLiteral("Accounts"), {8, 8, 154, 25}, this,
                            &TfrmMain::btnAccountsClick);
    btnExportTrialBalance = AddButton(tsTrialBalance, "btnExportTrialBalance", QStringLiteral("Export Trial Balance"),
                                      {8, 39, 154, 25}, this, &TfrmMain::btnExportTrialBalanceClick);
    btnExportTrialBalance->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    sgTB = Named(new StringGrid(tsTrialBalance), "sgTB");
    sgTB->setColCount(10);
    sgTB->setDefaultColWidth(90);
    sgTB->setDefaultRowHeight(20);
    sgTB->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgTB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chkHideRowsWithoutAmounts = Named(new QCheckBox(QStringLiteral("Hide rows without amounts"), tsTrialBalance),
                                      "chkHideRowsWithoutAmounts");
    KeepWithLayout(chkHideRowsWithoutAmounts);
    // The toggled signal also fires when code changes the box, not just on a click, so the handler
    // must cope with both.
    connectHandler(chkHideRowsWithoutAmounts, &QCheckBox::toggled, &TfrmMain::chkHideRowsWithoutAmountsClick);
    connectHandler(sgTB, &QTableWidget::cellDoubleClicked, &TfrmMain::btnAccountsClick);
    btnJournalLines = AddButton(tsTrialBalance, "btnJournalLines", QStringLiteral("Journal Lines"), {8, 70, 154, 25},
                                this, &TfrmMain::btnJournalLinesClick);
    // The option stands above the grid, which takes the rest of the page.
    QGridLayout* trialBalance =
        commandColumn(tsTrialBalance, {btnAccounts, btnExportTrialBalance, btnJournalLines}, 6);
    trialBalance->addWidget(chkHideRowsWithoutAmounts, 0, 1, Qt::AlignLeft);
    trialBalance->addWidget(sgTB, 1, 1);
    // Row 1 and column 1 take the spare space, so the grid grows with the window while the option
    // and the buttons keep their size.
    trialBalance->setRowStretch(1, 1);
    trialBalance->setColumnStretch(1, 1);
    // The same command on the grid's menu and on Ctrl+L anywhere on the page.
    acJournalLines = Named(new QAction(QStringLiteral("Journal Lines"), tsTrialBalance), "acJournalLines");
    acJournalLines->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // The shortcut works while the focus is on the page or on a widget inside it, so Ctrl+L does
    // nothing here when another page has the focus.
    acJournalLines->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connectHandler(acJournalLines, &QAction::triggered, &TfrmMain::btnJournalLinesClick);
    tsTrialBalance->addAction(acJournalLines);
    // The grid's context menu lists the actions of the grid itself, so the action has to be added
    // to it as well as to the page.
    sgTB->addAction(acJournalLines);
    sgTB->setContextMenuPolicy(Qt::ActionsContextMenu);
    pcMain->addTab(tsTrialBalance, QStringLiteral("Trial Balance"));

    tsJournalEntries = Named(new QWidget, "tsJournalEntries");
    btnNewJournalEntry = AddButton(tsJournalEntries, "btnNewJournalEntry", QStringLiteral("New Journal Entry"),
                                   {8, 8, 154, 25}, this, &TfrmMain::btnNewJournalEntryClick);
    btnEditEntry = AddButton(tsJournalEntries, "btnEditEntry", QStringLiteral("Edit Entry"), {8, 39, 154, 25}, this,
                             &TfrmMain::btnEditEntryClick);
    btnViewEntry = AddButton(tsJournalEntries, "btnViewEntry", QStringLiteral("View Entry"), {8, 70, 154, 25}, this,
                             &TfrmMain::btnViewEntryClick);
    btnPostPeriod = AddButton(tsJournalEntries, "btnPostPeriod", QStringLiteral("Post Period"), {8, 101, 154, 25},
                              this, &TfrmMain::btnPostPeriodClick);
    dbgJournalEntries = Named(new QTableView(tsJournalEntries), "dbgJournalEntries");
    dbgJournalEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgJournalEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgJournalEntries->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each entry names a field of qrTransactions, its heading and its column width. The names must
    // match the fields that the query delivers.
    dsTransactions = new DataSource(qrTransactions, {
        {QStringLiteral("company name"), QStringLiteral("Company Name"), 95, {}},
        {QStringLiteral("transaction number"), QStringLiteral("Journal Entry Number"), 117, {}},
        {QStringLiteral("transaction date"), QStringLiteral("Journal Entry Date"), 108, {}},
        {QStringLiteral("transaction description"), QStringLiteral("Journal Entry Description"), 129, {}},
        {QStringLiteral("posted"), QStringLiteral("Posted"), 50, {}},
        {QStringLiteral("created by"), QStringLiteral("Created By"), 63, {}},
        {QStringLiteral("edited by"), QStringLiteral("Edited By"), 58, {}},
        {QStringLiteral("posted by"), QStringLiteral("Posted By"), 68, {}},
        {QStringLiteral("debit amount"), QStringLiteral("Debit Amount"), 78, {}},
        {QStringLiteral("credit amount"), QStringLiteral("Credit Amount"), 77, {}},
    }, this);
    dsTransactions->setObjectName(QStringLiteral("dsTransactions"));
    dsTransactions->attach(dbgJournalEntries);
    QGridLayout* journalEntries =
        commandColumn(tsJournalEntries, {btnNewJournalEntry, btnEditEntry, btnViewEntry, btnPostPeriod}, 7);
    edtFindJournalEntry = Named(new QLineEdit(tsJournalEntries), "edtFindJournalEntry");
    edtFindJournalEntry->setPlaceholderText(
        QStringLiteral("Find in the year: JE number, description or amount, then Enter"));
    edtFindJournalEntry->setClearButtonEnabled(true);
    // The search starts on Enter and not while typing, so an unfinished text causes no query.
    connectHandler(edtFindJournalEntry, &QLineEdit::returnPressed, &TfrmMain::edtFindJournalEntryExecute);
    journalEntries->addWidget(edtFindJournalEntry, 0, 1);
    journalEntries->addWidget(dbgJournalEntries, 1, 1);
    journalEntries->setColumnStretch(1, 1);
    journalEntries->setRowStretch(1, 1);
    // Enter and a double-click open the entry: for correcting when it may be, else read-only.
    connectHandler(dbgJournalEntries, &QAbstractItemView::activated, &TfrmMain::dbgJournalEntriesDblClick);
    lblJournalEntryInfo = Named(new QLabel(QStringLiteral("~ No journal entries ~"), tsJournalEntries),
                                "lblJournalEntryInfo");
    // The label belongs to no layout and lies beneath the grid, so it can be seen only when the
    // grid is hidden.
    lblJournalEntryInfo->move(240, 48);
    lblJournalEntryInfo->lower();
    pcMain->addTab(tsJournalEntries, QStringLiteral("Journal Entries"));
    buildReportPages();

    // Connected after the pages are added, because adding the first tab already changes the
    // current one and would run RefreshFilters on a half-built window.
    connect(pcMain, &QTabWidget::currentChanged, this,
            [this] { RunHandler([this] { RefreshFilters(); }); });
}

// Brings the finished window into its starting state: saved layout first, then the logged-out
// state, then the column numbers of the trial balance grid.
void TfrmMain::FormCreate()
{
    // A damaged layout file costs the saved layout, never a usable window: the steps after it
    // run whatever the file holds.
    try {
        LoadForm(this);
    } catch (const LayoutFileError& e) {
        ShowError(e.message());
    }
    {
        // Keeps a change of tab during this step from running RefreshFilters before anyone has
        // logged in.
        const QSignalBlocker quiet(pcMain);
        IniForm(this, false);
    }
    KeepTextWhole(this);
    // Hides the filter bar and the pages that need a user, whichever tab was current before.
    Logout();
    // These numbers are the grid's column positions, counted from 0. Code that uses TB depends on
    // them, so moving a column means renumbering those after it.
    TB.PostingType = 0;
    TB.Classification = 1;
    TB.CompanyName = 2;
    TB.CostCentreNumber = 3;
    TB.ObjectNumber = 4;
    TB.CostCentreDescription = 5;
    TB.ObjectDescription = 6;
    TB.AccountDescription = 7;
    TB.Level = 8;
    TB.UseForAccount = 9;
    TB.OpeningBalance = 10;
    // The names and numbers stay in view while the amounts scroll sideways.
    sgTB->setFrozenCols(TB.ObjectDescription + 1);
}

// Saves the layout and accepts the close in any case. A layout file that cannot be written is
// reported but does not keep the window open.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!m_terminating) {
        try {
            SaveForm(this);
        } catch (const LayoutFileError& e) {
            ShowError(e.message());
        }
    }
    event->accept();
}

void TfrmMain::lblWelcomeClick()
{
    BrowseHelp(QStringLiteral("/blog/welcome-to-orvane-accounting"));
}

void TfrmMain::acExitExecute()
{
    // Ends at once: the close handler does not run, so no layout is written.
    m_terminating = true;
    // The flag is set before the event loop is told to end, so a close event that still arrives
    // skips SaveForm. The 0 becomes the result of exec().
    QCoreApplication::exit(0);
}
