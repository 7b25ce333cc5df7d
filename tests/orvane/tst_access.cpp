// User registration and the company access register against the real server: the checks of a
// new user, the rows a registration writes and how a failed one leaves nothing behind, and an
// administrator adding users to a company and changing their rights.

#include "MainWindowFixture.h"

#include "orvane/access/Access.h"
#include "orvane/access/AccessAddUser.h"
#include "orvane/access/ChangeUserAccess.h"
#include "orvane/access/CreateUser.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/Digest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// This text takes part in whole-message comparisons, so it has to match the dialog's wording to
// the character.
const QString NameLabel = QStringLiteral("Username (only lowercase letters and numbers)");
const QString TooShortOrLeading =
    QStringLiteral(" -  The value must contain at least 3 characters and not any leading zeros or spaces.");

// Builds the general refusal for one input box. For "Email" it gives "The value you supplied for
// Email is not valid.", a carriage return, then the shared reason line. The carriage return is
// part of the expected text, so a newline in its place would fail the match.
QString invalidValue(const QString& label)
{
    return QStringLiteral("The value you supplied for ") + label + QStringLiteral(" is not valid.\r")
           + TooShortOrLeading;
}

// The refusal for a user name, with a second reason line when `words` is given. The words are
// compared as one string, so the caller must list them in the order the program reports them, for
// instance "<, >, clear".
QString invalidName(const QString& words = {})
{
    QString message = invalidValue(NameLabel);
    // Without words the extra line is left out altogether, which is what names refused for length,
    // a blank or a leading zero expect.
    if (!words.isEmpty())
        message += QStringLiteral("\r -  The value contains the following invalid words/characters: ") + words;
    return message;
}

// A check of its own, apart from the invalid-value message. The table in userNames_data shows that
// it leaves the focus where it was.
const QString OnlyLowercase = QStringLiteral("Username may only contain lowercase letters and numbers.");
// Expected both when a trigger refuses a row and when another connection takes the name first. The
// user sees one text for either failure of the save.
const QString CouldNotCreate = QStringLiteral("User could not be created.  Please try again.");

// The values of one column over every row of a statement, as text.
QStringList column(db::Connection& c, const QString& sql, const QString& field)
{
    // Runs on the connection passed in, so the caller decides whose view of the data is read. A
    // statement without rows gives an empty list, which several tests compare with QStringList{}.
    db::Query q(c);
    q.sql() << sql;
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q[field].asString();
    return values;
}

// COUNT(*) yields one row even for an empty table. The table name goes into the statement as it
// stands, so pass a plain name that needs no quoting.
int rowCount(db::Connection& c, const QString& table)
{
    return column(c, QStringLiteral("SELECT COUNT(*) AS n FROM ") + table, QStringLiteral("n")).value(0).toInt();
}

// What the registration dialog showed after OK.
struct Registration {
    // Stays false if the handler never runs, so a registration that opened no dialog cannot count
    // as accepted.
    bool accepted = false;
    QString focus;
    QString username;
};

// Fills the registration dialog, puts the focus on the password box and presses OK (without
// moving the focus, so a move by the dialog shows).
Registration registerUser(MainWindowFixture& f, const QString& name, const QString& email,
                          const QString& password)
{
    Registration seen;
    // The handler is queued before the action that opens the dialog. It writes to `seen` by
    // reference, so it has to run before this function returns.
    f.dialogs.expect([&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmCreateUser&>(dialog);
        form.edtUsername->setText(name);
        form.edtEmail->setText(email);
        form.edtPassword->setText(password);
        // The password box is a neutral starting point: a refusal that moves the focus shows up as
        // edtUsername or edtEmail, and one that leaves it alone as edtPassword.
        form.edtPassword->setFocus();
        // click() presses the button without giving it the focus. A simulated mouse click could
        // move the focus to the button and hide what the dialog did.
        form.btnOk->click();
        seen.accepted = form.result() == QDialog::Accepted;
        seen.focus = form.focusWidget() ? form.focusWidget()->objectName() : QString();
        // Read after OK, because the dialog may have rewritten the box: "John7" comes back as
        // "john7".
        seen.username = form.edtUsername->text();
        return form.result();
    });
    f.window().acCreateUserExecute();
    return seen;
}

// Opens the access register of the company chosen in the filter bar and hands it to `use`,
// which may open the register's own dialogs; the register is then closed with its close box.
void withRegister(MainWindowFixture& f, const std::function<void(TfrmAccess&)>& use)
{
    // The reference form of dynamic_cast throws if some other dialog turns up, so `use` runs on a
    // TfrmAccess or not at all.
    f.dialogs.expect([&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmAccess&>(dialog);
        // Runs while the register is open, so expectations queued inside `use` serve the dialogs
        // opened from the register. Values needed later must be copied out here, before the form
        // closes.
        use(form);
        form.close();
        return form.result();
    });
    f.window().acAccessExecute();
}

// Finds the row by the login in column 0, matching case exactly, so tests need not know the sort
// order. It returns -1 for an unknown login, and gridText then gives an empty text for that row.
int gridRowOf(TfrmAccess& form, const QString& login)
{
    for (int r = 0; r < form.dsAccess->rowCount(); ++r)
        if (form.dsAccess->index(r, 0).data().toString() == login)
            return r;
    return -1;
}

// Columns follow the titles checked in administratorSeesOwnRowAndCannotChangeIt: 0 Username, 1
// Email, 2 Access Company, 3 Administrator, 4 Trial Balance, 5 Journal Entries.
QString gridText(TfrmAccess& form, int row, int col)
{
    return form.dsAccess->index(row, col).data().toString();
}

// visualRect() answers in viewport coordinates, so the point is only right for events sent to the
// grid's viewport, as the two click helpers do.
QPoint rowCentre(TfrmAccess& form, int row)
{
    return form.dbgAccess->visualRect(form.dsAccess->index(row, 0)).center();
}

void clickRow(TfrmAccess& form, int row)
{
    QTest::mouseClick(form.dbgAccess->viewport(), Qt::LeftButton, {}, rowCentre(form, row));
}

// A double click reaches a grid as the second click of a pair, as it does from the mouse.
void doubleClickRow(TfrmAccess& form, int row)
{
    clickRow(form, row);
    QTest::mouseDClick(form.dbgAccess->viewport(), Qt::LeftButton, {}, rowCentre(form, row));
}

// The user the register's selected row belongs to.
int selectedUser()
{
    // Reads the current record of the main window's dataset, not the grid. A test can therefore
    // tell whether the dataset itself stands on the expected user.
    return int(frmMain->qrAccess[QStringLiteral("wp_user id")].asInteger());
}

// Gives the four stored rights in a fixed order, for example {"Yes", "No", "View", "Create"}. An
// empty level keeps its place as an empty text, but CONCAT_WS skips NULL, so a NULL would shorten
// the list. A missing row gives a list holding one empty text, which matches no expected row.
QStringList accessRow(db::Connection& c, int companyId, int userId)
{
    const QString sql = QStringLiteral("SELECT CONCAT_WS('|', `access company`, administrator, `trial balance`, "
                                       "`journal entries`) AS r FROM access WHERE `company id` = %1 "
                                       "AND `wp_user id` = %2").arg(companyId).arg(userId);
    return column(c, sql, QStringLiteral("r")).value(0).split(QLatin1Char('|'));
}

// Another copy of the program registers the same user name the moment this one starts its
// save: the first request inside the save's transaction lets the other copy in first.
namespace race {
// The hook is a plain function that receives only the busy flag, so the two connections and the
// state reach it through these variables. The test has to set them before it installs the hook.
db::Connection* program = nullptr;
db::Connection* otherCopy = nullptr;
// Limits the hook to one insert. It has to be false again before each use.
bool done = false;

// Acts on the start of a request (`busy` true) once the program's connection is in a transaction.
// The earlier check for a taken name runs outside one and passes by, so it still finds "john7"
// free; the clash appears only in the save.
void registerFirst(bool busy)
{
    if (!busy || done || !program->inTransaction())
        return;
    // Set before the insert, because the program's transaction is still open: if the requests of
    // addUser reach the hook as well, they return at once instead of inserting again.
    done = true;
    sample::addUser(*otherCopy, QStringLiteral("john7"), QStringLiteral("other@example.com"),
                    QStringLiteral("Other#1"));
}
} // namespace race

} // namespace

// Each slot apart from pureSteps builds its own MainWindowFixture and sample rows, so no test
// relies on what another stored. Dialog handlers mostly just record values, and the checks follow
// once the dialogs are closed: QVERIFY and QCOMPARE leave with a plain return, which does not fit
// a lambda that returns the dialog's result and would not end the test. Starting values are often
// chosen to fail if a handler never ran.
class TestAccess : public QObject {
    Q_OBJECT

private slots:
    // ---- registration --------------------------------------------------------------------

    void pureSteps()
    {
        // Only A to Z are folded. The accented capital stays as it is and is left for the next
        // check to refuse.
        QCOMPARE(LowerCaseLatinLetters(QStringLiteral("John7ÉZ")), QStringLiteral("john7Éz"));
        QVERIFY(OnlyLowerCaseLettersAndDigits(QStringLiteral("az09")));
        QVERIFY(!OnlyLowerCaseLettersAndDigits(QStringLiteral("aZ")));
        // A lower-case letter outside a to z is refused too, so the test is on the plain Latin
        // range and not on letters in general.
        QVERIFY(!OnlyLowerCaseLettersAndDigits(QStringLiteral("é")));
        // PHP's serialised form of an array with one entry: a:1 is the number of entries, s:10 the
        // length of "subscriber", and b:1 the value true. A wrong length would make the text
        // unreadable to PHP.
        QCOMPARE(SerialisedCapabilities(QStringLiteral("subscriber")),
                 QStringLiteral("a:1:{s:10:\"subscriber\";b:1;}"));
        // 5 for a:1:{ plus 5 for s:10: plus 12 for the quoted word plus 1 for the semicolon plus 4
        // for b:1; plus 1 for the closing brace makes 28.
        QCOMPARE(SerialisedCapabilities(QStringLiteral("subscriber")).size(), 28);
    }

    void userNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");   // empty: the user is stored
        // The box holds the lower-case form even after a refusal, as "JO_HN" becoming "jo_hn"
        // shows. For an accepted name the same text is also the expected stored login.
        QTest::addColumn<QString>("shown");     // the box after OK
        QTest::addColumn<QString>("focus");     // where the focus is after a refusal
        QTest::newRow("upper case stored lower") << "John7" << "" << "john7" << "";
        QTest::newRow("the letter x") << "maxwell" << "" << "maxwell" << "";
        QTest::newRow("too short") << "jo" << invalidName() << "jo" << "edtUsername";
        QTest::newRow("blank") << "jo hn" << invalidName() << "jo hn" << "edtUsername";
        QTest::newRow("leading zero") << "0john" << invalidName() << "0john" << "edtUsername";
        // The word is refused anywhere in the name and not just as the whole name.
        QTest::newRow("clear") << "clearwater" << invalidName("clear") << "clearwater" << "edtUsername";
        QTest::newRow("angle bracket") << "jo<hn" << invalidName("<") << "jo<hn" << "edtUsername";
        // The typed order is clear, <, >, but the message gives <, >, clear: reasons follow the
        // program's list and not their place in the name.
        QTest::newRow("reasons in list order") << "Clear<x>" << invalidName("<, >, clear") << "clear<x>"
                                               << "edtUsername";
        // From here on the names pass the general check and fail the character check, which has
        // another message and does not move the focus. edtPassword is simply where registerUser
        // put it.
        QTest::newRow("hyphen") << "jo-hn" << OnlyLowercase << "jo-hn" << "edtPassword";
        QTest::newRow("underscore") << "JO_HN" << OnlyLowercase << "jo_hn" << "edtPassword";
        QTest::newRow("dot") << "jo.hn" << OnlyLowercase << "jo.hn" << "edtPassword";
        QTest::newRow("accented letter") << "josé" << OnlyLowercase << "josé" << "edtPassword";
    }

    void userNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(QString, focus);
        MainWindowFixture f;
        f.openWindow();
        // Queued only for a refusal, so allConsumed() below proves that the message really
        // appeared.
        if (!message.isEmpty())
            f.messages.expect(message);
        // The address and password are valid, so the name alone decides the outcome.
        const Registration seen = registerUser(f, typed, "john@example.com", "Secret#1");
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(seen.username, shown);
        QCOMPARE(seen.accepted, message.isEmpty());
        const QStringList stored = column(*f.db, "SELECT user_login FROM wp_users", "user_login");
        if (message.isEmpty()) {
            QCOMPARE(stored, QStringList{shown});
        } else {
            // The table starts without users, so any row here would come from the refused
            // registration.
            QCOMPARE(stored, QStringList{});
            QCOMPARE(seen.focus, focus);
        }
    }

    void emailAddresses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");   // empty: the user is stored
        QTest::addColumn<QString>("focus");
        const QString invalidEmail = QStringLiteral("Email address supplied invalid.");
        QTest::newRow("taken address, new name") << "bob" << "annie@example.com" << "Email already in use."
                                                 << "edtEmail";
        // Both name and address are taken, and the message about the name shows which check comes
        // first.
        QTest::newRow("taken name tested first") << "annie" << "annie@example.com"
                                                 << "Username already in use." << "edtUsername";
        // The address is free here, so the refusal rests on the name alone: capitals do not make
        // "ANNIE" a different user from "annie".
        QTest::newRow("taken name typed in capitals") << "ANNIE" << "bob@example.com"
                                                      << "Username already in use." << "edtUsername";
        // Two characters fail the general length rule, so the message is the one for an invalid
        // value and not the one for a malformed address.
        QTest::newRow("too short") << "bob" << "b@" << invalidValue("Email") << "edtEmail";
        // With the rows below this fixes the length of the last part at two to six letters: "c"
        // (1) and "abcdefg" (7) are refused, "co" (2) and "museum" (6) are stored.
        QTest::newRow("one letter after the dot") << "bob" << "bob@example.c" << invalidEmail << "edtEmail";
        QTest::newRow("seven letters after the dot") << "bob" << "bob@example.abcdefg" << invalidEmail
                                                     << "edtEmail";
        QTest::newRow("no dot after the at") << "bob" << "bob@example" << invalidEmail << "edtEmail";
        // The second line alone would be a valid address. The row fails if the pattern is matched
        // line by line instead of against the whole text.
        QTest::newRow("pasted line break, address below") << "bob" << "junk\nbob@example.com" << invalidEmail
                                                          << "edtEmail";
        // In many pattern dialects an end-of-line anchor also matches just before a final line
        // break, so this row needs a match that reaches the very end of the text.
        QTest::newRow("pasted line break after the address") << "bob" << "bob@example.com\n" << invalidEmail
                                                             << "edtEmail";
        QTest::newRow("two letters") << "bob" << "bob@example.co" << "" << "";
        QTest::newRow("six letters") << "bob" << "bob@example.museum" << "" << "";
        // Unlike the user name, the address is stored with its capitals as typed.
        QTest::newRow("mixed case") << "bob" << "Bob.Smith@Example.COM" << "" << "";
    }

    void emailAddresses()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        MainWindowFixture f;
        // Present before each attempt, so the "taken" rows have something to clash with and the
        // others show that an existing user is left alone.
        sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        f.openWindow();
        if (!message.isEmpty())
            f.messages.expect(message);
        const Registration seen = registerUser(f, name, email, "Secret#1");
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(seen.accepted, message.isEmpty());
        // Ordered by ID so that annie, added first, comes first and the new user second.
        const QStringList addresses =
            column(*f.db, "SELECT user_email FROM wp_users ORDER BY ID", "user_email");
        if (message.isEmpty()) {
            // The extra parentheses keep the comma inside the braces from being read as another
            // macro argument.
            QCOMPARE(addresses, (QStringList{"annie@example.com", email}));
        } else {
            QCOMPARE(addresses, QStringList{"annie@example.com"});
            QCOMPARE(seen.focus, focus);
        }
    }

    void storedUserLogsInWithTheSamePassword()
    {
        MainWindowFixture f;
        TfrmMain& w = f.openWindow();
        // The blank and the non-ASCII letter have to survive both hashing at registration and
        // hashing at login, or the login at the end fails.
        const QString password = QStringLiteral("Pa55 wörd");
        bool hidden = false;
        f.dialogs.expect([&](QDialog& dialog) {
            auto& form = dynamic_cast<TfrmCreateUser&>(dialog);
            form.edtUsername->setText("newbie");
            form.edtEmail->setText("newbie@example.com");
            form.edtPassword->setText(password);
            // One asterisk for each character: nine for this password, although it takes ten bytes
            // in UTF-8.
            hidden = form.edtPassword->displayText() == QString(password.size(), u'*');
            QTest::mouseClick(form.btnOk, Qt::LeftButton);
            return form.result();
        });
        // Allows for a stored time cut to whole seconds. A start at 10:00:05.700 may be stored as
        // 10:00:05.000, and the lower bound of 10:00:04.701 still lies before it.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
        w.acCreateUserExecute();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(hidden);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvenholt"));   // registering logs nobody in

        db::Query user(*f.db);
        user.sql() << "SELECT * FROM wp_users";
        user.open();
        QCOMPARE(user.recordCount(), 1);
        for (const char* name : {"user_login", "user_nicename", "display_name"})
            QCOMPARE(user[name].asString(), QStringLiteral("newbie"));
        QCOMPARE(user["user_email"].asString(), QStringLiteral("newbie@example.com"));
        // Comparing the hashes directly works because the same password and peppers give the same
        // hash. The fixture's peppers must therefore be the ones the program used.
        QCOMPARE(user["user_pass"].asString(), wp_hash_password(password, sample::testPeppers()));
        for (const char* zero : {"user_status", "spam", "deleted"})
            QCOMPARE(user[zero].asInteger(), 0);
        const QDateTime registered = user["user_registered"].value().toDateTime();
        QVERIFY2(registered >= before && registered <= after, qPrintable(registered.toString(Qt::ISODate)));

        const QString id = user["ID"].asString();
        // Sorting by umeta_id shows the order of insertion: capabilities first, user level second.
        // failedSecondMetaRowLeavesNothing builds on that order.
        const QString meta = "SELECT CONCAT(user_id, ' ', meta_key, ' ', meta_value) AS m FROM wp_usermeta "
                             "ORDER BY umeta_id";
        QCOMPARE(column(*f.db, meta, "m"), (QStringList{id + " wp_capabilities a:1:{s:10:\"subscriber\";b:1;}",
                                                        id + " wp_user_level 0"}));

        // Goes through the real login dialog, so what the registration wrote is read back by the
        // code that has to accept it.
        f.loginThroughDialog("newbie", password);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvenholt - [User: newbie]"));
    }

    void failedSecondMetaRowLeavesNothing()
    {
        MainWindowFixture f;
        // Refuses only the wp_user_level row. By then the user row and the capabilities row have
        // been written in the same save, so a clean result needs both of them rolled back.
        f.db->executeDirect("CREATE TRIGGER refuse_user_level BEFORE INSERT ON wp_usermeta FOR EACH ROW "
                            "BEGIN IF NEW.meta_key = 'wp_user_level' THEN "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
        f.openWindow();
        bool stillOpen = false;
        QStringList kept;
        // Zero is the expected value, so the start is -1; otherwise a handler that never ran would
        // pass.
        int tablesAfterFailure = -1;
        f.messages.expect(CouldNotCreate);
        f.dialogs.expect([&](QDialog& dialog) {
            auto& form = dynamic_cast<TfrmCreateUser&>(dialog);
            form.edtUsername->setText("newbie");
            form.edtEmail->setText("newbie@example.com");
            form.edtPassword->setText("Secret#1");
            form.btnOk->click();
            stillOpen = form.isVisible() && form.result() != QDialog::Accepted;
            // A refused save must not cost the user their input, so the boxes are read before the
            // second OK.
            kept = {form.edtUsername->text(), form.edtEmail->text(), form.edtPassword->text()};
            // Counts cannot be negative, so a sum of zero means both tables are empty. It is taken
            // here because the retry below adds rows.
            tablesAfterFailure = rowCount(*f.db, "wp_users") + rowCount(*f.db, "wp_usermeta");

            // Once the fault is gone, OK again stores the user.
            f.db->executeDirect("DROP TRIGGER refuse_user_level");
            // The retry uses the same dialog and the same name. It would be refused as already in
            // use if the first attempt had left its user row behind.
            form.btnOk->click();
            return form.result();
        });
        f.window().acCreateUserExecute();
        QVERIFY(f.messages.allConsumed());
        QVERIFY(stillOpen);
        QCOMPARE(kept, (QStringList{"newbie", "newbie@example.com", "Secret#1"}));
        QCOMPARE(tablesAfterFailure, 0);
        QCOMPARE(rowCount(*f.db, "wp_users"), 1);
        // Two rows and not three: the capabilities row of the failed attempt is gone.
        QCOMPARE(rowCount(*f.db, "wp_usermeta"), 2);
    }

    void nameTakenBetweenCheckAndSave()
    {
        MainWindowFixture f;
        f.openWindow();
        // Taken after openWindow(), when the window has its connection. Both pointers are borrowed
        // from the fixture and are valid only while it lives.
        race::program = f.window().fdcMain.get();
        race::otherCopy = f.db.get();
        race::done = false;
        // Installed after the window has opened, so the hook sees little beyond the registration
        // itself.
        db::setBusyHook(race::registerFirst);
        f.messages.expect(CouldNotCreate);
        const Registration seen = registerUser(f, "john7", "john@example.com", "Secret#1");
        // Removed before the checks, because a failed check returns at once. The hook would then
        // stay in place with pointers into a fixture that no longer exists.
        db::setBusyHook(nullptr);
        // Shows that the refusal came from the race. Without it, a save that failed for another
        // reason would look the same.
        QVERIFY(race::done);
        QVERIFY(f.messages.allConsumed());
        QVERIFY(!seen.accepted);
        QCOMPARE(column(*f.db, "SELECT user_email FROM wp_users", "user_email"),
                 QStringList{"other@example.com"});
        // Zero holds only if the helper's insert adds no meta rows and the refused save leaves
        // none of its own.
        QCOMPARE(rowCount(*f.db, "wp_usermeta"), 0);
    }

    // ---- access register -------------------------------------------------------------------

    void registerNeedsAdministratorOfOneCompany()
    {
        // Annie administers Alpha and merely has access to Beta. Two companies are needed so that
        // the filter bar can stand on "All", which is refused before any right is looked at.
        MainWindowFixture f;
        const int annie = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        const int b = sample::addCompany(*f.db, "Beta Ltd");
        sample::grantAdmin(*f.db, a, annie);
        sample::grantAccess(*f.db, b, annie, {});
        TfrmMain& w = f.openWindow();
        f.loginAs(annie);
        f.messages.expect("Please select/create a spesific company first.");   // "All" is chosen
        w.acAccessExecute();
        // Now one company is chosen, but one where she is not an administrator, so the second
        // refusal takes over. Her right in Alpha does not count for Beta.
        selectComboId(w.cbCompany, b);
        f.messages.expect("You need administrator access to use this function.");
        w.acAccessExecute();
        QVERIFY(f.messages.allConsumed());   // and no register opened
    }

    void administratorSeesOwnRowAndCannotChangeIt()
    {
        MainWindowFixture f;
        const int annie = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int bob = sample::addUser(*f.db, "bob", "bob@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::grantAdmin(*f.db, a, annie);
        // Bob's row gives the grid a second user, so finding annie's row by login matters.
        sample::Rights view;
        view.trialBalance = "View";
        sample::grantAccess(*f.db, a, bob, view);
        f.openWindow();
        f.loginAs(annie);

        QString caption;
        QStringList titles, annieRow;
        int rows = 0;
        QString verse;
        withRegister(f, [&](TfrmAccess& form) {
            caption = form.windowTitle();
            rows = form.dsAccess->rowCount();
            for (int c = 0; c < form.dsAccess->columnCount(); ++c)
                titles << form.dsAccess->headerData(c, Qt::Horizontal).toString();
            const int own = gridRowOf(form, "annie");
            for (int c = 0; c < form.dsAccess->columnCount(); ++c)
                annieRow << gridText(form, own, c);
            // Queued before the double click, since the message appears during it.
            f.messages.expect("You cannot change your own access.");
            doubleClickRow(form, own);
            // The two clicks are made in the order in which the recorded addresses are compared
            // below.
            QTest::mouseClick(form.lblHelp, Qt::LeftButton);
            QTest::mouseClick(form.lblBibleVerseLink, Qt::LeftButton);
            verse = form.lblVerse->text();
        });
        QVERIFY(f.messages.allConsumed());   // and no rights dialog opened
        QCOMPARE(caption, QStringLiteral("Access - Alpha Ltd"));
        QCOMPARE(rows, 2);
        QCOMPARE(titles, (QStringList{"Username", "Email", "Access Company", "Administrator", "Trial Balance",
                                      "Journal Entries"}));
        // An administrator's own levels still read "No access": the administrator flag is stored
        // apart from them and does not change what the grid shows.
        QCOMPARE(annieRow, (QStringList{"annie", "annie@example.com", "Yes", "Yes", "No access", "No access"}));
        QCOMPARE(f.browsing.urls(), (QStringList{"https://help.example.test/blog/access",
                                                 "https://bible.example.test/john/14-6.htm"}));
        QVERIFY(verse.startsWith("Jesus saith unto him, I am the way, the truth, and the life"));
        // Checked after withRegister() has closed the register, so a layout written on closing is
        // there by now.
        QVERIFY(QFile::exists(f.layoutFile("dbgAccess")));
    }

    void addUser_data()
    {
        QTest::addColumn<QString>("typed");
        // Also the key into the `users` table of the test, which turns the login into the expected
        // user id.
        QTest::addColumn<QString>("added");     // login of the user given a row; empty when refused
        QTest::addColumn<QString>("message");
        const QString notFound =
            QStringLiteral("Username / Email not found.  Please check details or create the user first.");
        const QString already = QStringLiteral("The user was already added to the company.");
        QTest::newRow("by name") << "bob" << "bob" << "";
        QTest::newRow("by e-mail") << "bob@example.com" << "bob" << "";
        // The apostrophe must not break the lookup statement. The login "carol" differs from the
        // address, so the hit can only come from the e-mail.
        QTest::newRow("e-mail with an apostrophe") << "o'hara@example.com" << "carol" << "";
        QTest::newRow("not found") << "nobody" << "" << notFound;
        // Dave has a row with access set to "No". The check is on having a row and not on being
        // allowed in, so he cannot be added twice.
        QTest::newRow("already added without access") << "dave" << "" << already;
        QTest::newRow("the administrator") << "annie@example.com" << "" << already;
        // Two characters fail the length rule, so the answer is the invalid-value message and not
        // "not found".
        QTest::newRow("too short") << "bo" << "" << invalidValue("Username / Email");
    }

    void addUser()
    {
        QFETCH(QString, typed);
        QFETCH(QString, added);
        QFETCH(QString, message);
        MainWindowFixture f;
        const int annie = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const QHash<QString, int> users{
            {"bob", sample::addUser(*f.db, "bob", "bob@example.com", "Secret#1")},
            {"carol", sample::addUser(*f.db, "carol", "o'hara@example.com", "Secret#1")},
            {"dave", sample::addUser(*f.db, "dave", "dave@example.com", "Secret#1")},
        };
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::grantAdmin(*f.db, a, annie);
        sample::Rights none;
        none.accessCompany = "No";
        sample::grantAccess(*f.db, a, users["dave"], none);
        f.openWindow();
        f.loginAs(annie);

        bool stillOpen = false;
        QString focus;
        int selected = -1;
        int gridRows = 0;
        bool gridFollows = false;
        if (!message.isEmpty())
            f.messages.expect(message);
        // The message is queued first, then the register, and inside it the add dialog; each is
        // met while the one outside it is still open.
        withRegister(f, [&](TfrmAccess& form) {
            f.dialogs.expect([&](QDialog& dialog) {
                auto& add = dynamic_cast<TfrmAccessAddUser&>(dialog);
                add.edtUsername->setText(typed);
                QTest::mouseClick(add.btnOk, Qt::LeftButton);
                stillOpen = add.isVisible() && add.result() != QDialog::Accepted;
                focus = add.focusWidget() ? add.focusWidget()->objectName() : QString();
                return add.result();
            });
            QTest::mouseClick(form.btnAddUser, Qt::LeftButton);
            // Read after the add dialog has closed, to see where the dataset stands once the new
            // row is there.
            selected = selectedUser();
            gridRows = form.dsAccess->rowCount();
            // The grid's current row counts from zero and is compared directly with recNo(), so
            // both have to use the same starting number.
            gridFollows = form.dbgAccess->currentIndex().row() == frmMain->qrAccess.recNo();
        });
        QVERIFY(f.messages.allConsumed());
        // Annie and dave have rows from the start, so a refusal leaves 2 and a successful add
        // makes 3.
        QCOMPARE(rowCount(*f.db, "access"), added.isEmpty() ? 2 : 3);
        // The table holds one company only, so its full row count is also what the register has to
        // show.
        QCOMPARE(gridRows, rowCount(*f.db, "access"));
        if (added.isEmpty()) {
            QVERIFY(stillOpen);
            QCOMPARE(focus, QStringLiteral("edtUsername"));
            return;
        }
        QVERIFY(!stillOpen);
        // A new user may enter the company but has no other right until an administrator grants
        // one.
        QCOMPARE(accessRow(*f.db, a, users[added]), (QStringList{"Yes", "No", "No access", "No access"}));
        QCOMPARE(selected, users[added]);
        QVERIFY(gridFollows);
    }

    void clearingAccessCompanyHidesTheCompanyFromThatUser()
    {
        MainWindowFixture f;
        const int annie = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int bob = sample::addUser(*f.db, "bob", "bob@example.com", "Secret#1");
        const int carol = sample::addUser(*f.db, "carol", "carol@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        const int b = sample::addCompany(*f.db, "Beta Ltd");
        sample::grantAdmin(*f.db, a, annie);
        sample::Rights rights;
        rights.trialBalance = "View";
        rights.journalEntries = "Create";
        sample::grantAccess(*f.db, a, bob, rights);
        // Carol gets the same rights in the same company, and bob also has a row in Beta. An
        // update that matched only the company or only the user would change one of these as well.
        sample::grantAccess(*f.db, a, carol, rights);
        sample::grantAccess(*f.db, b, bob, rights);
        TfrmMain& w = f.openWindow();
        f.loginAs(bob);
        QCOMPARE(entries(w.cbCompany), (QStringList{"All", "Alpha Ltd", "Beta Ltd"}));
        f.loginAs(annie);

        QString user;
        // Each flag starts opposite to the value expected of it, so a dialog that never opened
        // fails the checks.
        bool accessTicked = false, adminTicked = true;
        QString trialBalance, journalEntries, shownFlag;
        int selected = -1;
        withRegister(f, [&](TfrmAccess& form) {
            // The change button works on the selected row, so bob has to be selected first; his
            // own row is not assumed to be current.
            clickRow(form, gridRowOf(form, "bob"));
            f.dialogs.expect([&](QDialog& dialog) {
                auto& rightsDialog = dynamic_cast<TfrmChangeUserAccess&>(dialog);
                user = rightsDialog.lblUser->text();
                accessTicked = rightsDialog.cbAccessCompany->isChecked();
                adminTicked = rightsDialog.cbAdministrator->isChecked();
                trialBalance = rightsDialog.cbTrialBalance->currentText();
                journalEntries = rightsDialog.cbJournalEntries->currentText();
                rightsDialog.cbAccessCompany->setChecked(false);
                QTest::mouseClick(rightsDialog.Button1, Qt::LeftButton);
                return rightsDialog.result();
            });
            QTest::mouseClick(form.btnChangeUserAccess, Qt::LeftButton);
            selected = selectedUser();
            // Column 2 is Access Company. The row is looked up again because the grid may have
            // been reloaded since the click.
            shownFlag = gridText(form, gridRowOf(form, "bob"), 2);
        });
        QCOMPARE(user, QStringLiteral("User: bob"));
        QVERIFY(accessTicked);
        QVERIFY(!adminTicked);
        QCOMPARE(trialBalance, QStringLiteral("View"));
        QCOMPARE(journalEntries, QStringLiteral("Create"));
        QCOMPARE(selected, bob);
        QCOMPARE(shownFlag, QStringLiteral("No"));
        // Clearing the access leaves the two levels stored, so ticking the box again would bring
        // back the former rights.
        QCOMPARE(accessRow(*f.db, a, bob), (QStringList{"No", "No", "View", "Create"}));
        QCOMPARE(accessRow(*f.db, a, carol), (QStringList{"Yes", "No", "View", "Create"}));

        f.loginAs(bob);
        // With one company left, "All" is no longer listed, unlike in the list bob saw with two.
        QCOMPARE(entries(w.cbCompany), QStringList{"Beta Ltd"});
    }

    void storedRightsShowAndWriteBack_data()
    {
        QTest::addColumn<QString>("storedLevel");
        QTest::addColumn<QString>("shownLevel");   // empty: no entry chosen
        QTest::addColumn<QString>("storedFlag");
        QTest::addColumn<bool>("ticked");
        // What pressing OK without touching anything stores: access, administrator, then the two
        // levels.
        QTest::addColumn<QStringList>("written");
        QTest::newRow("lower-case level") << "view" << "View" << "Yes" << true
                                          << QStringList{"Yes", "No", "View", "View"};
        // Levels are matched without regard to case and written back in the list's spelling, so
        // "POST" becomes "Post". The flag is compared exactly: "yes" shows as unticked and is
        // saved as "No".
        QTest::newRow("capitals, lower-case flag") << "POST" << "Post" << "yes" << false
                                                   << QStringList{"No", "No", "Post", "Post"};
    }

    void storedRightsShowAndWriteBack()
    {
        QFETCH(QString, storedLevel);
        QFETCH(QString, shownLevel);
        QFETCH(QString, storedFlag);
        QFETCH(bool, ticked);
        QFETCH(QStringList, written);
        MainWindowFixture f;
        const int annie = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int bob = sample::addUser(*f.db, "bob", "bob@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::grantAdmin(*f.db, a, annie);
        sample::Rights stored;
        stored.accessCompany = storedFlag;
        stored.trialBalance = storedLevel;
        stored.journalEntries = storedLevel;
        sample::grantAccess(*f.db, a, bob, stored);
        f.openWindow();
        f.loginAs(annie);

        QStringList shown;
        // Starts as the opposite of the expected value, so the check fails if the handler does not
        // run.
        bool accessTicked = !ticked;
        withRegister(f, [&](TfrmAccess& form) {
            f.dialogs.expect([&](QDialog& dialog) {
                auto& rights = dynamic_cast<TfrmChangeUserAccess&>(dialog);
                shown = {rights.cbTrialBalance->currentText(), rights.cbJournalEntries->currentText()};
                accessTicked = rights.cbAccessCompany->isChecked();
                QTest::mouseClick(rights.Button1, Qt::LeftButton);
                return rights.result();
            });
            // Opens the rights dialog by double click, where the previous test used the button.
            doubleClickRow(form, gridRowOf(form, "bob"));
        });
        QCOMPARE(shown, (QStringList{shownLevel, shownLevel}));
        QCOMPARE(accessTicked, ticked);
        QCOMPARE(accessRow(*f.db, a, bob), written);
    }

    void levelMustBeChosenBeforeSaving_data()
    {
        // Stored levels that are none of the four leave their lists without a choice. Each
        // refusal names the first list without one and puts the focus on it; the test then
        // chooses "Create" there and presses OK again.
        QTest::addColumn<QString>("trialBalance");
        QTest::addColumn<QString>("journalEntries");
        QTest::addColumn<QStringList>("refusals");
        QTest::addColumn<QStringList>("focused");   // the list focused after each refusal
        QTest::addColumn<QStringList>("written");
        const QString trialBalance = QStringLiteral("Please select an access level for Trial Balance.");
        const QString journalEntries = QStringLiteral("Please select an access level for Journal entries.");
        QTest::newRow("trial balance unknown") << "Everything" << "View" << QStringList{trialBalance}
                                               << QStringList{"cbTrialBalance"}
                                               << QStringList{"Yes", "No", "Create", "View"};
        // The first list has a valid level, so the refusal passes it over and names the second.
        QTest::newRow("journal entries empty") << "Post" << "" << QStringList{journalEntries}
                                               << QStringList{"cbJournalEntries"}
                                               << QStringList{"Yes", "No", "Post", "Create"};
        QTest::newRow("both unknown, in field order") << "" << "Everything" << QStringList{trialBalance, journalEntries}
                                                      << QStringList{"cbTrialBalance", "cbJournalEntries"}
                                                      << QStringList{"Yes", "No", "Create", "Create"};
    }

    void levelMustBeChosenBeforeSaving()
    {
        QFETCH(QString, trialBalance);
        QFETCH(QString, journalEntries);
        QFETCH(QStringList, refusals);
        QFETCH(QStringList, focused);
        QFETCH(QStringList, written);
        MainWindowFixture f;
        const int annie = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int bob = sample::addUser(*f.db, "bob", "bob@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::grantAdmin(*f.db, a, annie);
        sample::Rights stored;
        stored.trialBalance = trialBalance;
        stored.journalEntries = journalEntries;
        sample::grantAccess(*f.db, a, bob, stored);
        f.openWindow();
        f.loginAs(annie);

        QStringList refusedLists, storedWhileRefused;
        bool accepted = false;
        withRegister(f, [&](TfrmAccess& form) {
            f.dialogs.expect([&](QDialog& dialog) {
                auto& rights = dynamic_cast<TfrmChangeUserAccess&>(dialog);
                rights.cbAdministrator->setChecked(true);   // not stored while OK is refused
                // All refusals are queued at the start, and each press of OK that is refused uses
                // up one.
                for (const QString& message : std::as_const(refusals))
                    f.messages.expect(message);
                QTest::mouseClick(rights.Button1, Qt::LeftButton);
                // Handles one refusal in each pass. With both levels unknown, the first pass
                // chooses Trial Balance and its OK is refused, the second chooses Journal Entries
                // and its OK saves. The size test bounds the loop if the dialog goes on refusing.
                while (rights.isVisible() && refusedLists.size() < refusals.size()) {
                    auto* refused = qobject_cast<QComboBox*>(rights.focusWidget());
                    // If the focus is not on a list, the placeholder goes into the result and the
                    // loop stops, so the comparison below fails with a readable text.
                    refusedLists << (refused ? refused->objectName() : QStringLiteral("no list focused"));
                    storedWhileRefused << accessRow(*f.db, a, bob).join('|');
                    if (!refused)
                        break;
                    refused->setCurrentText("Create");
                    // Unticked just before the OK that should succeed, which is why the final row
                    // has "No". A tick stored during a refusal would appear as "Yes" in
                    // storedWhileRefused.
                    if (refusedLists.size() == refusals.size())
                        rights.cbAdministrator->setChecked(false);
                    QTest::mouseClick(rights.Button1, Qt::LeftButton);
                }
                accepted = rights.result() == QDialog::Accepted;
                return rights.result();
            });
            doubleClickRow(form, gridRowOf(form, "bob"));
        });
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(refusedLists, focused);
        const QString unchanged = QStringList{"Yes", "No", trialBalance, journalEntries}.join('|');
        // Expects one copy of the original row for each refusal, so both the number of refusals
        // and the untouched data are checked.
        QCOMPARE(storedWhileRefused, QStringList(refusals.size(), unchanged));
        QVERIFY(accepted);
        QCOMPARE(accessRow(*f.db, a, bob), written);
    }

    // Two administrators take each other's right, each in a dialog opened while both were
    // administrators. The change that would leave the company without an administrator who may
    // enter it is refused in its save, with the dialog left open, and nothing of it is stored.
    void companyKeepsAnAdministrator_data()
    {
        // The assignment part of an UPDATE on annie's row, run while her dialog on bob is open.
        // Empty means that she stays an administrator.
        QTest::addColumn<QString>("meanwhile");   // what the other administrator stored first
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("bobAfter");
        QTest::newRow("the other still administrator") << "" << false << "Yes|No";
        QTest::newRow("the other took this one's right") << "administrator = 'No'" << true << "Yes|Yes";
        // Annie keeps her administrator flag here but may no longer enter the company, so she does
        // not count and bob's right cannot be taken.
        QTest::newRow("the other cleared this one's access") << "`access company` = 'No'" << true << "Yes|Yes";
    }

    void companyKeepsAnAdministrator()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        QFETCH(QString, bobAfter);
        MainWindowFixture f;
        const int annie = sample::addUser(*f.db, "annie", "annie@example.com", "Secret#1");
        const int bob = sample::addUser(*f.db, "bob", "bob@example.com", "Secret#1");
        const int a = sample::addCompany(*f.db, "Alpha Ltd");
        sample::grantAdmin(*f.db, a, annie);
        sample::grantAdmin(*f.db, a, bob);
        f.openWindow();
        f.loginAs(annie);

        bool wasAdministrator = false, stillOpen = false;
        QString focused;
        withRegister(f, [&](TfrmAccess& form) {
            clickRow(form, gridRowOf(form, "bob"));
            f.dialogs.expect([&](QDialog& dialog) {
                auto& rights = dynamic_cast<TfrmChangeUserAccess&>(dialog);
                wasAdministrator = rights.cbAdministrator->isChecked();
                rights.cbAdministrator->setChecked(false);
                // Runs after the dialog has loaded its values, so only a check made during the
                // save can notice the change. The user id alone is enough to find the row, as
                // annie has just this one.
                if (!meanwhile.isEmpty())
                    f.db->executeDirect(QStringLiteral("UPDATE access SET %1 WHERE `wp_user id` = %2").arg(meanwhile).arg(annie));
                if (refused)
                    f.messages.expect("The company would be left without an administrator.  "
                                      "Make another user its administrator first.");
                QTest::mouseClick(rights.Button1, Qt::LeftButton);
                stillOpen = rights.isVisible();
                focused = rights.focusWidget() ? rights.focusWidget()->objectName() : QString();
                // Ends the dialog that a refusal leaves open. Visibility and focus are read first,
                // since closing changes both.
                rights.close();
                return rights.result();
            });
            QTest::mouseClick(form.btnChangeUserAccess, Qt::LeftButton);
        });
        QVERIFY(f.messages.allConsumed());
        QVERIFY(wasAdministrator);
        QCOMPARE(stillOpen, refused);
        if (refused)
            QCOMPARE(focused, QStringLiteral("cbAdministrator"));
        // Only access and administrator matter here, so the two levels are cut off. "Yes|Yes"
        // means nothing of the refused change was stored.
        QCOMPARE(accessRow(*f.db, a, bob).mid(0, 2).join('|'), bobAfter);
    }

    // A newcomer registers, makes a company and gives a second newcomer view access; the second
    // finds the company but not its setup registers.
    void grantedViewerFindsTheCompanyButNotItsSetup()
    {
        // One path through registration, login, granting and viewing, in which each step depends
        // on the rows the previous one wrote.
        MainWindowFixture f;
        TfrmMain& w = f.openWindow();
        QVERIFY(registerUser(f, "owner", "owner@example.com", "Owner#1").accepted);
        QVERIFY(registerUser(f, "viewer", "viewer@example.com", "Viewer#1").accepted);
        f.loginThroughDialog("owner", "Owner#1");
        const int owner = w.userId();
        QVERIFY(owner > 0);
        const int acme = sample::addCompany(*f.db, "Acme Ltd");   // as the company register would
        sample::grantAdmin(*f.db, acme, owner);
        // The company was written straight to the database, so the filter bar has to be reloaded
        // before the register can be opened for it.
        w.RefreshFilters();

        withRegister(f, [&](TfrmAccess& form) {
            // Both handlers are queued up front and met in this order: the add button opens the
            // first dialog, the change button the second.
            f.dialogs.expect([&](QDialog& dialog) {
                auto& add = dynamic_cast<TfrmAccessAddUser&>(dialog);
                add.edtUsername->setText("viewer@example.com");
                QTest::mouseClick(add.btnOk, Qt::LeftButton);
                return add.result();
            });
            f.dialogs.expect([&](QDialog& dialog) {
                auto& rights = dynamic_cast<TfrmChangeUserAccess&>(dialog);
                // findText() gives -1 for an entry that is not in the list. That would leave the
                // list without a choice, and the save would be refused.
                rights.cbTrialBalance->setCurrentIndex(rights.cbTrialBalance->findText("View"));
                rights.cbJournalEntries->setCurrentIndex(rights.cbJournalEntries->findText("View"));
                QTest::mouseClick(rights.Button1, Qt::LeftButton);
                return rights.result();
            });
            QTest::mouseClick(form.btnAddUser, Qt::LeftButton);
            QTest::mouseClick(form.btnChangeUserAccess, Qt::LeftButton);   // the new row is selected
        });
        // Proves that both dialogs opened; the second click would do nothing useful if the first
        // had not left a row selected.
        QVERIFY(f.dialogs.allConsumed());

        w.acLoginExecute();   // logout
        f.loginThroughDialog("viewer", "Viewer#1");
        QCOMPARE(entries(w.cbCompany), QStringList{"Acme Ltd"});
        QVERIFY(w.TestAccess("trial balance", "view"));
        QVERIFY(w.TestAccess("journal entries", "view"));
        // The granted "view" level does not reach as far as "create".
        QVERIFY(!w.TestAccess("journal entries", "create"));
        // With a single company listed, the viewer gets the refusal about administrator rights and
        // not the one asking to choose a company.
        f.messages.expect("You need administrator access to use this function.");
        w.acAccessExecute();
        QVERIFY(f.messages.allConsumed());
    }
};

// Supplies main() with an application object and runs the slots. The .moc file has to be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
