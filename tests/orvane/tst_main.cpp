// The main window against the real server: start-up, layout files, login and logout, the
// access questions and the filter bar.

#include "MainWindowFixture.h"

#include "orvane/db/SchemaVersion.h"
#include "orvane/main/Conditions.h"
#include "orvane/main/Login.h"
#include "orvane/main/Startup.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QDir>
#include <QSettings>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Wraps the window's wait-cursor hook and notes the cursor while each request runs.
db::BusyHook windowHook = nullptr;
// Gets one entry for each call that announces the start of a request. The value -1 stands for "no
// override cursor", so a request without a wait cursor fails the later comparison instead of
// leaving a gap in the list.
QList<int> cursorsDuringRequests;
void recordingHook(bool busy)
{
    // The wrapped hook runs first, so a cursor that it sets is already in place when the shape is
    // read below. It is called without a null check: windowHook has to be filled before this
    // function is installed.
    windowHook(busy);
    if (busy)
        cursorsDuringRequests << (QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : -1);
}

// Gives the titles of the tabs that can be seen, in tab order. A hidden page stays in the tab
// widget and still counts in count(), so each one has to be asked.
QStringList visibleTabs(const QTabWidget* pages)
{
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            tabs << pages->tabText(i);
    return tabs;
}

// Today's calendar month as the first period of a year that contains today.
QDate monthStart(int monthsFromNow)
{
    const QDate today = QDate::currentDate();
    // Going to day 1 before moving by months keeps the result on a first day, with no clipping at
    // short months. On 31 March with -1 this gives 1 March, then 1 February.
    return QDate(today.year(), today.month(), 1).addMonths(monthsFromNow);
}

// The id of period `number` of `year`.
int periodId(db::Connection& c, int year, int number)
{
    // Finds a period by its number within the year, whether or not it is marked deleted, as the
    // query does not look at that flag.
    db::Query q(c);
    q.sql() << QStringLiteral("SELECT id FROM `financial periods` WHERE (`financial year id` = %1)").arg(year)
            << QStringLiteral("and (`period number` = %1)").arg(number);
    q.open();
    // 0 means that the year has no such period.
    return q.isEmpty() ? 0 : int(q["id"].asInteger());
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data runs first and fills
// the rows that its namesake reads with QFETCH. The class has no fields, so a test builds its own
// window, users and companies and takes nothing from an earlier test through the object.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // ---- start-up and layout ------------------------------------------------------------

    void startsLoggedOutAtTheDesignedPlace()
    {
        MainWindowFixture f;
        // The window is opened without a login and with no layout saved earlier in this test, so
        // what follows is the plain starting state: setup commands disabled, one visible tab, and
        // the designed position and size.
        TfrmMain& w = f.openWindow();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvenholt"));
        QVERIFY(w.pnlFilters->isHidden());
        // These commands stay disabled until someone logs in; login() checks two of them again
        // afterwards.
        for (QAction* setup : {w.acCompanies, w.acAccess, w.acCostCentres, w.acFinancialYears})
            QVERIFY(!setup->isEnabled());
        QVERIFY(w.acLogin->isEnabled() && w.acCreateUser->isEnabled() && w.acExit->isEnabled());
        QCOMPARE(w.acLogin->iconText(), QStringLiteral("Login"));
        QCOMPARE(visibleTabs(w.pcMain), QStringList{"Welcome"});
        QCOMPARE(w.pcMain->currentWidget(), w.tsWelcome);
        QCOMPARE(w.pos(), QPoint(411, 309));
        QCOMPARE(w.size(), QSize(1046, 531));
        QCOMPARE(w.sgTB->colWidth(0), 90);
        QCOMPARE(TB.OpeningBalance, 10);
        QCOMPARE(TB.Classification, 1);
        QCOMPARE(TB.AccountDescription, 7);
    }

    // The exit half has to come first. Closing the window writes the three files, after which
    // their absence could no longer be checked in the same fixture.
    void closingSavesTheLayoutAndExitDoesNot()
    {
        MainWindowFixture f;
        f.openWindow();
        f.window().acExitExecute();
        f.dropWindow();
        for (const char* file : {"frmMain", "sgTB", "dbgJournalEntries"})
            QVERIFY2(!QFile::exists(f.layoutFile(file)), file);

        // The file holds the outer size: the designed client area plus the window frame.
        const QSize outer = f.openWindow().frameGeometry().size();
        f.closeWindow();
        for (const char* file : {"frmMain", "sgTB", "dbgJournalEntries"})
            QVERIFY2(QFile::exists(f.layoutFile(file)), file);
        // The file is five lines, each ended by CR LF: left, top, outer width, outer height, and 0
        // for a window that is not maximised. restoresSavedLayoutWithinBounds shows the last line
        // as 1 for a maximised one.
        QCOMPARE(readFile(f.layoutFile("frmMain")),
                 QStringLiteral("411\r\n309\r\n%1\r\n%2\r\n0\r\n").arg(outer.width()).arg(outer.height()).toLatin1());
    }

    // Writes layout files by hand and checks what the next window makes of them, then takes the
    // maximised state through a full round of closing and reopening.
    void restoresSavedLayoutWithinBounds()
    {
        MainWindowFixture f;
        f.openWindow();
        f.closeWindow();   // makes the layout folder
        // Position 100,120 and outer size 800 x 500, not maximised. The size is compared with
        // frameGeometry() below because the file holds the size with the frame; size() would be
        // smaller by the frame.
        writeFile(f.layoutFile("frmMain"), "100\r\n120\r\n800\r\n500\r\n0\r\n");
        // One column width per line. Both are out of bounds on purpose: 20 is raised to 50 and 900
        // is cut to 400.
        writeFile(f.layoutFile("sgTB"), "20\r\n900\r\n");
        TfrmMain& w = f.openWindow();
        QCOMPARE(w.pos(), QPoint(100, 120));
        QCOMPARE(w.frameGeometry().size(), QSize(800, 500));
        QCOMPARE(w.sgTB->colWidth(0), 50);
        QCOMPARE(w.sgTB->colWidth(1), 400);
        QCOMPARE(w.sgTB->colWidth(2), 90);   // a short file restores only the first columns

        // The state is saved on closing, so the window has to be maximised before closeWindow()
        // for the file to end in 1.
        w.showMaximized();
        f.closeWindow();
        QVERIFY(readFile(f.layoutFile("frmMain")).endsWith("\r\n1\r\n"));
        QVERIFY(f.openWindow().isMaximized());
    }

    // A bad line in the layout file costs one message, not the start. Values read before it are
    // kept, and the window still opens.
    void damagedLayoutFileStillGivesAUsableWindow()
    {
        MainWindowFixture f;
        f.openWindow();
        f.closeWindow();
        // The first line is a good number and the second is not, which shows how far the reading
        // got: the left edge becomes 200, and the message quotes "left".
        writeFile(f.layoutFile("frmMain"), "200\r\nleft\r\n");
        // The message comes up while the window opens, so it has to be expected before
        // openWindow().
        f.messages.expect(QStringLiteral("Layout file \"%1\": \"left\" is not a whole number.")
                              .arg(f.layoutFile("frmMain")));
        TfrmMain& w = f.openWindow();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(w.x(), 200);   // applied before the bad value
        // The title and the column numbers are the same as after an undisturbed start, so the bad
        // file did not cut the rest of the opening short.
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvenholt"));
        QCOMPARE(TB.OpeningBalance, 10);
    }

    // The expected text is not written out here. The test provokes the same failure with a direct
    // connection and then requires StartUp to show exactly what that connection reported, so the
    // wording of the database client does not matter.
    void unreachableDatabaseStopsTheStart()
    {
        ScriptedMessages messages;
        QTemporaryDir folder;
        db::ServerSettings nowhere = testsupport::serverSettings("orvane");
        // A socket path in a new temporary folder where nothing listens, so the connection has to
        // fail.
        nowhere.server = folder.filePath("no-server.sock");
        QString serverSays;
        try {
            db::Connection::openMariaDb(nowhere);
        } catch (const db::DbError& e) {
            serverSays = e.message();
        }
        // Guards the test itself: had the connection succeeded, no exception would have filled the
        // text, and an empty message would be expected below.
        QVERIFY(!serverSays.isEmpty());
        messages.expect(serverSays);
        QVERIFY(!StartUp(Settings(testsupport::writeSettingsFile(folder.path(), nowhere))));
        QVERIFY(messages.allConsumed());
    }

    // A database of another schema version than the program's: one message naming both
    // versions and who does what, and no window, instead of failing statements on its pages.
    void otherSchemaVersionStopsTheStart_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // The markers %1 and %2 stay open in the rows. The test fills them, because the name of
        // the database is known only there.
        const QString older = QStringLiteral(
            "The database \"%1\" is at schema version 1, and this program needs version %2. Ask whoever looks "
            "after the database server to run \"orvane-database upgrade\" on it, then start the program again.");
        // A missing version table gives the same message as a stored version 1: such a database is
        // taken to be at version 1.
        QTest::newRow("made before versions were kept") << "DROP TABLE `schema version`" << older;
        QTest::newRow("older") << "UPDATE `schema version` SET version = 1" << older;
        // QString::arg fills the lowest marker still present, so an arg() here would put the
        // database's version into %1, the place of the database name. %3 is therefore replaced by
        // name, which leaves %1 and %2 for the test's own two arg() calls.
        QTest::newRow("newer")
            << QStringLiteral("UPDATE `schema version` SET version = %1").arg(CurrentSchemaVersion + 1)
            << QStringLiteral("The database \"%1\" is at schema version %3, newer than version %2, which this "
                              "program needs. Install the newer version of the program that goes with it.")
                   .replace(QStringLiteral("%3"), QString::number(CurrentSchemaVersion + 1));
    }

    // Changes the version in the database first and starts the program on it afterwards; StartUp
    // has to return false after showing the one message.
    void otherSchemaVersionStopsTheStart()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        ScriptedMessages messages;
        QTemporaryDir folder;
        const db::ServerSettings server = testsupport::freshDatabaseForCurrentTest();
        testsupport::connect(server)->executeDirect(change);
        // The first arg() goes into %1, the database name, and the second into %2, the version
        // that the program needs.
        messages.expect(message.arg(server.database).arg(CurrentSchemaVersion));
        QVERIFY(!StartUp(Settings(testsupport::writeSettingsFile(folder.path(), server))));
        QVERIFY(messages.allConsumed());
    }

    // The keys are written as QSettings addresses them, group and name joined by a slash. The test
    // uses the same text to remove the entry and to build the message.
    void missingSettingStopsTheStart_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("database") << "Database/User_Name";
        QTest::newRow("pepper") << "Digest/ShortPepperCore";
        QTest::newRow("help site") << "Web/HelpSiteBaseAddress";
        QTest::newRow("Bible site") << "Web/BibleSiteBaseAddress";
    }

    // Starts from a complete settings file and takes one entry out, so the message can only be
    // about that entry.
    void missingSettingStopsTheStart()
    {
        QFETCH(QString, key);
        ScriptedMessages messages;
        QTemporaryDir folder;
        const QString path = testsupport::writeSettingsFile(folder.path(), testsupport::serverSettings("orvane"));
        // The QSettings object is a temporary. It is destroyed at the end of this statement and
        // writes the change to the file then, before StartUp reads it.
        QSettings(path, QSettings::IniFormat).remove(key);
        const QStringList parts = key.split('/');
        // "Database/User_Name" becomes "[Database] User_Name". The path is expected with the
        // platform's own separators, not with Qt's forward slashes.
        messages.expect(QStringLiteral("The settings file %1 has no [%2] %3.")
                            .arg(QDir::toNativeSeparators(path), parts[0], parts[1]));
        QVERIFY(!StartUp(Settings(path)));
        QVERIFY(messages.allConsumed());
    }

    // Makes a query fail inside a signal handler, then repairs the cause and uses the same handler
    // again. The error has to end as a message, with the window still working.
    void errorEscapingAHandlerIsShownAndTheProgramGoesOn()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        sample::grantAdmin(*f.db, sample::addCompany(*f.db, "Alpha Ltd"), user);
        TfrmMain& w = f.openWindow();
        f.loginAs(user);
        db::Query name(*f.db);
        // The server's error text names the table together with its database, so the name is asked
        // for here rather than assumed.
        name.sql() << "SELECT DATABASE() AS name";
        name.open();
        // Renamed and not dropped, so that the table can be put back below with its rows intact.
        f.db->executeDirect("RENAME TABLE companies TO companies_gone");
        f.messages.expect(QStringLiteral("Table '%1.companies' doesn't exist").arg(name["name"].asString()));
        // Emitting the signal runs the connected handler just as a choice by the user would. The
        // list has one entry, at index 0.
        emit w.cbCompany->activated(0);
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(w.cbCompany->currentText(), QStringLiteral("Alpha Ltd"));   // the list keeps what it held

        f.db->executeDirect("RENAME TABLE companies_gone TO companies");
        emit w.cbCompany->activated(0);
        QCOMPARE(w.cbCompany->currentText(), QStringLiteral("Alpha Ltd"));
    }

    // ---- login and logout ----------------------------------------------------------------

    void login_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("login name") << "annie";
        QTest::newRow("e-mail address") << "annie@example.com";
        QTest::newRow("letter case of the name follows the database") << "ANNIE";
    }

    void login()
    {
        QFETCH(QString, typed);
        MainWindowFixture f;
        // This user has no access to a company. The commands and tabs checked below therefore
        // depend on the login alone, not on rights.
        sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        TfrmMain& w = f.openWindow();
        f.loginThroughDialog(typed, "Secret#1");
        QVERIFY(f.dialogs.allConsumed());
        // The title shows the stored login name, not what was typed: the rows with the e-mail
        // address and with "ANNIE" expect "annie" here too.
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvenholt - [User: annie]"));
        QCOMPARE(w.acLogin->iconText(), QStringLiteral("Logout"));
        QVERIFY(!w.pnlFilters->isHidden());
        QVERIFY(w.acCompanies->isEnabled() && w.acFinancialYears->isEnabled());
        QCOMPARE(visibleTabs(w.pcMain), (QStringList{"Welcome", "Trial Balance", "Statements", "Journal Entries"}));
    }

    // Each row names the box that has to hold the focus after the refusal, so the user can correct
    // the value that was refused.
    void loginRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("unknown name") << "nobody" << "Secret#1" << "Username / Email could not be found."
                                      << "edtUsername";
        // Differs from the right password only in the case of its first letter, so passwords are
        // compared exactly, unlike the login names in login_data.
        QTest::newRow("wrong password") << "annie" << "secret#1" << "Password not correct." << "edtPassword";
        // Two characters, one below the minimum of three that the message states. The name is
        // refused for its length, with a different message from that of an unknown name.
        QTest::newRow("two-character name")
            << "an" << "Secret#1"
            << "The value you supplied for Username / Email is not valid.\r -  The value must contain at "
               "least 3 characters and not any leading zeros or spaces."
            << "edtUsername";
        QTest::newRow("two-character password")
            << "annie" << "Se"
            << "The value you supplied for Password is not valid.\r -  The value must contain at "
               "least 3 characters and not any leading zeros or spaces."
            << "edtPassword";
    }

    // The dialog is filled in and clicked from inside the scripted callback, while acLoginExecute
    // is still running. A refusal must leave the dialog open and nobody logged in.
    void loginRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        MainWindowFixture f;
        sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        TfrmMain& w = f.openWindow();
        // The callback writes its findings into these variables, and they are checked after the
        // dialog is done. QVERIFY and QCOMPARE leave the function with a plain return, which does
        // not fit a callback that has to return a result.
        QString focus;
        bool stillOpen = false;
        bool hidden = false;
        f.messages.expect(message);
        f.dialogs.expect([&](QDialog& dialog) {
            auto& login = dynamic_cast<TfrmLogin&>(dialog);
            login.edtUsername->setText(name);
            login.edtPassword->setText(password);
            // The box has to show one asterisk for each character typed: "Se" shows as two.
            hidden = login.edtPassword->displayText() == QString(password.size(), u'*');
            QTest::mouseClick(login.btnOk, Qt::LeftButton);
            // Read from the dialog after the click, so it is where the refusal put the focus. The
            // dialog's own focusWidget() gives an answer even when the window is not the active
            // one.
            focus = login.focusWidget() ? login.focusWidget()->objectName() : QString();
            stillOpen = login.isVisible();
            return login.result();
        });
        w.acLoginExecute();
        QVERIFY(hidden);
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(focus, focused);
        QVERIFY(stillOpen);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvenholt"));
    }

    // Logging out has to undo everything that the login showed, and the next login dialog must not
    // hold the earlier user's entries.
    void logoutReturnsToWelcome()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        TfrmMain& w = f.openWindow();
        f.loginAs(user);
        // Moves away from the Welcome page first; otherwise the return to it could not be told
        // from never having left.
        w.pcMain->setCurrentWidget(w.tsTrialBalance);
        w.acLoginExecute();   // the command reads "Logout" now
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvenholt"));
        QCOMPARE(w.pcMain->currentWidget(), w.tsWelcome);
        QCOMPARE(visibleTabs(w.pcMain), QStringList{"Welcome"});
        QVERIFY(w.pnlFilters->isHidden());
        QVERIFY(!w.acAccess->isEnabled());
        // 0 is the user id while nobody is logged in.
        QCOMPARE(w.userId(), 0);

        bool emptyBoxes = false;
        // Looks at the boxes as the dialog opens and returns 0, which ends it without a login.
        f.dialogs.expect([&](QDialog& dialog) {
            auto& login = dynamic_cast<TfrmLogin&>(dialog);
            emptyBoxes = login.edtUsername->text().isEmpty() && login.edtPassword->text().isEmpty();
            return 0;
        });
        w.acLoginExecute();
        QVERIFY(emptyBoxes);
    }

    // ---- access questions --------------------------------------------------------------

    void testAccess_data()
    {
        // Two companies, A and B. Each row: the rights on A and on B (administrator flag,
        // journal entries level), which company is chosen, the level asked for, the answer.
        QTest::addColumn<QString>("adminA");
        QTest::addColumn<QString>("levelA");
        QTest::addColumn<QString>("adminB");
        QTest::addColumn<QString>("levelB");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("granted");
        QTest::newRow("administrator of A, levels ignored") << "Yes" << "No access" << "No" << "No access" << "A" << "create" << true;
        QTest::newRow("view meets view") << "No" << "View" << "No" << "No access" << "A" << "view" << true;
        QTest::newRow("view is short of create") << "No" << "View" << "No" << "No access" << "A" << "create" << false;
        // The level is compared without regard to case, whereas the last row shows that the
        // administrator flag is not.
        QTest::newRow("CREATE counts as Create") << "No" << "CREATE" << "No" << "No access" << "A" << "create" << true;
        QTest::newRow("post meets create") << "No" << "Post" << "No" << "No access" << "A" << "create" << true;
        // For "All", the administrator flag decides only when it is held on both companies. In the
        // next rows it is held on A alone, and then the level has to be enough on A and on B: with
        // "No access" on A the answer is no, with "View" on both it is yes for "view".
        QTest::newRow("All: administrator of both") << "Yes" << "No access" << "Yes" << "No access" << "All" << "create" << true;
        QTest::newRow("All: admin of A, view on B, view asked, A's own level too low")
            << "Yes" << "No access" << "No" << "View" << "All" << "view" << false;
        QTest::newRow("All: admin of A with view, view on B") << "Yes" << "View" << "No" << "View" << "All" << "view" << true;
        QTest::newRow("All: admin of A, view on B, create asked") << "Yes" << "Create" << "No" << "View" << "All" << "create" << false;
        QTest::newRow("administrator flag compared exactly") << "yes" << "No access" << "No" << "No access" << "A" << "view" << false;
    }

    // Stores the two sets of rights before the login, chooses one company or "All", and then asks
    // the question for the level in the row.
    void testAccess()
    {
        QFETCH(QString, adminA);
        QFETCH(QString, levelA);
        QFETCH(QString, adminB);
        QFETCH(QString, levelB);
        QFETCH(QString, chosen);
        QFETCH(QString, asked);
        QFETCH(bool, granted);
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        const int b = sample::addCompany(*f.db, "Beta Ltd");
        sample::Rights ra;
        ra.administrator = adminA;
        ra.journalEntries = levelA;
        sample::grantAccess(*f.db, a, user, ra);
        sample::Rights rb;
        rb.administrator = adminB;
        rb.journalEntries = levelB;
        sample::grantAccess(*f.db, b, user, rb);
        TfrmMain& w = f.openWindow();
        f.loginAs(user);
        QCOMPARE(entries(w.cbCompany), (QStringList{"All", "Alpha Ltd", "Beta Ltd"}));
        // "All" has the id 0 in the list, and SelCompany gives the chosen id as text, so it
        // answers "0" for it.
        selectComboId(w.cbCompany, chosen == "All" ? 0 : a);
        QCOMPARE(w.SelCompany(), chosen == "All" ? QStringLiteral("0") : QString::number(a));
        QCOMPARE(w.TestAccess("journal entries", asked), granted);
    }

    // The numbers rise with the right, so a higher level covers a lower one: in testAccess, Post
    // (3) is enough for create (2), and View (1) is not. Case is ignored but blanks are not
    // trimmed, and an unknown text gives -1, below "No access".
    void accessLevelNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("no access") << "No access" << 0;
        QTest::newRow("view any case") << "vIeW" << 1;
        QTest::newRow("create") << "Create" << 2;
        QTest::newRow("post") << "POST" << 3;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank around") << " View" << -1;
    }

    void accessLevelNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(AccessLevelNumber(text), number);
    }

    // The two refusals are checked in turn: first no single company is chosen, then one is chosen
    // on which the user is not an administrator. Each message is expected just before the call
    // that shows it. The last call has none, so a granted check has to be silent.
    void testSetupAccess()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        const int b = sample::addCompany(*f.db, "Beta Ltd");
        sample::grantAdmin(*f.db, a, user);
        sample::grantAccess(*f.db, b, user, {});
        TfrmMain& w = f.openWindow();
        f.loginAs(user);

        f.messages.expect("Please select/create a spesific company first.");
        QVERIFY(!w.TestSetupAccess());   // "All" is chosen
        selectComboId(w.cbCompany, b);
        f.messages.expect("You need administrator access to use this function.");
        QVERIFY(!w.TestSetupAccess());
        selectComboId(w.cbCompany, a);
        QVERIFY(w.TestSetupAccess());
        QVERIFY(f.messages.allConsumed());
    }

    // ---- filter bar ------------------------------------------------------------------------

    void oneCompanyIsChosenWithoutAll()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::addCompany(*f.db, "Hidden Ltd");   // no access row
        const int c = sample::addCompany(*f.db, "Closed Ltd");
        sample::Rights closed;
        // An access row that says "No" has to hide the company just as a missing row does.
        closed.accessCompany = "No";
        sample::grantAccess(*f.db, c, user, closed);
        sample::grantAdmin(*f.db, a, user);
        TfrmMain& w = f.openWindow();
        f.loginAs(user);
        // With one company left there is no "All" entry, and that company is chosen at once.
        QCOMPARE(entries(w.cbCompany), QStringList{"Alpha Ltd"});
        QCOMPARE(comboId(w.cbCompany), a);
        QCOMPARE(w.cbFinancialYear->count(), 0);
        // Alpha Ltd has no financial year, so there is no period either, and the labels show their
        // captions with no value.
        QCOMPARE(w.lblPeriodStartDate->text(), QStringLiteral("Start Date:"));
        QCOMPARE(w.lblPeriodEndDate->text(), QStringLiteral("End Date"));
        QCOMPARE(w.lblPeriodOpen->text(), QStringLiteral("Period Open:"));
    }

    // Three companies with one year each, of which only the middle one contains today. Picking
    // simply the first or the last entry would therefore be noticed.
    void threeCompaniesListAllAndTheYearOfToday()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        QList<int> companies;
        for (const char* name : {"Alpha Ltd", "Beta Ltd", "Gamma Ltd"}) {
            companies << sample::addCompany(*f.db, name);
            sample::grantAdmin(*f.db, companies.last(), user);
        }
        // A year has twelve monthly periods here. Counted from this month, this one covers months
        // -30 to -19, the next -3 to 8 and the last 20 to 31.
        sample::addYear(*f.db, companies[0], "FY past", monthStart(-30));
        const int current = sample::addYear(*f.db, companies[1], "FY now", monthStart(-3));
        sample::addYear(*f.db, companies[2], "FY later", monthStart(20));
        TfrmMain& w = f.openWindow();
        f.loginAs(user);

        QCOMPARE(entries(w.cbCompany), (QStringList{"All", "Alpha Ltd", "Beta Ltd", "Gamma Ltd"}));
        QCOMPARE(comboId(w.cbCompany), 0);
        QCOMPARE(entries(w.cbFinancialYear),
                 (QStringList{"Alpha Ltd - FY past", "Beta Ltd - FY now", "Gamma Ltd - FY later"}));
        QCOMPARE(comboId(w.cbFinancialYear), current);
        QCOMPARE(w.cbFinancialPeriod->currentIndex(), 3);   // the fourth month is this month
        const QDate start = monthStart(0);
        QCOMPARE(w.lblPeriodStartDate->text(), "Start Date: " + start.toString("dd/MM/yyyy"));
        // The last day is found by going one month on and one day back, which suits months of any
        // length: 1 February 2024 becomes 1 March and then 29 February.
        QCOMPARE(w.lblPeriodEndDate->text(), "End Date: " + start.addMonths(1).addDays(-1).toString("dd/MM/yyyy"));
        QCOMPARE(w.lblPeriodOpen->text(), QStringLiteral("Period Open: Yes"));
    }

    // With no year around today, the last year is taken but its first period, not its last.
    void noYearContainsTodayTakesTheLastYearAndItsFirstPeriod()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::grantAdmin(*f.db, a, user);
        sample::addYear(*f.db, a, "FY old", monthStart(-40));
        // Despite its name this year is the later one. It covers months -28 to -17 and the other
        // -40 to -29, so both are over before this month.
        const int last = sample::addYear(*f.db, a, "FY older", monthStart(-28));
        TfrmMain& w = f.openWindow();
        f.loginAs(user);
        QCOMPARE(comboId(w.cbFinancialYear), last);
        QCOMPARE(w.cbFinancialPeriod->currentIndex(), 0);
    }

    // The filter bar neither tidies the stored flag nor drops a deleted period, and a refresh
    // keeps such a period if it is the one chosen.
    void periodFlagsAndDeletedPeriodsShowAsStored()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::grantAdmin(*f.db, a, user);
        // Two periods, the first starting this month, so the first is the one that contains today
        // and is chosen after the login.
        const int year = sample::addYear(*f.db, a, "FY now", monthStart(0), 2);
        db::Query periods(*f.db);
        // The order matters: the first row read below is taken as period 1 and the second as
        // period 2.
        periods.sql() << "SELECT id FROM `financial periods` WHERE `financial year id` = " + QString::number(year)
                      << "ORDER BY `period number`";
        periods.open();
        const int first = int(periods["id"].asInteger());
        periods.next();
        const int second = int(periods["id"].asInteger());
        // Written in lower case so that the label can show whether the text is passed on
        // unchanged.
        sample::setValue(*f.db, "financial periods", first, "period open", "yes");
        sample::setValue(*f.db, "financial periods", second, "period deleted", "Yes");
        TfrmMain& w = f.openWindow();
        f.loginAs(user);
        QCOMPARE(comboId(w.cbFinancialPeriod), first);
        QCOMPARE(w.lblPeriodOpen->text(), QStringLiteral("Period Open: yes"));
        QCOMPARE(w.cbFinancialPeriod->count(), 2);   // the deleted period is still listed

        // Today lies in the first period, so a refresh that looked up today again would jump back
        // to it.
        selectComboId(w.cbFinancialPeriod, second);
        w.RefreshFilters();
        QCOMPARE(comboId(w.cbFinancialPeriod), second);
    }

    void todayIsLookedUpAmongLivePeriods_data()
    {
        // "FY earlier" had thirteen periods, the thirteenth this month, closed; then it was
        // edited down to twelve, so that period is deleted but still covers today.
        QTest::addColumn<bool>("nextYear");   // "FY later" starts this month
        // The rows give a period by its number, as the ids are known only once the years have been
        // added.
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("listed");
        QTest::newRow("next year's live period covers the same days") << true << "Alpha Ltd - FY later" << 1 << 12;
        // With no live period around today, the rule of the test before last applies: the last
        // year and its first period. All thirteen periods are listed, the deleted one among them.
        QTest::newRow("only the deleted period covers today") << false << "Alpha Ltd - FY earlier" << 1 << 13;
    }

    // Marks period 13 of the earlier year as closed and deleted, adds the later year if the row
    // asks for it, and checks which year and period the login chooses.
    void todayIsLookedUpAmongLivePeriods()
    {
        QFETCH(bool, nextYear);
        QFETCH(QString, year);
        QFETCH(int, period);
        QFETCH(int, listed);
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::grantAdmin(*f.db, a, user);
        // Thirteen periods from month -12 run to month 0, so the thirteenth is this month.
        const int earlier = sample::addYear(*f.db, a, "FY earlier", monthStart(-12), 13);
        const int removed = periodId(*f.db, earlier, 13);
        // Closed as well as deleted, so that the label would read "No" if this period were chosen;
        // the check below wants "Yes".
        sample::setValue(*f.db, "financial periods", removed, "period open", "No");
        sample::setValue(*f.db, "financial periods", removed, "period deleted", "Yes");
        if (nextYear)
            sample::addYear(*f.db, a, "FY later", monthStart(0));
        TfrmMain& w = f.openWindow();
        f.loginAs(user);

        QCOMPARE(w.cbFinancialYear->currentText(), year);
        QCOMPARE(comboId(w.cbFinancialPeriod), periodId(*f.db, comboId(w.cbFinancialYear), period));
        QCOMPARE(w.lblPeriodOpen->text(), QStringLiteral("Period Open: Yes"));
        QCOMPARE(w.cbFinancialPeriod->count(), listed);   // a deleted period is still listed
    }

    // The choice is held by id, not by text or by place in the list. A company renamed in the
    // database stays chosen and shows its new name, also within the year's text.
    void choicesSurviveRenamesAndCompanyChanges()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        const int b = sample::addCompany(*f.db, "Beta Ltd");
        sample::grantAdmin(*f.db, a, user);
        sample::grantAdmin(*f.db, b, user);
        // This year contains today and the one of company B does not. Once B is chosen, its own
        // year has to be taken although it is long past.
        sample::addYear(*f.db, a, "FY A", monthStart(-2));
        const int yearB = sample::addYear(*f.db, b, "FY B", monthStart(-40));
        TfrmMain& w = f.openWindow();
        f.loginAs(user);

        selectComboId(w.cbCompany, b);
        w.RefreshFilters();
        QCOMPARE(entries(w.cbFinancialYear), QStringList{"Beta Ltd - FY B"});
        QCOMPARE(comboId(w.cbFinancialYear), yearB);

        sample::setValue(*f.db, "companies", b, "company name", "Beta Renamed Ltd");
        w.RefreshFilters();
        QCOMPARE(comboId(w.cbCompany), b);
        QCOMPARE(w.cbCompany->currentText(), QStringLiteral("Beta Renamed Ltd"));
        QCOMPARE(w.cbFinancialYear->currentText(), QStringLiteral("Beta Renamed Ltd - FY B"));
    }

    // Puts recordingHook around the hook in use for the length of one login and checks the cursor
    // noted for each request.
    void waitCursorShowsDuringEveryRequest()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        sample::grantAdmin(*f.db, sample::addCompany(*f.db, "Alpha Ltd"), user);
        TfrmMain& w = f.openWindow();
        // Read after the window is open, since it is the window's hook that is to be wrapped. The
        // check that follows keeps recordingHook from calling a null hook.
        windowHook = db::busyHook();
        QVERIFY(windowHook);
        db::setBusyHook(recordingHook);
        cursorsDuringRequests.clear();
        f.loginAs(user);
        // Put back before the checks on the list: a failing check leaves the test at once, and
        // recordingHook would then stay installed for the tests that follow.
        db::setBusyHook(windowHook);
        // Without a minimum, an empty list would pass the loop below unnoticed.
        QVERIFY(cursorsDuringRequests.size() >= 3);   // the user, the companies, the years
        for (int shape : std::as_const(cursorsDuringRequests))
            QCOMPARE(shape, int(Qt::WaitCursor));
        QVERIFY(!QGuiApplication::overrideCursor());   // and none once they are done
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvenholt - [User: annie]"));
    }

    // The result is a list of lines for a query. The first line opens an outer bracket, further
    // ids follow with "or", and a line of its own closes the bracket, which keeps the "or" parts
    // together when other conditions stand beside them.
    void anyOfConditionLines_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("indent");
        QTest::addColumn<QStringList>("lines");
        // No ids give no lines at all, so the query gets no condition from this and not an empty
        // bracket.
        QTest::newRow("none") << QList<int>{} << " " << QStringList{};
        QTest::newRow("one") << QList<int>{7} << " " << QStringList{" and ((`company id` = 7)", ")"};
        QTest::newRow("three") << QList<int>{7, 9, 12} << " "
                               << QStringList{" and ((`company id` = 7)", " or (`company id` = 9)",
                                              " or (`company id` = 12)", ")"};
        // The indent goes in front of "and" and "or" but not in front of the closing bracket,
        // which is the same in all rows.
        QTest::newRow("no indent") << QList<int>{7, 9} << ""
                                   << QStringList{"and ((`company id` = 7)", "or (`company id` = 9)", ")"};
    }

    void anyOfConditionLines()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, indent);
        QFETCH(QStringList, lines);
        QCOMPARE(AnyOfConditionLines("`company id`", ids, indent), lines);
    }

    // The whole list of opened addresses is compared, so a second page opened by the same click
    // would fail the test too.
    void welcomeLinkOpensTheHelpPage()
    {
        MainWindowFixture f;
        TfrmMain& w = f.openWindow();
        w.lblWelcomeClick();
        QCOMPARE(f.browsing.urls(),
                 QStringList{"https://help.example.test/blog/welcome-to-orvane-accounting"});
    }

    // A stored level that the program does not know is treated as fatal: one message, a refusal,
    // an event loop that ends with status 1, and no layout saved.
    void unknownLevelEndsTheProgramUnsaved()
    {
        MainWindowFixture f;
        const int user = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::Rights r;
        r.trialBalance = "Everything";
        sample::grantAccess(*f.db, a, user, r);
        TfrmMain& w = f.openWindow();
        f.loginAs(user);
        f.messages.expect("Function AccessToInt not called corrected.  You called \"Everything\".");
        // The program's event loop ends, with a failure status, once the question is answered.
        bool granted = true;
        // Runs once exec() has started. Called directly, the request to quit would come before
        // there was a loop to end, and the exec() below would go on waiting. Starting from true,
        // the false checked afterwards also proves that the call took place.
        QTimer::singleShot(0, [&] { granted = w.TestAccess("trial balance", "view"); });
        QCOMPARE(QCoreApplication::exec(), 1);
        QVERIFY(!granted);
        QVERIFY(w.isTerminating());
        // Closing normally writes this file, as closingSavesTheLayoutAndExitDoesNot shows; while
        // the program is terminating it must not.
        f.closeWindow();
        QVERIFY(!QFile::exists(f.layoutFile("frmMain")));
    }
};

// Supplies main() with the application object that widgets need and runs the slots above. The moc
// output is included after it because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main.moc"
