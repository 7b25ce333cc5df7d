// Finding an account by name in the journal entry editor: letters typed into an account number
// cell list the company's accounts of that name, and choosing one types its number. The rule
// alone, then the real editor against the real server.

#include "MainWindowFixture.h"

#include "orvane/journal/AccountsByName.h"
#include "orvane/journal/JournalEntry.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString Invalid = QStringLiteral("Account Number invalid");

// Alpha Ltd with cost centres 100 "Head Office" (accounts 100.11111 "Land" and 100.11112
// "Office building") and 200 "Branch Cape" (200.11131 "Delivery van"); Beta Ltd with 700 "Beta
// Branch" and its account 700.11131 "Beta van", all on objects of the shipped chart. Both
// companies have a year whose first period is the current month; "annie" administers both.
class Books : public MainWindowFixture {
public:
    Books()
    {
        for (int company : {alpha, beta})
            sample::grantAdmin(*db, company, user);
        headOffice = sample::addCostCentre(*db, alpha, 100, "Head Office");
        land = sample::addAccount(*db, headOffice, 11111, "Land");
        sample::addAccount(*db, headOffice, 11112, "Office building");
        van = sample::addAccount(*db, sample::addCostCentre(*db, alpha, 200, "Branch Cape"), 11131, "Delivery van");
        sample::addAccount(*db, sample::addCostCentre(*db, beta, 700, "Beta Branch"), 11131, "Beta van");
        sample::addYear(*db, alpha, "FY Alpha", periodStart);
        sample::addYear(*db, beta, "FY Beta", periodStart);
    }

    // The editor of `company`'s new entry, shown and active, its first account number cell
    // being edited.
    std::unique_ptr<TfrmJournalEntry> openEditor(int company)
    {
        openWindow();
        loginAs(user);
        selectComboId(window().cbCompany, company);
        window().RefreshFilters();
        auto editor = std::make_unique<TfrmJournalEntry>(&window());
        if (!showActive(*editor))
            QTest::qFail("the editor did not become active", __FILE__, __LINE__);
        return editor;
    }

    const QDate periodStart = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const int user = sample::addUser(*db, "annie", "annie@example.com", "Secret#1");
    const int alpha = sample::addCompany(*db, "Alpha Ltd");
    const int beta = sample::addCompany(*db, "Beta Ltd");
    int headOffice = 0;
    int land = 0;
    int van = 0;
};

// Makes (col, row) the current cell and types `text` key by key into what has the focus then,
// as the user does; `afterEachKey` looks on after every key.
void typeInto(TfrmJournalEntry& editor, int col, int row, const QString& text,
              const std::function<void()>& afterEachKey = {})
{
    editor.sg->setFocus();
    editor.sg->moveToCell(col, row);
    for (QChar c : text) {
        QTest::keyClicks(editor.focusWidget(), QString(c));
        if (afterEachKey)
            afterEachKey();
    }
}

// The list of accounts found by name, when it is open: it is the application's popup, which
// receives the keys while it is shown.
QAbstractItemView* openList()
{
    auto* list = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
    return list && list->isVisible() ? list : nullptr;
}

QStringList entriesOf(const QAbstractItemView* list)
{
    QStringList texts;
    if (!list)
        return texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, 0).data().toString();
    return texts;
}

QString currentEditorText(TfrmJournalEntry& editor)
{
    auto* line = qobject_cast<QLineEdit*>(editor.focusWidget());
    return line && line->parent() == editor.sg->viewport() ? line->text() : QStringLiteral("<no cell editor>");
}

AccountChoice account(qint32 cc, qint32 obj, const char* costCentre, const char* object, const char* name)
{
    return {cc, obj, QString::fromUtf8(costCentre), QString::fromUtf8(object), QString::fromUtf8(name)};
}

const QString Land = QStringLiteral(u"100.11111 \u2014 Head Office / Land at cost / Land");
const QString Building = QStringLiteral(u"100.11112 \u2014 Head Office / Buildings at cost / Office building");
const QString Van = QStringLiteral(u"200.11131 \u2014 Branch Cape / Motor vehicles at cost / Delivery van");
const QString BetaVan = QStringLiteral(u"700.11131 \u2014 Beta Branch / Motor vehicles at cost / Beta van");

// An account's entry in the list with the reason it was offered: "account: Land".
QString offered(const QString& caption, const char* why)
{
    return caption + QStringLiteral("   (") + QString::fromUtf8(why) + QLatin1Char(')');
}

} // namespace

class TestAccountsByName : public QObject {
    Q_OBJECT

private slots:
    void namedAccounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("why"); // the reason shown for the first account found
        QTest::newRow("cost centre description") << "cape" << QStringList{"200.4000"} << "cost centre: Branch Cape";
        QTest::newRow("object description") << "at cost" << QStringList{"50.11111", "100.11111"}
                                            << "object: Land at cost";
        QTest::newRow("account description") << "takings" << QStringList{"200.4000"} << "account: Shop takings";
        QTest::newRow("any case; account before object before cost centre")
            << "sALe" << QStringList{"100.4000", "200.4000", "300.1000"} << "account: Sales";
        QTest::newRow("a word's beginning before inside a word")
            << "rent" << QStringList{"100.6100", "300.1000"} << "account: Office rent";
        QTest::newRow("the account's own word before its cost centre's")
            << "office" << QStringList{"100.6100", "100.4000", "100.11111"} << "account: Office rent";
        QTest::newRow("a description's beginning before a later word")
            << "land" << QStringList{"100.11111", "50.11111"} << "account: Land";
        QTest::newRow("inside words: account first, then number order")
            << "ffic" << QStringList{"100.6100", "100.4000", "100.11111"} << "account: Office rent";
        QTest::newRow("blanks around") << "  takings " << QStringList{"200.4000"} << "account: Shop takings";
        QTest::newRow("nothing of that name") << "zebra" << QStringList() << "";
        QTest::newRow("a digit first") << "1ales" << QStringList() << "";
        QTest::newRow("a full stop first") << ".sale" << QStringList() << "";
        QTest::newRow("a minus first") << "-sale" << QStringList() << "";
        QTest::newRow("a plus first") << "+sale" << QStringList() << "";
        QTest::newRow("a digit after blanks") << " 100" << QStringList() << "";
        QTest::newRow("only blanks") << "   " << QStringList() << "";
        QTest::newRow("nothing") << "" << QStringList() << "";
    }

    // The rule alone: which accounts a typed text finds, in which order, and why the best one.
    void namedAccounts()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, numbers);
        QFETCH(QString, why);
        const QList<AccountChoice> accounts = {
            account(300, 1000, "Wholesale", "Bank", "Current account"),
            account(200, 4000, "Branch Cape", "Sales", "Shop takings"),
            account(100, 11111, "Head Office", "Land at cost", "Land"),
            account(100, 6100, "Head Office", "Rent", "Office rent"),
            account(100, 4000, "Head Office", "Sales", "Sales"),
            account(50, 11111, "Farm", "Land at cost", "Farm land"),
        };
        const QList<NamedAccount> named = AccountsNamed(accounts, typed);
        QStringList found;
        for (const NamedAccount& a : named)
            found << AccountNumberText(a.account);
        QCOMPARE(found, numbers);
        if (!named.isEmpty())
            QCOMPARE(NamedAccountCaption(named.front()),
                     offered(AccountChoiceCaption(named.front().account), why.toUtf8().constData()));
    }

    void listOfAccounts_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("by cost centre description")
            << "alpha" << "cape" << QStringList{offered(Van, "cost centre: Branch Cape")};
        QTest::newRow("by object description")
            << "alpha" << "vehicles" << QStringList{offered(Van, "object: Motor vehicles at cost")};
        QTest::newRow("by account description") << "alpha" << "van" << QStringList{offered(Van, "account: Delivery van")};
        QTest::newRow("equally good, in number order")
            << "alpha" << "at cost"
            << QStringList{offered(Land, "object: Land at cost"), offered(Building, "object: Buildings at cost"),
                           offered(Van, "object: Motor vehicles at cost")};
        QTest::newRow("mixed case") << "alpha" << "LaNd" << QStringList{offered(Land, "account: Land")};
        QTest::newRow("no match") << "alpha" << "zebra" << QStringList();
        QTest::newRow("another company's names") << "alpha" << "beta" << QStringList();
        QTest::newRow("the other company's own") << "beta" << "van" << QStringList{offered(BetaVan, "account: Beta van")};
    }

    // Letters in the account number cell open a list of the selected company's accounts of that
    // name; the cell keeps the letters and says they are no account number.
    void listOfAccounts()
    {
        QFETCH(QString, company);
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        Books f;
        auto editor = f.openEditor(company == QLatin1String("alpha") ? f.alpha : f.beta);
        typeInto(*editor, JE.AccountNumber, 2, typed);
        QAbstractItemView* list = openList();
        QCOMPARE(entriesOf(list), entries);
        // The list is wider than the cell: no entry is cut off.
        for (int row = 0; list && row < list->model()->rowCount(); ++row)
            QVERIFY2(list->sizeHintForIndex(list->model()->index(row, 0)).width() <= list->viewport()->width(),
                     qPrintable(entries[row]));
        QCOMPARE(editor->sg->cell(JE.AccountNumber, 2), typed);
        QCOMPARE(currentEditorText(*editor), typed);
        QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 2), Invalid);
    }

    void digitsOpenNoList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("costCentreDescription");
        QTest::newRow("an account number") << "100.11111" << "Head Office";
        QTest::newRow("a full stop first") << ".11111" << Invalid;
        QTest::newRow("a sign first") << "-100.11111" << "Account Not Found";
        QTest::newRow("letters after digits") << "100office" << Invalid;
    }

    // An account number typed as before: no list at any key, and the look-up as always.
    void digitsOpenNoList()
    {
        QFETCH(QString, typed);
        QFETCH(QString, costCentreDescription);
        Books f;
        auto editor = f.openEditor(f.alpha);
        int keysWithAList = 0;
        typeInto(*editor, JE.AccountNumber, 1, typed, [&] { keysWithAList += openList() ? 1 : 0; });
        QCOMPARE(keysWithAList, 0);
        QCOMPARE(editor->sg->cell(JE.AccountNumber, 1), typed);
        QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 1), costCentreDescription);
    }

    // The list follows the letters: fewer as more are typed, gone when none is left, and back
    // after a Backspace.
    void listFollowsTheTyping()
    {
        Books f;
        auto editor = f.openEditor(f.alpha);
        QList<QStringList> seen;
        typeInto(*editor, JE.AccountNumber, 1, "offx", [&] { seen << entriesOf(openList()); });
        QTest::keyClick(editor->focusWidget(), Qt::Key_Backspace);
        seen << entriesOf(openList());
        const QStringList office{offered(Building, "account: Office building"), offered(Land, "cost centre: Head Office")};
        QCOMPARE(seen, (QList<QStringList>{QStringList{office[0], office[1], offered(Van, "object: Motor vehicles at cost")},
                                           office, office, QStringList(), office}));
    }

    void choosingWritesTheNumber_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("costCentreDescription");
        QTest::addColumn<QString>("accountDescription");
        QTest::newRow("Enter on the first") << "enter" << "100.11111" << "Head Office" << "Land";
        QTest::newRow("down to the second, Enter") << "down enter" << "100.11112" << "Head Office" << "Office building";
        QTest::newRow("a click on the third") << "click" << "200.11131" << "Branch Cape" << "Delivery van";
    }

    // Choosing an account types its number over the letters: the look-up shows its descriptions,
    // the editor stays on the cell, and the list's Enter does not press OK.
    void choosingWritesTheNumber()
    {
        QFETCH(QString, how);
        QFETCH(QString, number);
        QFETCH(QString, costCentreDescription);
        QFETCH(QString, accountDescription);
        Books f;
        auto editor = f.openEditor(f.alpha);
        typeInto(*editor, JE.AccountNumber, 3, "cost");
        QAbstractItemView* list = openList();
        QVERIFY(list);
        QCOMPARE(entriesOf(list), (QStringList{offered(Land, "object: Land at cost"),
                                               offered(Building, "object: Buildings at cost"),
                                               offered(Van, "object: Motor vehicles at cost")}));
        if (how == QLatin1String("click")) {
            const QRect third = list->visualRect(list->model()->index(2, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        } else {
            if (how.startsWith(QLatin1String("down")))
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        }
        QVERIFY(!openList());
        QCOMPARE(editor->sg->cell(JE.AccountNumber, 3), number);
        QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 3), costCentreDescription);
        QCOMPARE(editor->sg->cell(JE.AccountDescription, 3), accountDescription);
        QCOMPARE(currentEditorText(*editor), number);
        QCOMPARE(editor->sg->currentCellCol(), JE.AccountNumber);
        QCOMPARE(editor->sg->currentCellRow(), 3);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->result(), int(QDialog::Rejected));
        // The next Enter is the grid's again: on along the line.
        QTest::keyClick(editor->focusWidget(), Qt::Key_Return);
        QCOMPARE(editor->sg->currentCellCol(), JE.LineDescription);
    }

    void enterTakesOnlyAWordsBeginning_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");          // what the cell holds after Enter
        QTest::addColumn<QString>("accountDescription");
        QTest::newRow("the rent, not the current account") << "rent" << "100.62100" << "Office rent";
        QTest::newRow("found only inside a word") << "urren" << "urren" << "";
        QTest::newRow("found nowhere") << "rentz" << "rentz" << "";
    }

    // Enter on the list books the line to the account the letters fit best, and to none when
    // they begin no word of any account: the letters stay, and the cell says they are no number.
    void enterTakesOnlyAWordsBeginning()
    {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(QString, accountDescription);
        Books f;
        sample::addAccount(*f.db, f.headOffice, 12510, "Current account");
        sample::addAccount(*f.db, f.headOffice, 62100, "Office rent");
        auto editor = f.openEditor(f.alpha);
        typeInto(*editor, JE.AccountNumber, 1, typed);
        if (QAbstractItemView* list = openList())
            QTest::keyClick(list, Qt::Key_Return);
        else
            QTest::keyClick(editor->focusWidget(), Qt::Key_Return);
        QVERIFY(!openList());
        QCOMPARE(editor->sg->cell(JE.AccountNumber, 1), number);
        QCOMPARE(editor->sg->cell(JE.AccountDescription, 1), accountDescription);
        if (accountDescription.isEmpty())
            QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 1), Invalid);
    }

    // Escape closes the list and keeps the letters, even after moving in the list; a second
    // Escape, with the list closed, puts back what the cell held when it was entered.
    void escapeClosesTheList()
    {
        Books f;
        auto editor = f.openEditor(f.alpha);
        typeInto(*editor, JE.AccountNumber, 1, "cost");
        QAbstractItemView* list = openList();
        QVERIFY(list);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!openList());
        QCOMPARE(editor->sg->cell(JE.AccountNumber, 1), QStringLiteral("cost"));
        QCOMPARE(currentEditorText(*editor), QStringLiteral("cost"));
        QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 1), Invalid);
        QVERIFY(editor->isVisible());
        QTest::keyClick(editor->focusWidget(), Qt::Key_Escape);
        QCOMPARE(editor->sg->cell(JE.AccountNumber, 1), QString());
        QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 1), QString());
        QCOMPARE(currentEditorText(*editor), QString());
        QVERIFY(!openList());
        QVERIFY(editor->isVisible());
    }

    // An entry whose accounts were found by name is stored against those accounts.
    void savedEntryUsesTheChosenAccounts()
    {
        Books f;
        auto editor = f.openEditor(f.alpha);
        editor->dtpJournalEntryDate->setDate(f.periodStart.addDays(3));
        editor->edtJournalEntryDescription->setText("Van for land");
        typeInto(*editor, JE.AccountNumber, 1, "deliv");
        QVERIFY(openList());
        QTest::keyClick(openList(), Qt::Key_Return);
        typeInto(*editor, JE.LineDescription, 1, "Van out");
        typeInto(*editor, JE.Amount, 1, "-40");
        typeInto(*editor, JE.AccountNumber, 2, "land");
        QVERIFY(openList());
        QTest::keyClick(openList(), Qt::Key_Return);
        typeInto(*editor, JE.LineDescription, 2, "Plot in");
        typeInto(*editor, JE.Amount, 2, "40");
        QCOMPARE(editor->lblJournalTotal->text(), QStringLiteral("Journal Total: 0"));
        editor->btnOK->click();
        QVERIFY(!editor->isVisible());
        QCOMPARE(rowsOf(*f.db, "SELECT `line nr`, `account id`, `line description`, CAST(amount AS CHAR) "
                               "FROM `transaction details` ORDER BY `line nr`"),
                 (QStringList{"1|" + QString::number(f.van) + "|Van out|-40.00",
                              "2|" + QString::number(f.land) + "|Plot in|40.00"}));
    }
};

QTEST_MAIN(TestAccountsByName)
#include "tst_accountsbyname.moc"
