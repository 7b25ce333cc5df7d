// The journal lines behind a trial balance amount, the read-only journal entry and the entry
// that reverses it, through the real windows on the real server; and the pure pieces they use.

#include "MainWindowFixture.h"

#include "orvane/journal/JournalEntry.h"
#include "orvane/journal/JournalEntryView.h"
#include "orvane/journal/ReversingEntry.h"
#include "orvane/trialbalance/JournalLines.h"
#include "orvane/trialbalance/JournalLinesStatements.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

const QString NoCompany = QStringLiteral("Please select/create a spesific company first.");
const QString ClosedPeriod = QStringLiteral(
    "The current selected period is not open for transaction entry.  Please select an open financial period.");
const QString NoCreate = QStringLiteral(
    "You must have \"create\" access to journal entries on this company to access this function.");
const QString NoTrialBalanceView =
    QStringLiteral("The selected company/companies does not all have view access to the trial balance.");

// Parses in the C locale, so test amounts are written with a point whatever locale a test hands to
// the code under check. Text that is no amount ends the whole run through qFatal, because it is a
// mistake in the test's own data and not a result to compare.
Money money(const QString& text)
{
    const std::optional<Money> m = Money::parse(text, QLocale::c());
    if (!m)
        qFatal("not an amount: %s", qPrintable(text));
    return *m;
}

// Every line of the model, reading page after page as a user scrolling to the end would.
void readToTheEnd(JournalLinesModel& model)
{
    // The loop ends only when the model says there is nothing more. A last page that is exactly
    // full cannot tell it that, so one further, empty page may be read first.
    while (model.canFetchMore())
        model.fetchMore();
}

// Joins each row's cells with a bar, so that two models can be compared as plain text. It reads
// just the rows fetched so far; a paged model must be read to the end first.
QStringList listed(const JournalLinesModel& model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        // The model is asked directly, so the company name column is in the text even where a
        // window would hide it.
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Alpha Ltd and Beta Ltd, seen by "annie"; Gamma Ltd's row keeps her out of it, though it has
// lines on the same account numbers.
class Ledger : public MainWindowFixture {
public:
    // The two arguments vary the rights a test is about: Beta's trial balance level, for the
    // refusal under "All", and Alpha's journal level, for the reversal. With the defaults annie
    // sees both trial balances and may create entries in Alpha only.
    explicit Ledger(const QString& betaTrialBalance = QStringLiteral("View"),
                    const QString& alphaJournal = QStringLiteral("Create"))
        : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1"))
        , alpha(sample::addCompany(*db, "Alpha Ltd"))
        , beta(sample::addCompany(*db, "Beta Ltd"))
        , gamma(sample::addCompany(*db, "Gamma Ltd"))
    {
        sample::Rights a;
        a.trialBalance = QStringLiteral("View");
        a.journalEntries = alphaJournal;
        alphaAccess = sample::grantAccess(*db, alpha, user, a);
        sample::Rights b;
        b.trialBalance = betaTrialBalance;
        b.journalEntries = QStringLiteral("View");
        sample::grantAccess(*db, beta, user, b);
        // Gamma has the trial balance right but not the access to the company itself. A query that
        // looked at the trial balance right alone would therefore let Gamma's lines in, and the
        // sums would show it.
        sample::Rights g;
        g.accessCompany = QStringLiteral("No");
        g.trialBalance = QStringLiteral("View");
        sample::grantAccess(*db, gamma, user, g);
    }

    // Lines "company:cost centre:object|yyyy-mm-dd|amount", each an entry of its own, numbered
    // per company from 1 so that entries of different companies share numbers.
    void post(const QStringList& lines)
    {
        // The first letter of a line picks the company, so a line has to begin with A, B or G;
        // another letter would give company id 0.
        const QHash<QChar, int> companies{{'A', alpha}, {'B', beta}, {'G', gamma}};
        // The numbers live for one call and start at 1 again in the next. Tests therefore post
        // once and give the entries they add themselves clearly higher numbers, such as 7 or 50.
        QHash<QChar, int> numbers;
        for (const QString& line : lines) {
            const QStringList parts = line.split('|');
            const QStringList key = parts[0].split(':');
            const int company = companies.value(key[0][0]);
            const QString centreKey = key[0] + ":" + key[1];
            // The key holds company and cost centre, "A:100", so centre 100 of Alpha and centre
            // 100 of Beta are separate records. Each is created at its first use and kept for
            // later lines.
            if (!centres.contains(centreKey))
                centres[centreKey] = sample::addCostCentre(*db, company, key[1].toInt(), "Centre " + centreKey);
            // The whole "A:100:11111" is the key of an account. Tests look the id up under the
            // same text, so an account exists in this map only after post has seen a line on it.
            if (!accounts.contains(parts[0]))
                accounts[parts[0]] = sample::addAccount(*db, centres[centreKey], key[2].toInt(), "Account " + parts[0]);
            // Each entry has a single line and so does not balance by itself. That suits tests of
            // sums, where one line can be placed on one day without a counterpart turning up in
            // another cell.
            sample::addEntry(*db, company, ++numbers[key[0][0]], QDate::fromString(parts[1], Qt::ISODate),
                             {{accounts[parts[0]], parts[2]}});
        }
    }

    // The window logged in on `company` (0: "All"), showing the trial balance.
    TfrmMain& start(int company)
    {
        // The order matters: the login decides what the user may see, the company is chosen next,
        // and RefreshFilters then brings the rest of the window in line with it. Data and rights a
        // test needs must be in the database before this call, or the grid will not show them.
        TfrmMain& w = openWindow();
        loginAs(user);
        selectComboId(w.cbCompany, company);
        w.RefreshFilters();
        w.pcMain->setCurrentWidget(w.tsTrialBalance);
        return w;
    }

    // These are database ids. They are filled in the order they are declared here, after the base
    // class, whose db the sample functions write to.
    const int user;
    const int alpha;
    const int beta;
    const int gamma;
    int alphaAccess = 0;
    // Ids by "A:100" for centres and by "A:100:11111" for accounts, both filled by post.
    QHash<QString, int> centres;
    QHash<QString, int> accounts;
};

// One ledger for every cell kind: lines before the year, in it, after it, on the days a period
// boundary falls on, in the income statement before the year, and in a company annie may not see.
const QStringList LedgerLines{
    "A:100:11111|2024-12-31|100",  "A:100:11111|2025-01-01|40",   "A:100:11111|2025-01-31|-15",
    "A:100:11111|2025-03-15|10",   "A:100:11111|2025-03-16|1",    "A:100:11111|2025-04-16|4",
    "A:100:11111|2026-03-16|1000", "A:100:41110|2024-06-30|-500", "A:100:41110|2025-02-03|-20",
    "A:100:41110|2025-03-01|-7",   "A:100:31100|2025-01-05|10",   "A:100:38000|2024-05-01|5",
    "B:100:11111|2025-01-05|7",    "B:200:11111|2025-01-05|1",    "B:100:41110|2024-01-01|70",
    "B:100:11111|2024-11-30|2",    "G:100:11111|2025-01-05|1000", "G:100:41110|2024-01-01|3000",
    "G:100:11111|2024-11-30|900"};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table of rows for
// the slot of the same name without that ending. The tests on books build a Ledger of their own,
// so nothing one of them posts or changes is left to another.
class TestJournalLines : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. The expected texts, such as 250.75, are in the C locale,
    // and without this line they would depend on the settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // ---- the pure pieces ---------------------------------------------------------------------

    void objectsUnder_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<int>("object");
        QTest::addColumn<QList<int>>("under");
        // The two lists run in parallel: numbers[i] has the level levels[i], and the chart is in
        // ascending order. A branch is found from order and level alone, as no object names its
        // parent.
        const QList<int> numbers{10000, 11000, 11100, 12000, 20000, 21000};
        const QList<int> levels{1, 2, 3, 2, 1, 2};
        QTest::newRow("a top object takes its whole branch")
            << numbers << levels << 10000 << QList<int>{10000, 11000, 11100, 12000};
        // From 11000 at level 2 the walk takes 11100 at level 3 and ends at 12000, which is at
        // level 2 again.
        QTest::newRow("a middle object stops at its sibling")
            << numbers << levels << 11000 << QList<int>{11000, 11100};
        QTest::newRow("a leaf is alone") << numbers << levels << 11100 << QList<int>{11100};
        QTest::newRow("the last branch runs to the end") << numbers << levels << 20000 << QList<int>{20000, 21000};
        // An object that is missing from the chart gives an empty list, not a list with just
        // itself.
        QTest::newRow("not in the chart") << numbers << levels << 99999 << QList<int>{};
        // The totals pass a level-3 object under a level-1 object to the last level-2 object
        // before it, so its lines belong there too.
        QTest::newRow("a skipped level goes where the totals go")
            << QList<int>{10000, 11000, 20000, 20100} << QList<int>{1, 2, 1, 3} << 11000 << QList<int>{11000, 20100};
    }

    void objectsUnder()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QList<int>, levels);
        QFETCH(int, object);
        QFETCH(QList<int>, under);
        QCOMPARE(ObjectsUnder(numbers, levels, object), under);
    }

    void reversal_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        // Both ends belong to the period, which is why its last day is tested as a today that is
        // kept, and the days just outside it, 31 January and 1 March, as ones that fall back to
        // the first day.
        const QDate start(2025, 2, 1), end(2025, 2, 28);
        QTest::newRow("today in the period") << QDate(2025, 2, 14) << QDate(2025, 2, 14);
        QTest::newRow("today on its last day") << end << end;
        QTest::newRow("today after it") << QDate(2025, 3, 1) << start;
        QTest::newRow("today before it") << QDate(2025, 1, 31) << start;
    }

    void reversal()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        QCOMPARE(ProposedEntryDate(today, QDate(2025, 2, 1), QDate(2025, 2, 28)), expected);
        // The second argument is the greatest length of the text. "Reversal of JE " takes 15
        // characters, so a limit of 20 leaves room for five digits and 123456789 is cut to 12345.
        QCOMPARE(ReversalDescription(12, 50), QStringLiteral("Reversal of JE 12"));
        QCOMPARE(ReversalDescription(123456789, 20), QStringLiteral("Reversal of JE 12345"));
        // The lines go into an editor as typed text, so amounts must be written in the user's
        // locale. German is used because its decimal comma shows at once if the C locale slipped
        // in: 250.75 turns into -250,75, and -0.5 into 0,5.
        const QList<TypedJournalLine> lines =
            ReversedLines({{"100.11111", "Fee", money("250.75")}, {"100.41110", "", money("-0.5")}},
                          QLocale(QLocale::German));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].accountNumber, QStringLiteral("100.11111"));
        QCOMPARE(lines[0].lineDescription, QStringLiteral("Fee"));
        QCOMPARE(lines[0].amount, QStringLiteral("-250,75"));
        QCOMPARE(lines[1].amount, QStringLiteral("0,5"));
    }

    // ---- the lines behind a cell ---------------------------------------------------------------

    void sumEqualsTheCell_data()
    {
        QTest::addColumn<QString>("company");   // "A" or "All"
        QTest::addColumn<QDate>("yearStart");
        QTest::addColumn<int>("object");
        QTest::addColumn<int>("costCentre");    // 0: the object row
        // The column is an offset from TB.OpeningBalance, so 0 lands on the opening balance and 1
        // on the first period of the year.
        QTest::addColumn<int>("column");        // 0: the opening balance, p: period p
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("amount");
        const QDate january(2025, 1, 1);
        // Month totals cannot answer for such a year by themselves, since March lies partly before
        // its start and partly in it. The lines on 15 and 16 March and on 16 April are there to
        // catch a boundary that is a day off.
        const QDate cutting(2025, 3, 16);   // periods from the 16th to the 15th
        // 40 on 1 January and -15 on 31 January make 25, so both the first and the last day of the
        // period count. The 100 of 31 December belongs to the opening balance.
        QTest::newRow("account row, a period") << "A" << january << 11111 << 100 << 1 << 2 << "25";
        QTest::newRow("account row, opening balance") << "A" << january << 11111 << 100 << 0 << 1 << "100";
        QTest::newRow("object row, a period") << "A" << january << 10000 << 0 << 1 << 2 << "25";
        QTest::newRow("object row, opening balance") << "A" << january << 10000 << 0 << 0 << 1 << "100";
        // The -500 of June 2024 lies on this account but is not carried into the new year here, so
        // the cell is 0 and there are no lines behind it.
        QTest::newRow("income statement account opens at 0") << "A" << january << 41110 << 100 << 0 << 0 << "0";
        // The 5 posted on 38000 itself and the -500 left on the income statement account from 2024
        // make -495. The lines behind this one cell thus come from different accounts.
        QTest::newRow("object 38000: its account and earlier years")
            << "A" << january << 38000 << 0 << 0 << 2 << "-495";
        QTest::newRow("above 38000: equity's opening") << "A" << january << 30000 << 0 << 0 << 2 << "-495";
        // Only the 10 on 31100 counts. The income statement amounts of earlier years belong to the
        // opening balance and must not come back in a period.
        QTest::newRow("equity in a period") << "A" << january << 30000 << 0 << 1 << 1 << "10";
        // Alpha's 40 and -15 and Beta's 7 make 32 on one row, as both have account 11111 in cost
        // centre 100. Gamma's 1000 on the same account and in the same month must stay out.
        QTest::newRow("All: a merged account row") << "All" << january << 11111 << 100 << 1 << 3 << "32";
        QTest::newRow("All: the other cost centre") << "All" << january << 11111 << 200 << 1 << 1 << "1";
        // Alpha's 5 and -500 and Beta's 70 make -425. Gamma's 3000 from the same day as Beta's
        // line would turn it into 2575.
        QTest::newRow("All: opening above 38000") << "All" << january << 30000 << 0 << 0 << 3 << "-425";
        QTest::newRow("All: assets' opening") << "All" << january << 10000 << 0 << 0 << 2 << "102";
        // The first period runs from 16 March to 15 April, so only the 1 of 16 March is in it; the
        // 10 of the day before and the 4 of 16 April fall on either side.
        QTest::newRow("a period that cuts months") << "A" << cutting << 11111 << 100 << 1 << 1 << "1";
        // 100, 40, -15 and 10 make 135. The line of 15 March is the last one in, so March has to
        // be split between the opening balance and the first period.
        QTest::newRow("the opening of a year that cuts a month")
            << "A" << cutting << 11111 << 100 << 0 << 4 << "135";
        // With the year starting in March, January to 15 March 2025 counts as earlier too: 5,
        // -500, -20 and -7 make -522.
        QTest::newRow("income before a cut year") << "A" << cutting << 38000 << 0 << 0 << 4 << "-522";
        // The chart has a row for 11112 though nothing was posted on it. The window must still
        // open, with no lines and a sum of 0.
        QTest::newRow("an empty cell") << "A" << january << 11112 << 0 << 5 << 0 << "0";
    }

    // The window's foot shows the lines' sum beside the cell, they are equal, and the lines read
    // page by page add up to them with the running balance ending on the sum.
    void sumEqualsTheCell()
    {
        QFETCH(QString, company);
        QFETCH(QDate, yearStart);
        QFETCH(int, object);
        QFETCH(int, costCentre);
        QFETCH(int, column);
        QFETCH(int, lines);
        QFETCH(QString, amount);
        Ledger f;
        // Only Alpha gets a financial year, also for the rows under "All", so Beta's lines are
        // placed in the periods of Alpha's year.
        sample::addYear(*f.db, f.alpha, "FY", yearStart);
        f.post(LedgerLines);
        TfrmMain& w = f.start(company == "All" ? 0 : f.alpha);
        // Row 0 holds the headings, so a row found among the data is above 0.
        const int row = trialBalanceRow(w.sgTB, object, costCentre);
        QVERIFY(row > 0);
        const QString cell = w.sgTB->cell(TB.OpeningBalance + column, row);
        QCOMPARE(cell, amount);
        w.sgTB->moveToCell(TB.OpeningBalance + column, row);

        bool opened = false;
        // The handler has to be in place before the click, because the dialog is opened, checked
        // and closed while the click is still being handled. The flag shows afterwards that it
        // really ran.
        onDialog<TfrmJournalLines>(f.dialogs, [&](TfrmJournalLines& d) {
            opened = true;
            QCOMPARE(d.windowTitle(), QStringLiteral("Journal Lines"));
            QCOMPARE(d.lblCellAmount->text(), QStringLiteral("Trial Balance: ") + cell);
            QCOMPARE(d.lblLinesTotal->text(), QStringLiteral("Sum of the lines: %1 (%2 lines)").arg(cell).arg(lines));
            // The company name is of use only where lines of several companies are mixed, so the
            // column is hidden for a single company.
            QCOMPARE(d.dbgJournalLines->isColumnHidden(JournalLinesModel::CompanyName), company != "All");
            // The foot above was checked before this, so its sum and count cannot depend on how
            // many pages the user has scrolled through.
            readToTheEnd(*d.model);
            QCOMPARE(d.model->rowCount(), lines);
            Money sum;
            for (int r = 0; r < d.model->rowCount(); ++r)
                sum += d.model->line(r).amount;
            QCOMPARE(sum.toText(QLocale::c()), cell);
            // The balance of the last line is the sum of them all. An empty cell has no last line,
            // hence the condition.
            if (lines > 0)
                QCOMPARE(d.model->line(lines - 1).balance.toText(QLocale::c()), cell);
            for (int r = 0; r < d.model->rowCount(); ++r)
                QVERIFY2(!d.model->line(r).companyName.startsWith("Gamma"), "a line of a company annie may not see");
            d.close();
        });
        QTest::mouseClick(w.btnJournalLines, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(opened);
    }

    // Books whose month total parted from its lines (written behind the triggers' back): the
    // window says so in words and sends the user to the administrator; sound books say nothing.
    void aDifferenceIsToldPlainly_data()
    {
        QTest::addColumn<QString>("added");   // added to the month total of January behind the lines
        QTest::addColumn<QString>("said");
        QTest::newRow("sound books") << "0" << "";
        // The lines still make 25 while the stored total of January is raised to 30. The text
        // names both amounts and their difference, so all three numbers here move together if the
        // posted lines change.
        QTest::newRow("a total 5 too high")
            << "5" << "These lines add up to 25, but the trial balance shows 30: the totals the trial balance "
                      "reads differ from the journal by 5. The journal lines are what was saved. Please ask your "
                      "administrator to run \"orvane-database check\".";
    }

    void aDifferenceIsToldPlainly()
    {
        QFETCH(QString, added);
        QFETCH(QString, said);
        Ledger f;
        sample::addYear(*f.db, f.alpha, "FY", QDate(2025, 1, 1));
        f.post(LedgerLines);
        // The total is changed directly, with no journal line to go with it, and before the window
        // starts, so that the grid is computed from the changed total. A month is stored under its
        // first day. Adding 0 runs the same statement for the sound books and changes nothing.
        f.db->executeDirect(QStringLiteral("UPDATE `account month totals` SET amount = amount + %1 "
                                           "WHERE `account id` = %2 AND month = '2025-01-01'")
                                .arg(added).arg(f.accounts["A:100:11111"]));
        TfrmMain& w = f.start(f.alpha);
        const int row = trialBalanceRow(w.sgTB, 11111, 100);
        w.sgTB->moveToCell(TB.OpeningBalance + 1, row);
        bool opened = false;
        onDialog<TfrmJournalLines>(f.dialogs, [&](TfrmJournalLines& d) {
            opened = true;
            QCOMPARE(d.lblLinesTotal->text(), QStringLiteral("Sum of the lines: 25 (2 lines)"));
            QCOMPARE(d.lblLinesDiffer->text(), said);
            // isVisible is true only while the window itself is shown, so this can be checked only
            // inside the handler.
            QCOMPARE(d.lblLinesDiffer->isVisible(), !said.isEmpty());
            d.close();
        });
        QTest::mouseClick(w.btnJournalLines, Qt::LeftButton);
        QVERIFY(opened);
    }

    // Small pages give the same lines in the same order, with the balance carried across.
    void pagesJoinSeamlessly()
    {
        Ledger f;
        sample::addYear(*f.db, f.alpha, "FY", QDate(2025, 1, 1));
        f.post(LedgerLines);
        // Two more lines in one entry, on a day other entries share, so ties are broken by line.
        sample::addEntry(*f.db, f.beta, 50, QDate(2025, 1, 5),
                         {{f.accounts["B:100:11111"], "3"}, {f.accounts["B:200:11111"], "-2.5"}});
        // The cell is filled in by hand and handed straight to the model, without a window. No
        // cost centre is set, so lines of centres 100 and 200 both belong to it.
        TBCell cell;
        cell.companyIds = {f.alpha, f.beta};
        cell.all = true;
        cell.objectNumbers = {11111};
        cell.yearStart = QDate(2025, 1, 1);
        cell.periodStart = QDate(2025, 1, 1);
        cell.periodEnd = QDate(2025, 1, 31);
        // The page is far larger than the six lines, so the first read already shows that nothing
        // follows. This gives the order and the balances to compare the small pages with.
        JournalLinesModel whole(*f.db, cell, 1000);
        QVERIFY(!whole.canFetchMore());
        QCOMPARE(whole.rowCount(), 6);
        // Six lines in pages of two end on a full page, the case where the model cannot know it is
        // done until it reads once more. The entry JE 50 also has its two lines on different
        // pages.
        JournalLinesModel paged(*f.db, cell, 2);
        QCOMPARE(paged.rowCount(), 2);   // only the first page until more is asked for
        readToTheEnd(paged);
        QCOMPARE(paged.pagesRead(), 4);   // three full pages and the empty one that ends them
        QCOMPARE(listed(paged), listed(whole));
        // The balance runs across companies and cost centres in date order: 40, 47, 48, 51, 48.5,
        // 33.5. On 5 January the entry number decides the order, and within JE 50 the line number.
        QCOMPARE(listed(whole),
                 (QStringList{"Alpha Ltd|JE 2|01/01/2025|Entry|1|100.11111|Line|40|40",
                              "Beta Ltd|JE 1|05/01/2025|Entry|1|100.11111|Line|7|47",
                              "Beta Ltd|JE 2|05/01/2025|Entry|1|200.11111|Line|1|48",
                              "Beta Ltd|JE 50|05/01/2025|Entry|1|100.11111|Line|3|51",
                              "Beta Ltd|JE 50|05/01/2025|Entry|2|200.11111|Line|-2.5|48.5",
                              "Alpha Ltd|JE 3|31/01/2025|Entry|1|100.11111|Line|-15|33.5"}));
    }

    void notAnAmountCell()
    {
        Ledger f;
        sample::addYear(*f.db, f.alpha, "FY", QDate(2025, 1, 1));
        f.post(LedgerLines);
        TfrmMain& w = f.start(f.alpha);
        // The row is a good one and only the column is wrong: it holds a description, so there is
        // no amount whose lines could be listed.
        w.sgTB->moveToCell(TB.ObjectDescription, trialBalanceRow(w.sgTB, 11111, 100));
        f.messages.expect("Please select an amount of the trial balance first.");
        QTest::mouseClick(w.btnJournalLines, Qt::LeftButton);
        QVERIFY(f.messages.allConsumed());
        QVERIFY(f.dialogs.allConsumed());
    }

    // The same view access as the trial balance: refused under "All" when one company lacks it.
    void refusedWithoutTrialBalanceView()
    {
        // Beta is the company without the right. The window starts on Alpha, where the trial
        // balance may be seen, so there is an amount to select.
        Ledger f("No access");
        sample::addYear(*f.db, f.alpha, "FY", QDate(2025, 1, 1));
        f.post(LedgerLines);
        TfrmMain& w = f.start(f.alpha);
        w.sgTB->moveToCell(TB.OpeningBalance + 1, trialBalanceRow(w.sgTB, 11111, 100));
        // The refusal therefore has to come from a check made when the button is pressed, against
        // the company chosen at that moment, and not from what the grid was filled with.
        selectComboId(w.cbCompany, 0);   // chosen without the refresh, so the grid stays
        f.messages.expect(NoTrialBalanceView);
        QTest::mouseClick(w.btnJournalLines, Qt::LeftButton);
        QVERIFY(f.messages.allConsumed());
        QVERIFY(f.dialogs.allConsumed());
    }

    // The grid's menu and Ctrl+L run the same command as the button.
    void menuAndKey()
    {
        Ledger f;
        sample::addYear(*f.db, f.alpha, "FY", QDate(2025, 1, 1));
        f.post(LedgerLines);
        TfrmMain& w = f.start(f.alpha);
        // With this policy Qt builds the context menu from the grid's own actions, so an action in
        // that list is in the menu.
        QCOMPARE(w.sgTB->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(w.sgTB->actions().contains(w.acJournalLines));
        QCOMPARE(w.acJournalLines->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        w.sgTB->moveToCell(TB.OpeningBalance + 1, trialBalanceRow(w.sgTB, 11111, 100));
        // Qt delivers a shortcut only in an active window, so the test shows the window and waits
        // for it to become active before the key is sent.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.sgTB->setFocus();
        QString shown;
        onDialog<TfrmJournalLines>(f.dialogs, [&](TfrmJournalLines& d) {
            shown = d.lblCellAmount->text();
            d.close();
        });
        QTest::keyClick(w.sgTB, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(shown, QStringLiteral("Trial Balance: 25"));
    }

    // ---- the entry behind a line ---------------------------------------------------------------

    void entryIsShownReadOnly()
    {
        Ledger f;
        sample::addYear(*f.db, f.alpha, "FY", QDate(2025, 1, 1));
        // These two lines create the accounts whose ids are used below. They lie in January, so
        // the February cell has just the one line of JE 7.
        f.post({"A:100:11111|2025-01-01|1", "A:100:41110|2025-01-01|-1"});
        const int header = sample::addEntry(
            *f.db, f.alpha, 7, QDate(2025, 2, 10),
            {{f.accounts["A:100:11111"], "250.75", "Fee"}, {f.accounts["A:100:41110"], "-250.75", "Fee back"}},
            "Monthly fee");
        sample::setValue(*f.db, "transactions", header, "created by", f.user);
        const QString lineRows = QStringLiteral("SELECT * FROM `transaction details` ORDER BY id");
        // Taken before a window opens, so that the comparison at the end covers everything done in
        // the windows in between.
        const QStringList before = rowsOf(*f.db, lineRows);
        TfrmMain& w = f.start(f.alpha);
        w.sgTB->moveToCell(TB.OpeningBalance + 2, trialBalanceRow(w.sgTB, 11111, 100));

        bool viewed = false;
        // The handlers are used in the order the dialogs open. The entry window opens while the
        // key press in this first handler is still being handled, so its own handler must already
        // be registered, and d.close() runs only after that window is gone.
        onDialog<TfrmJournalLines>(f.dialogs, [&](TfrmJournalLines& d) {
            QCOMPARE(d.model->rowCount(), 1);
            d.dbgJournalLines->setFocus();
            d.dbgJournalLines->setCurrentIndex(d.model->index(0, 1));
            QTest::keyClick(d.dbgJournalLines, Qt::Key_Return);
            d.close();
        });
        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            viewed = true;
            QCOMPARE(v.lblCompany->text(), QStringLiteral("Company: Alpha Ltd"));
            QCOMPARE(v.lblJE->text(), QStringLiteral("Journal Entry Number: JE 7"));
            QCOMPARE(v.lblJournalEntryDate->text(), QStringLiteral("Journal Entry Date: 10/02/2025"));
            QCOMPARE(v.lblJournalEntryDescription->text(), QStringLiteral("Journal Entry Description: Monthly fee"));
            QCOMPARE(v.lblCreatedBy->text(), QStringLiteral("Created By: annie"));
            // The heading row and the two lines.
            QCOMPARE(v.sg->rowCount(), 3);
            const QStringList first{"1", "Centre A:100", "Account A:100:11111", "100.11111", "Fee", "250.75"};
            const QStringList second{"2", "Centre A:100", "Account A:100:41110", "100.41110", "Fee back", "-250.75"};
            for (int c = 0; c < 6; ++c) {
                QCOMPARE(v.sg->cell(c, 1), first[c]);
                QCOMPARE(v.sg->cell(c, 2), second[c]);
            }
            QCOMPARE(v.lblDebitTotal->text(), QStringLiteral("Debit Total: 250.75"));
            QCOMPARE(v.lblCreditTotal->text(), QStringLiteral("Credit Total: -250.75"));

            // Typing, F2 and a double-click open no editor and change no cell.
            for (QLineEdit* edit : v.findChildren<QLineEdit*>())
                QVERIFY2(edit->isReadOnly() || !edit->isVisible(), qPrintable(edit->objectName()));
            v.sg->setFocus();
            // Each way of starting an editor is followed by a typed 9, so an editor that did open
            // would leave its mark in the cell. Column 0 holds the line number and is left out.
            for (int c = 1; c < 6; ++c) {
                v.sg->moveToCell(c, 1);
                QTest::keyClicks(v.sg, "9");
                QTest::keyClick(v.sg, Qt::Key_F2);
                QTest::keyClicks(v.sg, "9");
                // The grid counts its heading as row 0 while its model does not, so cell row 1 is
                // model row 0.
                const QRect rect = v.sg->visualRect(v.sg->model()->index(0, c));
                QTest::mouseDClick(v.sg->viewport(), Qt::LeftButton, {}, rect.center());
                QTest::keyClicks(v.sg, "9");
                QVERIFY(!v.sg->findChild<QLineEdit*>());
                QCOMPARE(v.sg->cell(c, 1), first[c]);
            }
            v.close();
        });
        QTest::mouseClick(w.btnJournalLines, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(viewed);
        // Looking at an entry must leave the stored lines exactly as they were.
        QCOMPARE(rowsOf(*f.db, lineRows), before);
    }

    // ---- the reversing entry -------------------------------------------------------------------

    // The editor opens with the entry undone line by line; OK stores it as a new entry and the
    // original stays as it was.
    void reversalIsPrefilledAndSavedAsANewEntry()
    {
        Ledger f;
        const int year = sample::addYear(*f.db, f.alpha, "FY", QDate(2025, 1, 1));
        f.post({"A:100:11111|2025-01-01|1", "A:100:41110|2025-01-01|-1"});
        sample::addEntry(*f.db, f.alpha, 7, QDate(2025, 2, 10),
                         {{f.accounts["A:100:11111"], "250.75", "Fee"}, {f.accounts["A:100:41110"], "-250.75", "Fee back"}},
                         "Monthly fee");
        // Ordered by the id of the entry, so a newly stored entry comes last and the earlier rows
        // keep their places. The checks after saving rely on this to split the list into old and
        // new.
        const QString entries = QStringLiteral(
            "SELECT `transaction number`, `transaction date`, `transaction description`, `line nr`, `account id`, "
            "`line description`, amount FROM transactions, `transaction details` "
            "WHERE `transaction details`.`transaction id` = transactions.id ORDER BY transactions.id, `line nr`");
        const QStringList before = rowsOf(*f.db, entries);
        TfrmMain& w = f.start(f.alpha);
        // February, which today does not lie in: the reversal would be dated on its first day, but
        // never before the entry it reverses.
        const int february = rowsOf(*f.db, QStringLiteral("SELECT id FROM `financial periods` WHERE "
                                                          "`financial year id` = %1 AND `period number` = 2")
                                               .arg(year)).value(0).toInt();
        selectComboId(w.cbFinancialPeriod, february);
        // Choosing an item from code does not make a combo box emit activated, which Qt sends for
        // a choice by the user, so the test sends it to have the window react to the new period.
        emit w.cbFinancialPeriod->activated(w.cbFinancialPeriod->currentIndex());
        QCOMPARE(w.lblPeriodOpen->text(), QStringLiteral("Period Open: Yes"));
        w.sgTB->moveToCell(TB.OpeningBalance + 2, trialBalanceRow(w.sgTB, 11111, 100));
        QCOMPARE(w.sgTB->cell(TB.OpeningBalance + 2, trialBalanceRow(w.sgTB, 11111, 100)), QStringLiteral("250.75"));

        // Three dialogs open inside one another: the lines, the entry and the editor. Each handler
        // closes its own window only after the step that opened the next one has returned.
        onDialog<TfrmJournalLines>(f.dialogs, [&](TfrmJournalLines& d) {
            d.dbgJournalLines->setCurrentIndex(d.model->index(0, 1));
            d.dbgJournalLinesDblClick();
            d.close();
        });
        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            v.btnReverseEntry->click();
            v.close();
        });
        onDialog<TfrmJournalEntry>(f.dialogs, [&](TfrmJournalEntry& e) {
            QCOMPARE(e.windowTitle(), QStringLiteral("New Journal Entry"));
            // The first day of the period would be 1 February, but JE 7 is dated 10 February, so
            // the later of the two is proposed.
            QCOMPARE(e.dtpJournalEntryDate->date(), QDate(2025, 2, 10));
            QCOMPARE(e.edtJournalEntryDescription->text(), QStringLiteral("Reversal of JE 7"));
            // Account, cost centre and line description are taken over as they are and only the
            // sign of the amount changes, so the lines keep their order and numbers.
            const QStringList first{"1", "Centre A:100", "Account A:100:11111", "100.11111", "Fee", "-250.75"};
            const QStringList second{"2", "Centre A:100", "Account A:100:41110", "100.41110", "Fee back", "250.75"};
            for (int c = 0; c < 6; ++c) {
                QCOMPARE(e.sg->cell(c, 1), first[c]);
                QCOMPARE(e.sg->cell(c, 2), second[c]);
            }
            // The row after the last line is empty, so the reversal brings exactly the lines of
            // the entry. The total is 0 because the original balanced.
            QCOMPARE(e.sg->cell(JE.AccountNumber, 3), QString());
            QCOMPARE(e.lblJournalTotal->text(), QStringLiteral("Journal Total: 0"));
            e.btnOK->click();
        });
        // The new entry gets the number after the highest one in the company, and 7 is the highest
        // here.
        f.messages.expect(QStringLiteral("The reversal was saved as JE 8."));
        QTest::mouseClick(w.btnJournalLines, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());

        const QStringList after = rowsOf(*f.db, entries);
        // The first part must be equal row by row, which shows that the original was neither
        // changed nor deleted. What follows it is the new entry alone.
        QCOMPARE(after.mid(0, before.size()), before);
        QCOMPARE(after.mid(before.size()),
                 (QStringList{QStringLiteral("8|2025-02-10|Reversal of JE 7|1|%1|Fee|-250.75")
                                  .arg(f.accounts["A:100:11111"]),
                              QStringLiteral("8|2025-02-10|Reversal of JE 7|2|%1|Fee back|250.75")
                                  .arg(f.accounts["A:100:41110"])}));
        // The grid was computed again when the window closed: February nets to nothing.
        QCOMPARE(w.sgTB->cell(TB.OpeningBalance + 2, trialBalanceRow(w.sgTB, 11111, 100)), QStringLiteral("0"));
    }

    void reversalChecks_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("periodOpen");
        QTest::addColumn<QString>("journalLevel");
        QTest::addColumn<QString>("message");
        // Each row breaks one condition and keeps the other two in order, so the message can come
        // only from the check it is meant for.
        QTest::newRow("All") << true << "Yes" << "Create" << NoCompany;
        QTest::newRow("closed period") << false << "No" << "Create" << ClosedPeriod;
        QTest::newRow("view only") << false << "Yes" << "View" << NoCreate;
    }

    // The same checks and messages as "New Journal Entry"; no editor opens.
    void reversalChecks()
    {
        QFETCH(bool, all);
        QFETCH(QString, periodOpen);
        QFETCH(QString, journalLevel);
        QFETCH(QString, message);
        Ledger f("View", journalLevel);
        const int year = sample::addYear(*f.db, f.alpha, "FY", QDate(2025, 1, 1));
        f.post({"A:100:11111|2025-01-10|5", "A:100:41110|2025-01-10|-5"});
        // Set before the window starts, since the window reads the period when it fills itself.
        // Period 1 is January, where the entry lies.
        sample::setValue(*f.db, "financial periods",
                         rowsOf(*f.db, QStringLiteral("SELECT id FROM `financial periods` WHERE "
                                                      "`financial year id` = %1 AND `period number` = 1").arg(year))
                             .value(0).toInt(),
                         "period open", periodOpen);
        TfrmMain& w = f.start(all ? 0 : f.alpha);
        const QString before = rowsOf(*f.db, QStringLiteral("SELECT COUNT(*) FROM transactions")).value(0);
        w.sgTB->moveToCell(TB.OpeningBalance + 1, trialBalanceRow(w.sgTB, 11111, 100));
        onDialog<TfrmJournalLines>(f.dialogs, [&](TfrmJournalLines& d) {
            // One line under "All" as well, because only Alpha has postings in this test.
            QCOMPARE(d.model->rowCount(), 1);
            d.dbgJournalLines->setCurrentIndex(d.model->index(0, 1));
            d.dbgJournalLinesDblClick();
            d.close();
        });
        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            // The message is registered just before the click and checked just after it, so it
            // must come from the reverse button. The lines and the entry itself open without a
            // message even with view access only.
            f.messages.expect(message);
            v.btnReverseEntry->click();   // no editor may open: the scripted dialogs refuse it
            QVERIFY(f.messages.allConsumed());
            v.close();
        });
        QTest::mouseClick(w.btnJournalLines, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());
        // Counting the entries is enough here, as a reversal would be stored as a new one.
        QCOMPARE(rowsOf(*f.db, QStringLiteral("SELECT COUNT(*) FROM transactions")).value(0), before);
    }
};

// Makes the main function with the application object that widgets need. The moc file is included
// after it because the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_MAIN(TestJournalLines)
#include "tst_journallines.moc"
