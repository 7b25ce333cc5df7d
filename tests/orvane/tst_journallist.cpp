// The journal entry page against the real server: the list of a period's entries and the checks
// of the new-entry button, driven through the real main window.

#include "MainWindowFixture.h"

#include "orvane/journal/JournalEntriesPage.h"
#include "orvane/journal/JournalEntry.h"
#include "orvane/journal/JournalEntryView.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Message texts that the cases hand to messages.expect before the step that should raise them.
// They are kept here as whole strings, so a reworded message needs the same change in this block.
const QString ClosedPeriod = QStringLiteral(
    "The current selected period is not open for transaction entry.  Please select an open financial period.");
const QString NoCompany = QStringLiteral("Please select/create a spesific company first.");
const QString NoCreate = QStringLiteral(
    "You must have \"create\" access to journal entries on this company to access this function.");
const QString NoAccounts = QStringLiteral(
    "No accounts exist for this company.  Please create accounts before you can create journal entries.");
const QString NoView = QStringLiteral(
    "The selected company/companies does not all have view access to journal entries.");

// The first day of the month `monthsFromNow` months from today's.
QDate monthStart(int monthsFromNow)
{
    // Counting from day 1 keeps addMonths from clamping the day. On 31 March 2026, monthStart(-1)
    // is 1 February and monthStart(1) is 1 April; year ends carry over too, so -1 in January gives
    // 1 December of the year before.
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).addMonths(monthsFromNow);
}

// Today's month is the period the filter bar chooses: the second of a year that began a month ago.
const QDate PeriodStart = monthStart(0);
// One day back from the first of next month gives the last day whatever the month's length, 28 to
// 31.
const QDate PeriodEnd = monthStart(1).addDays(-1);

// One user, "annie", and her companies, each with a year around today, a cost centre and an
// account.
class Journal : public MainWindowFixture {
public:
    // The base class is built before this initialiser runs, so db can already take the user. Each
    // fixture therefore starts with annie in place, and her id is ready for company() and start().
    Journal() : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1")) {}

    // The ids of what company() created. A year or account that was not asked for stays 0, so
    // periodOf() needs a company made with a year, and entry() one made with an account.
    struct Company {
        int id = 0;
        int year = 0;
        int account = 0;
        int access = 0;
    };

    // Creates the company, then annie's access row with the given journal level and the other
    // rights at their defaults, then the optional year and account. The access id is kept so that
    // a case can change a single right afterwards with setValue.
    Company company(const QString& name, const QString& journalLevel = QStringLiteral("Create"),
                    bool withYear = true, bool withAccount = true)
    {
        Company c;
        c.id = sample::addCompany(*db, name);
        sample::Rights rights;
        rights.journalEntries = journalLevel;
        c.access = sample::grantAccess(*db, c.id, user, rights);
        if (withYear)
            c.year = sample::addYear(*db, c.id, "FY", monthStart(-1));
        if (withAccount) {
            // The centre's number 100 comes back in later expectations: the editor addresses this
            // account as "100.12510", and the first entry saved through the editor becomes JE 101.
            const int centre = sample::addCostCentre(*db, c.id, 100, "Head office");
            c.account = sample::addAccount(*db, centre, 12510, "Bank");
        }
        return c;
    }

    // A balanced entry of `amount` against the company's account.
    int entry(const Company& c, int number, const QDate& date, const QString& amount = QStringLiteral("100.00"))
    {
        // The sign is flipped in the text, so no rounding can creep in and the two lines cancel
        // exactly: "100.00" gives "-100.00", and "-5.00" gives "5.00". Both lines go to the same
        // account.
        const QString credit = amount.startsWith('-') ? amount.mid(1) : QLatin1Char('-') + amount;
        return sample::addEntry(*db, c.id, number, date, {{c.account, amount}, {c.account, credit}});
    }

    // Finds the period of the company's year that contains `day`, both bounds included. The first
    // row is read directly, so the company must have a year that covers the day;
    // newEntryChecksInOrder skips the call when there is none.
    int periodOf(const Company& c, const QDate& day)
    {
        db::Query q(*db);
        q.sql() << QStringLiteral("SELECT id FROM `financial periods` WHERE `financial year id` = %1 "
                                  "AND `start date` <= '%2' AND `end date` >= '%2'")
                       .arg(c.year)
                       .arg(day.toString(Qt::ISODate));
        q.open();
        return int(q["id"].asInteger());
    }

    // The main window, logged in, on the journal entry page.
    TfrmMain& start()
    {
        // Login comes before the page change because opening the journal page already depends on
        // the user's rights, as withoutViewAccessTheWelcomePageShows demonstrates. Cases put their
        // companies and entries in the database before calling this.
        TfrmMain& w = openWindow();
        loginAs(user);
        w.pcMain->setCurrentWidget(w.tsJournalEntries);
        return w;
    }

    // Picks a company in the filter bar, 0 being "All". Selecting in code does not send the combo
    // box's activated signal as a user's click would, so the filters are refreshed explicitly.
    void choose(int company)
    {
        selectComboId(window().cbCompany, company);
        window().RefreshFilters();
    }

    // The grid's rows as the user reads them, one text per row, cells joined by " | ".
    QStringList rows()
    {
        // Reads the display text from the data source rather than from the grid widget, so the
        // result holds even while the grid is hidden. Numbers and dates arrive already formatted
        // for the screen.
        const DataSource* ds = window().dsTransactions;
        QStringList out;
        for (int r = 0; r < ds->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ds->columnCount(); ++c)
                cells << ds->index(r, c).data().toString();
            out << cells.join(QStringLiteral(" | "));
        }
        return out;
    }

    // Only the columns a case looks at: company, number, debit and credit.
    QStringList numbersAndSums()
    {
        // Columns 0, 1, 8 and 9 follow the order that showsOneRowPerEntryWithItsColumns checks by
        // title; a column inserted or moved there shifts these indexes. A row reads like "Alpha
        // Ltd | JE 1 | 100 | -100".
        const DataSource* ds = window().dsTransactions;
        QStringList out;
        for (int r = 0; r < ds->rowCount(); ++r)
            out << QStringList{ds->index(r, 0).data().toString(), ds->index(r, 1).data().toString(),
                               ds->index(r, 8).data().toString(), ds->index(r, 9).data().toString()}
                       .join(QStringLiteral(" | "));
        return out;
    }

    // The id of annie's user row, used for granting access, for logging in and as the value of an
    // entry's "created by".
    int user;
};

// A fixed pattern, independent of the default locale: 4 March 2026 reads "04/03/2026".
QString screenDate(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Qt Test runs each private slot as a case, once per row of its _data slot. Cases that need the
// window build their own Journal fixture, fill the database, call start() and read the list back
// as text, so no data is carried in a fixture from one case to the next. Two cases, on the
// statement's lines and on the parsing of the find box, call the functions directly without a
// fixture.
class TestJournalList : public QObject {
    Q_OBJECT

private slots:
    // Runs before every case and every data row. It undoes the German locale that
    // sumsDebitAndCreditExactly sets, which would otherwise turn a later "7.25" into "7,25", and
    // it keeps the machine's own locale out of the expectations.
    void init() { QLocale::setDefault(QLocale::c()); }

    // ---- the statement ---------------------------------------------------------------------

    void statementNamesOnlyTheChosenCompanies_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QStringList>("condition");
        // Company 7 is deliberately missing from the list {3, 5, 9} passed in the case: once one
        // company is chosen, that list must play no part in the condition.
        QTest::newRow("one company") << 7 << QStringList{"and (`company id` = 7)"};
        // Company 0 stands for "All" and expands to the listed ids. The outer brackets matter
        // because AND binds tighter than OR in SQL: without them, entries of companies 5 and 9
        // would match on any date.
        QTest::newRow("All")
            << 0 << QStringList{"and ((`company id` = 3)", "or (`company id` = 5)", "or (`company id` = 9)", ")"};
    }

    void statementNamesOnlyTheChosenCompanies()
    {
        QFETCH(int, company);
        QFETCH(QStringList, condition);
        const QStringList lines = JournalEntryListLines(QDate(2026, 3, 1), QDate(2026, 3, 31), company, {3, 5, 9});
        // The line with the end date serves as the anchor. The start date must come right before
        // it, the company condition right after it, and the closing clauses follow that.
        const qsizetype at = lines.indexOf(QStringLiteral(" and (`transaction date` <= \"2026-03-31\")"));
        // Greater than 0 rather than at least 0: indexOf gives -1 for a missing line, and a match
        // at 0 would leave no line before it for the next check to read.
        QVERIFY(at > 0);
        QCOMPARE(lines[at - 1], QStringLiteral(" and (`transaction date` >= \"2026-03-01\")"));
        QCOMPARE(lines.mid(at + 1, condition.size()), condition);
        // Without a length, mid() runs to the end of the list, so an additional condition or
        // clause after the expected ones fails here too.
        QCOMPARE(lines.mid(at + 1 + condition.size()),
                 (QStringList{"GROUP BY transactions.id", "HAVING (`debit amount` IS NOT NULL)",
                              "ORDER BY `transaction number`, transactions.`company id`"}));
    }

    // ---- finding entries ---------------------------------------------------------------------

    void findInTheYear_data()
    {
        QTest::addColumn<QString>("company");   // "Alpha" or "All"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");   // company | number, in the list's order
        QTest::newRow("JE and a number") << "Alpha" << "JE 7" << QStringList{"Alpha Ltd | JE 7"};
        QTest::newRow("je, no blank") << "Alpha" << "je7" << QStringList{"Alpha Ltd | JE 7"};
        // JE 6 is found through its 7.00 amount and JE 7 through its number, so a bare number has
        // to be tried in more than one way. Beta's JE 7 stays out because Alpha is chosen.
        QTest::newRow("a number: the entry, an amount, a description")
            << "Alpha" << "7" << QStringList{"Alpha Ltd | JE 6", "Alpha Ltd | JE 7"};
        // JE 5 matches by the entry's own description, "Office rent"; JE 9 is described as
        // "Garage" and matches through its line "Garage rent".
        QTest::newRow("the entry's or a line's description, any case")
            << "Alpha" << "RENT" << QStringList{"Alpha Ltd | JE 5", "Alpha Ltd | JE 9"};
        QTest::newRow("an amount, either sign") << "Alpha" << "-100" << QStringList{"Alpha Ltd | JE 5"};
        // The typed 1250.5 has to equal the stored 1250.50, so amounts are matched by value and
        // not by their text.
        QTest::newRow("an amount with decimals") << "Alpha" << "1250.5" << QStringList{"Alpha Ltd | JE 7"};
        QTest::newRow("a wildcard is a character") << "Alpha" << "50%" << QStringList();
        // JE 8 is dated two months back, while the year began one month back.
        QTest::newRow("outside the year") << "Alpha" << "JE 8" << QStringList();
        // Matches from both companies are merged in number order, which puts Beta's JE 7 between
        // Alpha's JE 5 and JE 9. Alpha's own JE 7 has no "rent" in it.
        QTest::newRow("All: every company's") << "All" << "rent"
                                              << QStringList{"Alpha Ltd | JE 5", "Beta Ltd | JE 7", "Alpha Ltd | JE 9"};
    }

    // The find box looks through the selected year, not only the period; Enter in the list opens
    // the entry; an empty box lists the period again.
    void findInTheYear()
    {
        QFETCH(QString, company);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        Journal f;
        const auto alpha = f.company("Alpha Ltd");
        const auto beta = f.company("Beta Ltd");
        // Journal::entry() sets no descriptions, which this case searches for, so the lines are
        // built here with their text.
        const auto line = [](int account, const char* amount, const char* description) {
            return sample::Line{account, QString::fromLatin1(amount), QString::fromLatin1(description)};
        };
        // The entries are spread around the chosen period: JE 5 a month before it, JE 6 inside it,
        // JE 7 and JE 9 two and three months after it, all within the year. JE 8 falls before the
        // year. Beta's entry reuses number 7 to show whether the company filter holds during a
        // find.
        sample::addEntry(*f.db, alpha.id, 5, monthStart(-1).addDays(2),
                         {line(alpha.account, "100.00", "Paid in May"), line(alpha.account, "-100.00", "Bank")},
                         "Office rent");
        sample::addEntry(*f.db, alpha.id, 6, PeriodStart.addDays(1),
                         {line(alpha.account, "7.00", "Fuel"), line(alpha.account, "-7.00", "Bank")}, "Van");
        sample::addEntry(*f.db, alpha.id, 7, monthStart(2).addDays(3),
                         {line(alpha.account, "1250.50", "Invoice 7"), line(alpha.account, "-1250.50", "Bank")},
                         "Sales");
        sample::addEntry(*f.db, alpha.id, 8, monthStart(-2).addDays(3),
                         {line(alpha.account, "3.00", "Before"), line(alpha.account, "-3.00", "Bank")}, "Old");
        sample::addEntry(*f.db, alpha.id, 9, monthStart(3),
                         {line(alpha.account, "12.00", "Garage rent"), line(alpha.account, "-12.00", "Bank")}, "Garage");
        sample::addEntry(*f.db, beta.id, 7, PeriodStart,
                         {line(beta.account, "40.00", "Beta"), line(beta.account, "-40.00", "Bank")}, "Beta rent");
        TfrmMain& w = f.start();
        f.choose(company == "All" ? 0 : alpha.id);
        // Kept from before the search, so that the end of the case can check that an emptied box
        // brings back exactly this list.
        const QStringList periodList = f.numbersAndSums();

        QTest::keyClicks(w.edtFindJournalEntry, typed);
        QTest::keyClick(w.edtFindJournalEntry, Qt::Key_Return);
        QStringList listed;
        // Keeps the first two cells, company and number; the sums do not matter to a search.
        for (const QString& row : f.numbersAndSums())
            listed << row.section(QStringLiteral(" | "), 0, 1);
        QCOMPARE(listed, found);

        if (!found.isEmpty()) {
            // A successful search moves the focus to the list, which is what lets a user press
            // Enter twice: once to find, once to open the first row.
            QCOMPARE(w.focusWidget(), w.dbgJournalEntries);
            // Enter opens the first entry found: in the editor, for correcting, when it is Alpha's
            // JE 6, the one unposted entry dated in the chosen open period; read-only otherwise.
            QString shown;
            // The dialog's script is registered before the key press because it has to act while
            // the dialog is open, during the handling of Return. Each branch names the dialog type
            // it expects, notes what the dialog displays and closes it without saving.
            if (company == "Alpha" && found[0] == "Alpha Ltd | JE 6")
                onDialog<TfrmJournalEntry>(f.dialogs, [&](TfrmJournalEntry& e) {
                    shown = e.windowTitle() + " | " + e.lblJE->text();
                    e.reject();
                });
            else
                onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
                    shown = v.lblCompany->text() + " | " + v.lblJE->text();
                    v.close();
                });
            QTest::keyClick(w.dbgJournalEntries, Qt::Key_Return);
            QVERIFY(f.dialogs.allConsumed());
            const QString number = found[0].section(QStringLiteral(" | "), 1, 1);
            // For "Alpha Ltd | JE 7" the expected text is "Company: Alpha Ltd | Journal Entry
            // Number: JE 7"; for JE 6 it is "Edit Journal Entry | JE 6".
            QCOMPARE(shown, found[0] == "Alpha Ltd | JE 6"
                                ? "Edit Journal Entry | " + number
                                : "Company: " + found[0].section(QStringLiteral(" | "), 0, 0) + " | Journal Entry Number: " + number);
        }

        // Also runs for searches that found nothing, so an empty result must not keep the period's
        // list from returning.
        w.edtFindJournalEntry->clear();
        QTest::keyClick(w.edtFindJournalEntry, Qt::Key_Return);
        QCOMPARE(f.numbersAndSums(), periodList);
    }

    void findReadsTheTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");   // empty: none
        QTest::addColumn<QString>("amount");   // empty: none
        QTest::addColumn<QString>("pattern");
        // The prefix marks the digits as an entry number, so no amount is read, while the
        // description pattern keeps the whole typing.
        QTest::newRow("JE 123") << "JE 123" << "123" << "" << "%JE 123%";
        QTest::newRow("je123") << " je123 " << "123" << "" << "%je123%";
        // Plain digits could be either, so both number and amount are filled. A sign, as in the
        // next row, rules out the number, and the amount is then kept without its sign.
        QTest::newRow("123") << "123" << "123" << "123" << "%123%";
        QTest::newRow("-12.5") << "-12.5" << "" << "12.5" << "%-12.5%";
        QTest::newRow("+12.5") << "+12.5" << "" << "12.5" << "%+12.5%";
        // The typed _ and % are escaped, since LIKE would otherwise take them as wildcards. The
        // bare % at each end are the pattern's own and make it a "contains" search.
        QTest::newRow("words") << "rent_50%" << "" << "" << "%rent\\_50\\%%";
        // In the C++ source each backslash is written twice: the typing is a\b and the pattern
        // holds two backslashes, because the backslash is itself the escape character.
        QTest::newRow("a backslash") << "a\\b" << "" << "" << "%a\\\\b%";
        QTest::newRow("a sign alone") << "-" << "" << "" << "%-%";
    }

    void findReadsTheTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(QString, amount);
        QFETCH(QString, pattern);
        // Number and amount may each be absent. An absent one is turned into an empty string,
        // which compares equal to the "" in the data rows. The locale is passed in, so the decimal
        // point does not depend on the default.
        const JournalEntryFind find = ParseJournalEntryFind(typed, QLocale::c());
        QCOMPARE(find.number ? QString::number(*find.number) : QString(), number);
        QCOMPARE(find.amount ? find.amount->toText(QLocale::c()) : QString(), amount);
        QCOMPARE(ContainsPattern(find.text), pattern);
    }

    // ---- the list --------------------------------------------------------------------------

    void showsOneRowPerEntryWithItsColumns()
    {
        Journal f;
        const auto alpha = f.company("Alpha Ltd");
        // entry() returns the id of the transaction row, which the setValue calls need for filling
        // in the creator and description. "created by" stores annie's id, and the list has to show
        // her name.
        const int header = f.entry(alpha, 4, PeriodStart.addDays(3), "250.75");
        sample::setValue(*f.db, "transactions", header, "created by", f.user);
        sample::setValue(*f.db, "transactions", header, "transaction description", "Rent");
        TfrmMain& w = f.start();
        QStringList titles;
        for (int c = 0; c < w.dsTransactions->columnCount(); ++c)
            titles << w.dsTransactions->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Company Name", "Journal Entry Number", "Journal Entry Date",
                                      "Journal Entry Description", "Posted", "Created By", "Edited By",
                                      "Posted By", "Debit Amount", "Credit Amount"}));
        // The two empty cells are Edited By and Posted By: the entry has been neither edited nor
        // posted.
        QCOMPARE(f.rows(), QStringList{QStringLiteral("Alpha Ltd | JE 4 | %1 | Rent | No | annie |  |  | 250.75 | -250.75")
                                           .arg(screenDate(PeriodStart.addDays(3)))});
        QVERIFY(!w.dbgJournalEntries->isHidden());
    }

    void periodBoundsAreInclusive_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("listed");
        QTest::newRow("first day") << PeriodStart << true;
        QTest::newRow("last day") << PeriodEnd << true;
        // The neighbouring days belong to other periods of the same year, so an entry there is
        // left out because of its date alone.
        QTest::newRow("day before") << PeriodStart.addDays(-1) << false;
        QTest::newRow("day after") << PeriodEnd.addDays(1) << false;
    }

    void periodBoundsAreInclusive()
    {
        QFETCH(QDate, date);
        QFETCH(bool, listed);
        Journal f;
        const auto alpha = f.company("Alpha Ltd");
        f.entry(alpha, 1, date);
        f.entry(alpha, 2, PeriodStart.addDays(10));   // always in the period
        TfrmMain& w = f.start();
        // Confirms that today's period is the chosen one; otherwise the bounds would be tested
        // against the wrong month.
        QCOMPARE(comboId(w.cbFinancialPeriod), f.periodOf(alpha, QDate::currentDate()));
        QStringList expected;
        if (listed)
            expected << "Alpha Ltd | JE 1 | 100 | -100";
        expected << "Alpha Ltd | JE 2 | 100 | -100";
        QCOMPARE(f.numbersAndSums(), expected);
    }

    void sumsDebitAndCreditExactly_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::newRow("100 against -100") << QStringList{"100.00", "-100.00"} << "C" << "100" << "-100";
        // In binary doubles 0.10 + 0.20 comes to 0.30000000000000004, so a sum made that way could
        // show more than 0.3.
        QTest::newRow("cents that binary fractions miss")
            << QStringList{"0.10", "0.20", "-0.30"} << "C" << "0.3" << "-0.3";
        QTest::newRow("several lines each side")
            << QStringList{"12.50", "0.75", "-3.25", "-10.00"} << "C" << "13.25" << "-13.25";
        // The debits add up to 1800000000.01, more digits than a single-precision float can hold,
        // so a lost cent would show.
        QTest::newRow("large amounts to the cent")
            << QStringList{"900000000.00", "900000000.00", "0.01", "-1800000000.01"} << "C" << "1800000000.01"
            << "-1800000000.01";
        // A side without lines must read 0 and not stay blank. The entry does not balance, which
        // is possible here because it is written to the database directly.
        QTest::newRow("only debits: credit 0") << QStringList{"5.00", "7.00"} << "C" << "12" << "0";
        QTest::newRow("comma-decimal locale")
            << QStringList{"12.50", "-12.50"} << "de_DE" << "12,5" << "-12,5";
    }

    void sumsDebitAndCreditExactly()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, locale);
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        // Set before the fixture, so the window is built and filled under this locale. The amounts
        // in the data rows keep their decimal point; the comma belongs to the display. init()
        // resets the locale for the next row.
        QLocale::setDefault(QLocale(locale));
        Journal f;
        const auto alpha = f.company("Alpha Ltd");
        QList<sample::Line> lines;
        for (const QString& a : amounts)
            lines << sample::Line{alpha.account, a};
        sample::addEntry(*f.db, alpha.id, 1, PeriodStart, lines);
        f.start();
        QCOMPARE(f.numbersAndSums(), QStringList{QStringLiteral("Alpha Ltd | JE 1 | %1 | %2").arg(debit, credit)});
    }

    void ordersByTheNumberAsShown()
    {
        Journal f;
        const auto alpha = f.company("Alpha Ltd");
        // The expected order is that of the text, where "JE 10" sorts before "JE 2". Insertion
        // order would give 2, 10, 1, and both number and date order 1, 2, 10, so none of those can
        // pass by chance.
        for (int number : {2, 10, 1})
            f.entry(alpha, number, PeriodStart.addDays(number));
        f.start();
        QCOMPARE(f.numbersAndSums(), (QStringList{"Alpha Ltd | JE 1 | 100 | -100", "Alpha Ltd | JE 10 | 100 | -100",
                                                  "Alpha Ltd | JE 2 | 100 | -100"}));
    }

    // Each company numbers its entries from 1, so under "All" numbers repeat across companies.
    void allListsEveryCompanyAndKeepsSharedNumbersApart()
    {
        Journal f;
        const auto alpha = f.company("Alpha Ltd", "View");
        const auto beta = f.company("Beta Ltd", "View");
        const auto hidden = f.company("Gamma Ltd", "View");
        sample::setValue(*f.db, "access", hidden.access, "access company", "No");   // Gamma is not in her list
        // Every entry has an amount of its own, so rows merged because of a shared number would
        // show up in the sums. The two JE 1 rows are told apart by company, Alpha's coming first,
        // and Gamma's 4000 must not appear at all.
        f.entry(alpha, 1, PeriodStart, "10.00");
        f.entry(alpha, 2, PeriodStart, "20.00");
        f.entry(beta, 1, PeriodEnd, "300.00");
        f.entry(hidden, 1, PeriodStart, "4000.00");
        TfrmMain& w = f.start();
        QCOMPARE(entries(w.cbCompany), (QStringList{"All", "Alpha Ltd", "Beta Ltd"}));
        QCOMPARE(comboId(w.cbCompany), 0);
        // "All" shows the second company's periods as well as the first's; each has today's.
        QCOMPARE(f.numbersAndSums(), (QStringList{"Alpha Ltd | JE 1 | 10 | -10", "Beta Ltd | JE 1 | 300 | -300",
                                                  "Alpha Ltd | JE 2 | 20 | -20"}));

        f.choose(beta.id);
        QCOMPARE(f.numbersAndSums(), QStringList{"Beta Ltd | JE 1 | 300 | -300"});
    }

    void emptyListShowsItsNote_data()
    {
        QTest::addColumn<bool>("withYear");
        QTest::addColumn<bool>("withEntry");
        QTest::addColumn<bool>("gridShown");
        // Without a year there is no period to choose, so even an entry dated today stays unlisted
        // and the grid is hidden.
        QTest::newRow("no period") << false << false << false;
        QTest::newRow("no entry in the period") << true << false << false;
        QTest::newRow("an entry") << true << true << true;
    }

    void emptyListShowsItsNote()
    {
        QFETCH(bool, withYear);
        QFETCH(bool, withEntry);
        QFETCH(bool, gridShown);
        Journal f;
        const auto alpha = f.company("Alpha Ltd", "View", withYear);
        if (withEntry)
            f.entry(alpha, 1, PeriodStart);
        else if (!withYear)
            f.entry(alpha, 1, QDate::currentDate());   // dated today, but no period chooses it
        TfrmMain& w = f.start();
        QCOMPARE(w.cbFinancialPeriod->currentIndex() >= 0, withYear);
        QCOMPARE(w.dbgJournalEntries->isHidden(), !gridShown);
        QCOMPARE(w.lblJournalEntryInfo->text(), QStringLiteral("~ No journal entries ~"));
        // The note is visible in all three cases, even with an entry listed; what changes is
        // whether the grid is hidden and how many rows it has.
        QVERIFY(w.lblJournalEntryInfo->isVisible());
        QCOMPARE(w.dsTransactions->rowCount(), gridShown ? 1 : 0);
    }

    void withoutViewAccessTheWelcomePageShows()
    {
        Journal f;
        f.company("Alpha Ltd", "No access");
        // start() is not used because the expected message has to be registered after the login
        // and before the page change that raises it.
        TfrmMain& w = f.openWindow();
        f.loginAs(f.user);
        f.messages.expect(NoView);
        w.pcMain->setCurrentWidget(w.tsJournalEntries);
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(w.pcMain->currentWidget(), w.tsWelcome);
    }

    // ---- the new-entry button ----------------------------------------------------------------

    // Each case holds its own fault and every later one, so a check that ran too late, or not
    // at all, shows as the wrong message.
    void newEntryChecksInOrder_data()
    {
        QTest::addColumn<bool>("twoCompanies");
        QTest::addColumn<bool>("withYear");
        QTest::addColumn<QString>("periodOpen");
        QTest::addColumn<QString>("periodDeleted");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The rows follow the order of the checks: company, period, access, accounts. Here all
        // four fail, and the message about the company must win.
        QTest::newRow("All chosen, period closed")
            << true << true << "No" << "No" << "View" << false << NoCompany << "cbCompany";
        QTest::newRow("period closed") << false << true << "No" << "No" << "View" << false << ClosedPeriod
                                       << "cbFinancialPeriod";
        // The flag is compared with its case: "yes" does not count as "Yes", so the period is
        // treated as closed.
        QTest::newRow("period open in lower case")
            << false << true << "yes" << "No" << "View" << false << ClosedPeriod << "cbFinancialPeriod";
        QTest::newRow("no period") << false << false << "Yes" << "No" << "View" << false << ClosedPeriod
                                   << "cbFinancialPeriod";
        // Access and account are in order here, so the deleted flag alone has to cause the
        // refusal.
        QTest::newRow("deleted period, flagged open")
            << false << true << "Yes" << "Yes" << "Create" << true << ClosedPeriod << "cbFinancialPeriod";
        // From here on the fault is not in a filter, so the focus is expected to stay on the
        // button.
        QTest::newRow("view only") << false << true << "Yes" << "No" << "View" << false << NoCreate
                                   << "btnNewJournalEntry";
        QTest::newRow("no accounts") << false << true << "Yes" << "No" << "Create" << false << NoAccounts
                                     << "btnNewJournalEntry";
    }

    void newEntryChecksInOrder()
    {
        QFETCH(bool, twoCompanies);
        QFETCH(bool, withYear);
        QFETCH(QString, periodOpen);
        QFETCH(QString, periodDeleted);
        QFETCH(QString, level);
        QFETCH(bool, withAccount);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Journal f;
        const auto alpha = f.company("Alpha Ltd", level, withYear, withAccount);
        if (twoCompanies)
            f.company("Beta Ltd", level, withYear, withAccount);
        // Without a year there is no period to look up; 0 is a placeholder that the later withYear
        // blocks never use.
        const int period = withYear ? f.periodOf(alpha, QDate::currentDate()) : 0;
        if (withYear) {
            sample::setValue(*f.db, "financial periods", period, "period open", periodOpen);
            sample::setValue(*f.db, "financial periods", period, "period deleted", periodDeleted);
        }
        TfrmMain& w = f.start();
        QCOMPARE(comboId(w.cbCompany), twoCompanies ? 0 : alpha.id);
        if (withYear) {
            // Chosen by hand: a deleted period is listed, but never chosen for today.
            selectComboId(w.cbFinancialPeriod, period);
            // The signal is sent by hand because choosing an item in code does not send it, and
            // the period label checked below has to follow the new choice.
            emit w.cbFinancialPeriod->activated(w.cbFinancialPeriod->currentIndex());
            QCOMPARE(comboId(w.cbFinancialPeriod), period);
            QCOMPARE(w.lblPeriodOpen->text(), QStringLiteral("Period Open: ") + periodOpen);
        }
        // Starting from the button makes the final focus check meaningful: a refused company or
        // period must move the focus to its combo box, the other refusals must leave it here.
        w.btnNewJournalEntry->setFocus();
        f.messages.expect(message);
        w.btnNewJournalEntry->click();   // no editor may open: the scripted dialogs refuse it
        QVERIFY(f.messages.allConsumed());
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(w.focusWidget() ? w.focusWidget()->objectName() : QString(), focus);
    }

    // Another user may save while the editor is open: what the list shows afterwards comes from
    // the database, not from this editor.
    void closingTheEditorWithoutSavingStillRefreshesTheList()
    {
        Journal f;
        const auto alpha = f.company("Alpha Ltd");
        f.entry(alpha, 1, PeriodStart);
        TfrmMain& w = f.start();
        QCOMPARE(f.numbersAndSums(), QStringList{"Alpha Ltd | JE 1 | 100 | -100"});
        bool opened = false;
        // The script runs while the editor is open and plays the other user: it writes JE 2
        // straight to the database, then closes the editor unsaved. The pointer cast leaves
        // `opened` false if some other dialog appears.
        f.dialogs.expect([&](QDialog& dialog) {
            opened = dynamic_cast<TfrmJournalEntry*>(&dialog) != nullptr;
            f.entry(alpha, 2, PeriodEnd, "7.25");
            dialog.close();   // the close box: nothing saved
            return dialog.result();
        });
        w.btnNewJournalEntry->click();
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(opened);
        QCOMPARE(f.numbersAndSums(),
                 (QStringList{"Alpha Ltd | JE 1 | 100 | -100", "Alpha Ltd | JE 2 | 7.25 | -7.25"}));
    }

    // The road a bookkeeper takes: an entry typed into the editor and saved shows in the list
    // and in the trial balance's column of its period.
    void anEntrySavedThroughTheEditorShowsInTheListAndTheTrialBalance()
    {
        Journal f;
        const auto alpha = f.company("Alpha Ltd");
        // The company was created with journal rights in mind; the trial balance page visited at
        // the end needs its own right on the same access row.
        sample::setValue(*f.db, "access", alpha.access, "trial balance", "View");
        // company() does not keep the cost centre's id, so it is looked up by number, as the first
        // cell of the first row.
        const int centre = int(f.db->execute("SELECT id FROM `cost centres` WHERE `cost centre number` = 100", {})
                                   .rows.value(0).value(0).toLongLong());
        // A second account separates the two sides; on a single account 250.75 and -250.75 would
        // cancel out in the trial balance.
        sample::addAccount(*f.db, centre, 64900, "Bank charges");
        TfrmMain& w = f.start();
        QVERIFY(w.dbgJournalEntries->isHidden());

        f.dialogs.expect([&](QDialog& dialog) {
            auto& editor = dynamic_cast<TfrmJournalEntry&>(dialog);
            // The third day of the current month lies in the chosen period, so the saved entry
            // belongs both in the list and in the trial balance's second period column.
            editor.dtpJournalEntryDate->setDate(PeriodStart.addDays(2));
            editor.edtJournalEntryDescription->setText("Bank fees");
            // Accounts are typed as cost centre, dot, account number. The lines start at grid row
            // 1, and the two amounts cancel, giving a balanced entry.
            editor.sg->setCell(JE.AccountNumber, 1, "100.64900");
            editor.sg->setCell(JE.LineDescription, 1, "Monthly fee");
            editor.sg->setCell(JE.Amount, 1, "250.75");
            editor.sg->setCell(JE.AccountNumber, 2, "100.12510");
            editor.sg->setCell(JE.LineDescription, 2, "Monthly fee");
            editor.sg->setCell(JE.Amount, 2, "-250.75");
            editor.btnOK->click();
            return editor.result();
        });
        w.btnNewJournalEntry->click();
        QVERIFY(f.dialogs.allConsumed());
        // A company's first entry counts on from its last cost centre's number (100).
        QCOMPARE(f.numbersAndSums(), QStringList{"Alpha Ltd | JE 101 | 250.75 | -250.75"});

        w.pcMain->setCurrentWidget(w.tsTrialBalance);
        const StringGrid* sg = w.sgTB;
        // Columns: the opening balance, then one per period; today's month is the second.
        const int column = TB.OpeningBalance + 2;
        // Collects the period's amounts by account number, from row 1 on, taking rows of cost
        // centre 100 whose Level cell is empty. An account that is missing from the map yields an
        // empty string below, so its comparison fails instead of passing unnoticed.
        QMap<int, QString> amounts;
        for (int r = 1; r < sg->rowCount(); ++r)
            if (sg->cell(TB.Level, r).isEmpty() && sg->cell(TB.CostCentreNumber, r).toInt() == 100)
                amounts[sg->cell(TB.ObjectNumber, r).toInt()] = sg->cell(column, r);
        QCOMPARE(amounts.value(64900), QStringLiteral("250.75"));
        QCOMPARE(amounts.value(12510), QStringLiteral("-250.75"));
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestJournalList)
#include "tst_journallist.moc"
