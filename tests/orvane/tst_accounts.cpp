// The accounts register against the real server, opened from the trial balance and driven
// through its real windows.

#include "MainWindowFixture.h"

#include "orvane/registers/Account.h"
#include "orvane/registers/Accounts.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// The close box on an editor holding typing that would be lost asks first; the tests answer Yes.
const QString DiscardChanges = QStringLiteral("Discard your changes?");

// Expected when the editor's own check finds the cost centre and object already paired.
// pairTakenDuringTheSave gets past that check and meets the server's duplicate key error instead.
const QString Duplicate = QStringLiteral("Account for this cost centre already created.");

// Every account: cost centre number, object number and description, in that order.
QStringList storedAccounts(db::Connection& c)
{
    // A row comes back as one text with bars between the columns, such as "100|11111|Land". The
    // fixed order lets tests compare the whole list, and the inner joins leave out an account
    // whose cost centre or object does not exist.
    return rowsOf(c, "SELECT `cost centre number`, `object number`, `account description` FROM accounts, "
                     "`cost centres`, objects WHERE accounts.`cost centre id` = `cost centres`.id AND "
                     "accounts.`object id` = objects.id ORDER BY `cost centre number`, `object number`");
}

// Reads the display text from the model, so it works on a hidden grid too. A grid without rows
// gives an empty list, which is why openingRefusals takes the first entry with value(0). In the
// accounts list, column 1 is the cost centre number, 2 the object number and 5 the account
// description.
QStringList gridColumn(const QTableView* grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts << grid->model()->index(r, column).data().toString();
    return texts;
}

// A click that opens a dialog comes back after the dialog has closed, so the tests queue their
// onDialog handler first and look at what it recorded afterwards.
void click(QWidget* control)
{
    QTest::mouseClick(control, Qt::LeftButton);
}

// Alpha Ltd (with cost centres 100 "Head Office" and 200 "Branch", and the account "Land" of
// 100 on object 11111) and Beta Ltd, seen by "annie" at the trial balance level a test gives.
class Register : public MainWindowFixture {
public:
    // Both parameters apply to Alpha Ltd alone. The defaults give a user who may create accounts
    // there without being an administrator.
    explicit Register(const QString& alphaLevel = QStringLiteral("Create"), bool alphaAdmin = false)
        : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1"))
        , alpha(sample::addCompany(*db, "Alpha Ltd"))
        , beta(sample::addCompany(*db, "Beta Ltd"))
        , head(sample::addCostCentre(*db, alpha, 100, "Head Office"))
        , branch(sample::addCostCentre(*db, alpha, 200, "Branch"))
        , land(sample::addAccount(*db, head, 11111, "Land"))
    {
        sample::Rights a;
        a.trialBalance = alphaLevel;
        a.administrator = alphaAdmin ? QStringLiteral("Yes") : QStringLiteral("No");
        sample::grantAccess(*db, alpha, user, a);
        // Beta is fixed at "Create", so with the default Alpha level a refusal under "All" comes
        // from having no single company chosen, not from missing rights.
        sample::Rights b;
        b.trialBalance = QStringLiteral("Create");
        sample::grantAccess(*db, beta, user, b);
        // This cost centre must stay out of the lists for Alpha:
        // newAccountStartsWithTheObjectsDescription would find a third entry if the editor did not
        // keep to the chosen company.
        sample::addCostCentre(*db, beta, 300, "Beta office");
    }

    // The window on the trial balance of `company` (0: "All") with the row of `object` (and
    // cost centre) selected.
    TfrmMain& start(int company, int object, int costCentre = 0)
    {
        // The steps depend on each other: the login needs the window, and the row can be looked up
        // once the company is chosen and the filters are refreshed.
        TfrmMain& w = openWindow();
        loginAs(user);
        selectComboId(w.cbCompany, company);
        w.RefreshFilters();
        w.pcMain->setCurrentWidget(w.tsTrialBalance);
        // A cost centre of 0 asks for the object's own row, while 100 asks for the row of its
        // account in that cost centre. A missing row is reported through qFail because QFAIL ends
        // in a bare return, which does not compile in a function returning a reference.
        const int row = trialBalanceRow(w.sgTB, object, costCentre);
        if (row < 0)
            QTest::qFail("no such trial balance row", __FILE__, __LINE__);
        w.sgTB->moveToCell(0, row);
        return w;
    }

    // Members are initialised in the order declared here, not in the order of the constructor's
    // list. Keep alpha before head and branch, and head before land, since each sample row needs
    // the id of the one it belongs to.
    const int user;
    const int alpha;
    const int beta;
    const int head;
    const int branch;
    const int land;
};

} // namespace

// The tests each build their own Register, and several compare the whole accounts table, so they
// rely on the fixture starting with no accounts but "Land".
class TestAccounts : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots and makes number and date formatting through the default
    // locale the same on any machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The three refused rows each break one condition and meet the other two: a single company, a
    // usable object, and the right to create. The "view only" pair differs in the administrator
    // flag alone, which is enough to open the window.
    void openingRefusals_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("object");
        QTest::addColumn<int>("costCentre");
        QTest::addColumn<QString>("message");   // empty: the window opens
        const QString company = "Please select/create a spesific company first.";
        const QString object = "Select an object that can be used for an account.";
        const QString create = "You must have \"create\" access to the trial balance on this company to access this function.";
        QTest::newRow("All companies") << "Create" << false << true << 11111 << 0 << company;
        QTest::newRow("heading object") << "Create" << false << false << 11110 << 0 << object;
        QTest::newRow("view only") << "View" << false << false << 11111 << 0 << create;
        QTest::newRow("view only, administrator") << "View" << true << false << 11111 << 0 << "";
        QTest::newRow("create, object row") << "Create" << false << false << 11112 << 0 << "";
        QTest::newRow("create, account row") << "Create" << false << false << 11111 << 100 << "";
    }

    void openingRefusals()
    {
        QFETCH(QString, level);
        QFETCH(bool, admin);
        QFETCH(bool, all);
        QFETCH(int, object);
        QFETCH(int, costCentre);
        QFETCH(QString, message);
        Register f(level, admin);
        TfrmMain& w = f.start(all ? 0 : f.alpha, object, costCentre);
        bool opened = false;
        QString shownObject;
        if (message.isEmpty()) {
            onDialog<TfrmAccounts>(f.dialogs, [&](TfrmAccounts& list) {
                opened = true;
                // Stays empty when the object has no accounts, as for 11112, so the comparison at
                // the end is made for 11111 alone.
                shownObject = gridColumn(list.dbgAccounts, 2).value(0);
                QCOMPARE(list.windowTitle(), QStringLiteral("Accounts"));
                list.close();
            });
        } else {
            f.messages.expect(message);
        }
        // A double-click on the grid does what the button does.
        const QPoint cell = w.sgTB->visualRect(w.sgTB->model()->index(w.sgTB->currentCellRow() - 1, 1)).center();
        // The grid counts its heading as row 0 and the model does not, hence the row less one in
        // the cell's position. The events go to the viewport because visualRect gives viewport
        // coordinates.
        QTest::mouseClick(w.sgTB->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(w.sgTB->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(f.messages.allConsumed());
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(opened, message.isEmpty());
        if (opened && object == 11111)
            QCOMPARE(shownObject, QStringLiteral("11111"));
    }

    void objectWithoutAccounts()
    {
        Register f;
        TfrmMain& w = f.start(f.alpha, 11112);
        // Queued for the click on Edit inside the handler. With no account to edit, this message
        // is the whole answer, so no handler for an editor is queued.
        f.messages.expect("Please select an account.");
        onDialog<TfrmAccounts>(f.dialogs, [&](TfrmAccounts& list) {
            // isHidden is true for a widget hidden itself, not for one that is invisible because
            // its window is, so this shows that the list took the grid away.
            QVERIFY(list.dbgAccounts->isHidden());
            QVERIFY(list.lblNoAccountExistForThisObject->isVisible());
            QCOMPARE(list.lblNoAccountExistForThisObject->text(), QStringLiteral("~ No accounts exist for this object ~"));
            click(list.btnEditAccount);
            list.close();
        });
        click(w.btnAccounts);
        QVERIFY(f.messages.allConsumed());
    }

    void newAccountStartsWithTheObjectsDescription()
    {
        Register f;
        TfrmMain& w = f.start(f.alpha, 11112);
        QString description, title;
        QStringList costCentres;
        // Starts at a value other than the expected -1, so the test fails if the editor never
        // opens.
        int chosen = 0;
        onDialog<TfrmAccounts>(f.dialogs, [&](TfrmAccounts& list) {
            onDialog<TfrmAccount>(f.dialogs, [&](TfrmAccount& editor) {
                title = editor.windowTitle();
                description = editor.edtAccountDescription->text();
                for (int i = 0; i < editor.cbCostCentre->count(); ++i)
                    costCentres << editor.cbCostCentre->itemText(i);
                chosen = editor.cbCostCentre->currentIndex();
                QCOMPARE(editor.edtAccountDescription->maxLength(), 50);
                editor.close();
            });
            click(list.btnNewAccount);
            list.close();
        });
        click(w.btnAccounts);
        QCOMPARE(title, QStringLiteral("New Account"));
        QCOMPARE(description, QStringLiteral("Buildings at cost"));
        QCOMPARE(costCentres, (QStringList{"Head Office", "Branch"}));   // by number, this company only
        QCOMPARE(chosen, -1);
    }

    void save_data()
    {
        QTest::addColumn<int>("object");
        QTest::addColumn<QString>("edited");       // cost centre description of the account edited; empty: new
        QTest::addColumn<QString>("costCentre");   // chosen; empty: none
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("listed");   // cost centre numbers in the list after the save
        // What a refused save must leave behind: the table exactly as the fixture filled it.
        const QStringList before{"100|11111|Land"};
        QTest::newRow("new, other cost centre") << 11111 << "" << "Branch" << "Land at the branch" << ""
                                                << QStringList{"100|11111|Land", "200|11111|Land at the branch"}
                                                << QStringList{"100", "200"};
        // The list shows the accounts of the selected object alone. Two accounts are stored, but
        // under 11112 just the new one in cost centre 100 appears.
        QTest::newRow("new, other object") << 11112 << "" << "Head Office" << "Buildings" << ""
                                           << QStringList{"100|11111|Land", "100|11112|Buildings"}
                                           << QStringList{"100"};
        QTest::newRow("new, no cost centre") << 11111 << "" << "" << "Land" << "Select a cost centre." << before
                                             << QStringList{"100"};
        QTest::newRow("new, short description")
            << 11111 << "" << "Branch" << "AB"
            << "The value you supplied for Account Description is not valid.\r -  The value must contain at "
               "least 3 characters and not any leading zeros or spaces."
            << before << QStringList{"100"};
        QTest::newRow("new, pair taken") << 11111 << "" << "Head Office" << "Land again" << Duplicate << before
                                         << QStringList{"100"};
        // The pair stays 100 and 11111, so the duplicate check must not count the account being
        // edited as its own rival.
        QTest::newRow("edit, description only") << 11111 << "Head Office" << "Head Office" << "Freehold land" << ""
                                                << QStringList{"100|11111|Freehold land"} << QStringList{"100"};
        QTest::newRow("edit, to a free cost centre") << 11111 << "Head Office" << "Branch" << "Land" << ""
                                                     << QStringList{"200|11111|Land"} << QStringList{"200"};
    }

    void save()
    {
        QFETCH(int, object);
        QFETCH(QString, edited);
        QFETCH(QString, costCentre);
        QFETCH(QString, description);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listed);
        Register f;
        TfrmMain& w = f.start(f.alpha, object);
        if (!message.isEmpty())
            f.messages.expect(message);
        QStringList shown;
        QString selected;
        bool stayedOpen = false;
        onDialog<TfrmAccounts>(f.dialogs, [&](TfrmAccounts& list) {
            onDialog<TfrmAccount>(f.dialogs, [&](TfrmAccount& editor) {
                QCOMPARE(editor.windowTitle(), edited.isEmpty() ? QStringLiteral("New Account")
                                                                : QStringLiteral("Edit Account"));
                if (!edited.isEmpty()) {
                    QCOMPARE(editor.cbCostCentre->currentText(), edited);
                    QCOMPARE(editor.edtAccountDescription->text(), QStringLiteral("Land"));
                }
                // findText gives -1 for a text that is not in the list, and index -1 clears the
                // choice. That is how the row without a cost centre reaches its message.
                editor.cbCostCentre->setCurrentIndex(editor.cbCostCentre->findText(costCentre));
                editor.edtAccountDescription->setText(description);
                click(editor.btnOk);
                // An accepted save closes the editor and a refused one leaves it open with the
                // typing in it, so closing it then brings up the discard question.
                stayedOpen = editor.isVisible();
                if (stayedOpen) {
                    f.messages.expect(DiscardChanges);
                    editor.close();
                }
            });
            // The test selects no account before Edit, so the list must have made "Land" current
            // when it opened.
            if (edited.isEmpty())
                click(list.btnNewAccount);
            else
                click(list.btnEditAccount);
            shown = gridColumn(list.dbgAccounts, 1);
            selected = list.dbgAccounts->model()->index(list.dbgAccounts->currentIndex().row(), 5).data().toString();
            list.close();
        });
        click(w.btnAccounts);
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(stayedOpen, !message.isEmpty());
        QCOMPARE(storedAccounts(*f.db), stored);
        QCOMPARE(shown, listed);
        if (message.isEmpty()) {
            QCOMPARE(selected, description);   // the saved account is the selected one
            // The trial balance shows it after the window closes.
            const int cc = costCentre == "Branch" ? 200 : 100;
            // The row is looked up again because the save can add or move rows. Row 0 is the
            // heading, so a found row is above 0.
            const int row = trialBalanceRow(w.sgTB, object, cc);
            QVERIFY(row > 0);
            QCOMPARE(w.sgTB->cell(TB.AccountDescription, row), description);
        }
    }

    void pairTakenDuringTheSave()
    {
        Register f;
        TfrmMain& w = f.start(f.alpha, 11112);
        // The server's error names the key by ids, object first and cost centre second, so the
        // object's id is needed to build the expected text.
        const int buildings = rowsOf(*f.db, "SELECT id FROM objects WHERE `object number` = 11112").value(0).toInt();
        f.messages.expect(QStringLiteral("Duplicate entry '%1-%2' for key 'uq_account_object_cost_centre'")
                              .arg(buildings).arg(f.branch));
        onDialog<TfrmAccounts>(f.dialogs, [&](TfrmAccounts& list) {
            onDialog<TfrmAccount>(f.dialogs, [&](TfrmAccount& editor) {
                editor.cbCostCentre->setCurrentIndex(editor.cbCostCentre->findText("Branch"));
                // Another user saves the same pair after this save's check, before its write.
                static std::function<void()> rival;
                // The hook is a lambda without captures and can reach only static variables. They
                // outlive the test, so the count is set to 0 before use.
                static int requests;
                bool wrote = false;
                requests = 0;
                rival = [&] {
                    sample::addAccount(*f.db, f.branch, 11112, "Theirs");
                    wrote = true;
                };
                const db::BusyHook before = db::busyHook();
                // The first two requests pass and the third lets the rival write first. Testing
                // for exactly 3 keeps the rival from running again, even if its own insert raises
                // the count to 4.
                db::setBusyHook([](bool busy) {
                    if (busy && ++requests == 3)   // after the object and the check are read
                        rival();
                });
                click(editor.btnOk);
                // The rival holds references to locals of this handler, so the hook has to be put
                // back before they go out of scope.
                db::setBusyHook(before);
                // Without this, a save that made fewer than three requests would not be recognised
                // as one where the rival never wrote.
                QVERIFY(wrote);
                QVERIFY(editor.isVisible());
                f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(list.btnNewAccount);
            list.close();
        });
        click(w.btnAccounts);
        QVERIFY(f.messages.allConsumed());
        // The rival's account is kept and this editor's is not stored beside it or over it.
        QCOMPARE(storedAccounts(*f.db), (QStringList{"100|11111|Land", "200|11112|Theirs"}));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code is included
// below, after the definition it needs.
QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
