// The trial balance against the real server: the grid's shape, its amounts and totals, the
// access check, the selection kept over a refresh and the shading of the object rows; and the
// pure pieces it is built from.

#include "MainWindowFixture.h"

#include "orvane/registers/Accounts.h"
#include "orvane/trialbalance/AccountRows.h"
#include "orvane/trialbalance/PeriodColumns.h"
#include "orvane/trialbalance/RollUp.h"
#include "orvane/trialbalance/Statements.h"
#include "orvane/trialbalance/TrialBalanceShading.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The parse result is dereferenced without a check, so each text has to be a valid decimal amount
// such as "-12.5" or "0.0001".
QVector<Money> moneyOf(const QStringList& texts)
{
    QVector<Money> m;
    for (const QString& t : texts)
        m << *Money::fromDecimalText(t);
    return m;
}

// Formatting with the C locale keeps the texts the same on each machine, so they can be compared
// with literals such as "100".
QStringList texts(const QVector<Money>& amounts)
{
    QStringList t;
    for (const Money& m : amounts)
        t << m.toText(QLocale::c());
    return t;
}

// Checks, without the program's roll-up, that every object row's amount cells hold the sum of
// the account rows right under it and of its child objects (the nearest object rows below it
// one level deeper, up to the next object of its own level or higher), plus `own` for the
// amounts put on an object itself (object number -> opening balance).
void checkTotals(const StringGrid* sg, const QHash<int, Money>& own = {})
{
    const int rows = sg->rowCount();
    // Row 0 holds the column titles, so the data starts at row 1.
    for (int r = 1; r < rows; ++r) {
        // An empty level cell is what marks an account row. Those rows are skipped here because
        // their amounts are what the object rows are checked against.
        const QString levelText = sg->cell(TB.Level, r);
        if (levelText.isEmpty())
            continue;
        const int level = levelText.toInt();
        // With no period selected the grid ends before the opening balance column, so this loop
        // does not run and nothing is compared.
        for (int c = TB.OpeningBalance; c < sg->colCount(); ++c) {
            Money expected;
            // An amount put on an object itself belongs to the opening balance alone. An object
            // that is not in `own` adds a zero amount, because QHash::value gives a default Money.
            if (c == TB.OpeningBalance)
                expected += own.value(sg->cell(TB.ObjectNumber, r).toInt());
            int below = r + 1;
            // This first pass takes the accounts directly under the object and leaves `below` on
            // the next object row, or at the end of the grid.
            for (; below < rows && sg->cell(TB.Level, below).isEmpty(); ++below)
                expected += *Money::parse(sg->cell(c, below), QLocale::c());
            // The second pass starts at that object row. Account rows met from here on belong to
            // some object below, and their amounts are already in that object's own cell.
            for (; below < rows; ++below) {
                const QString l = sg->cell(TB.Level, below);
                if (l.isEmpty())
                    continue;
                if (l.toInt() <= level)
                    break;
                // Only the next level is added, because a child's cell already includes everything
                // deeper. For levels 1, 2, 3 and an account of 10, the level 1 row expects the
                // level 2 cell, 10, and not 10 once more from level 3.
                if (l.toInt() == level + 1)
                    expected += *Money::parse(sg->cell(c, below), QLocale::c());
            }
            const std::optional<Money> shown = Money::parse(sg->cell(c, r), QLocale::c());
            // A failed check returns from this helper only and not from the test that called it,
            // which is why the tests call checkTotals as their last step.
            QVERIFY2(shown, qPrintable(sg->cell(c, r)));
            QVERIFY2(*shown == expected,
                     qPrintable(QStringLiteral("object %1, column %2: %3, the rows under it make %4")
                                    .arg(sg->cell(TB.ObjectNumber, r)).arg(c).arg(sg->cell(c, r),
                                                                                 expected.toText(QLocale::c()))));
        }
    }
}

// `year` is the id that sample::addYear returns, not a calendar year. The period number is unique
// only within its year, so both are needed to find the row.
int periodId(db::Connection& c, int year, int number)
{
    return rowsOf(c, QStringLiteral("SELECT id FROM `financial periods` WHERE `financial year id` = %1 "
                                    "AND `period number` = %2").arg(year).arg(number)).value(0).toInt();
}

// Tests name objects by their number in the chart, such as 11112, while sample::setValue wants the
// row's id.
int objectId(db::Connection& c, int number)
{
    return rowsOf(c, QStringLiteral("SELECT id FROM objects WHERE `object number` = %1").arg(number)).value(0).toInt();
}

// Alpha Ltd and Beta Ltd, both seen by "annie" with the trial balance levels a test gives.
class Ledger : public MainWindowFixture {
public:
    // The base class is constructed first, so `db` is ready for the three inserts. They run in the
    // order in which the members are declared below, so Alpha is added before Beta; the "All"
    // expectations, where a shared row bears Alpha's name, build on that order.
    explicit Ledger(const QString& alphaLevel = QStringLiteral("View"), const QString& betaLevel = QStringLiteral("View"))
        : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1"))
        , alpha(sample::addCompany(*db, "Alpha Ltd"))
        , beta(sample::addCompany(*db, "Beta Ltd"))
    {
        sample::Rights a;
        a.trialBalance = alphaLevel;
        sample::grantAccess(*db, alpha, user, a);
        sample::Rights b;
        b.trialBalance = betaLevel;
        sample::grantAccess(*db, beta, user, b);
    }

    // The window logged in on `company` (0: "All"), showing the trial balance.
    TfrmMain& start(int company)
    {
        // The order matters: the company is chosen while another page is showing, and switching to
        // the trial balance then fills the grid for that company. A test that expects a message
        // during the filling has to take these steps itself, as amountsBeyondTheRangeAreReported()
        // does.
        TfrmMain& w = openWindow();
        loginAs(user);
        choose(company);
        w.pcMain->setCurrentWidget(w.tsTrialBalance);
        return w;
    }

    void choose(int company)
    {
        // The combo box is set first so that the refresh works with the new company. When the
        // trial balance is the current page, this also repeats its access check, which
        // refusedViewUnderAllKeepsTheGrid() uses.
        selectComboId(window().cbCompany, company);
        window().RefreshFilters();
    }

    const int user;
    const int alpha;
    const int beta;
};

} // namespace

// Qt Test runs the private slots in turn and calls a slot once per row of the `_data` slot of the
// same name. Tests of the pure pieces call the functions directly; those that need the server
// build a Ledger of their own in each run, so no row depends on what another left behind.
class TestTrialBalance : public QObject {
    Q_OBJECT

private slots:
    // This runs once before the other slots. The grid's texts are compared with literals such as
    // "899999987.5" and "Jan 2025", so the machine's own locale must not decide how they are
    // written.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // ---- the pure pieces ---------------------------------------------------------------------

    void rollUp_data()
    {
        // A level of 0 stands for an account row, and a higher number is the level of an object
        // row.
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QStringList>("own");        // one amount per row
        QTest::addColumn<QStringList>("expected");   // the row's cell after the roll-up
        QTest::newRow("account under a three-level chain")
            << QList<int>{1, 2, 3, 0} << QStringList{"0", "0", "0", "10"} << QStringList{"10", "10", "10", "10"};
        // The first level 2 object gets 1, the second gets 2 + 4 = 6, and the level 1 object gets
        // 1 + 6 = 7. Adding the accounts to it a second time would show 14.
        QTest::newRow("each amount once per ancestor, siblings apart")
            << QList<int>{1, 2, 0, 2, 0, 0} << QStringList{"0", "0", "1", "0", "2", "4"}
            << QStringList{"7", "1", "1", "6", "2", "4"};
        // The -5 stays on its own object and reaches level 1, where it meets the 3 from the other
        // branch: -5 + 3 = -2. The sibling shows 3, untouched by the -5.
        QTest::newRow("amounts on an object row go up, not down")
            << QList<int>{1, 2, 2, 0} << QStringList{"0", "-5", "0", "3"} << QStringList{"-2", "-5", "3", "3"};
        // The first branch makes 0.0001 - 12.5 + 899999999.99 = 899999987.4901, and with the
        // second branch's 899999999.99 the top row makes 1799999987.4801. Any rounding to cents on
        // the way would lose the last digits.
        QTest::newRow("ten-thousandths, halves and large amounts without loss")
            << QList<int>{1, 2, 0, 0, 0, 2, 0}
            << QStringList{"0", "0", "0.0001", "-12.5", "899999999.99", "0", "899999999.99"}
            << QStringList{"1799999987.4801", "899999987.4901", "0.0001", "-12.5", "899999999.99",
                           "899999999.99", "899999999.99"};
        // The level 3 object follows the second level 1 object, which has no level 2 under it. Its
        // amount goes to the level 2 object in the second row and from there to the first row, so
        // the second level 1 object keeps 0.
        QTest::newRow("a level skipped: the parent is the nearest object one level up")
            << QList<int>{1, 2, 1, 3, 0} << QStringList{"0", "0", "0", "0", "8"}
            << QStringList{"8", "8", "0", "8", "8"};
    }

    void rollUp()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QStringList, own);
        QFETCH(QStringList, expected);
        QVector<QVector<Money>> cells;
        // A second column of zeros goes along with each amount, to show that the roll-up keeps the
        // columns apart.
        for (const QString& amount : own)
            cells << moneyOf({amount, "0"});
        const QVector<QVector<Money>> totals = RollUp(QVector<int>(levels.begin(), levels.end()), cells);
        QStringList shown;
        for (const QVector<Money>& row : totals) {
            QCOMPARE(row.size(), 2);
            QVERIFY(row[1].isZero());
            shown << row[0].toText(QLocale::c());
        }
        QCOMPARE(shown, expected);
    }

    void rollUpRefusesATotalBeyondTheRange_data()
    {
        QTest::addColumn<QStringList>("own");   // rows: an object of level 1, then two accounts
        // Twice 461168601842738.7904 is 922337203685477.5808, one ten-thousandth above the highest
        // amount.
        QTest::newRow("debits") << QStringList{"0", "461168601842738.7904", "461168601842738.7904"};
        // The lowest amount lies one unit further from zero than the highest, so the last credit
        // is a unit larger: the sum is -922337203685477.5809, just below the range.
        QTest::newRow("credits") << QStringList{"0", "-461168601842738.7904", "-461168601842738.7905"};
        // Here the object already holds the highest amount before any account is added, so the
        // smallest possible unit is enough to pass the end.
        QTest::newRow("the object's own amount") << QStringList{"922337203685477.5807", "0", "0.0001"};
    }

    // Each account fits, their object's total does not: the roll-up throws rather than show a
    // total wrapped round to the other end of the range.
    void rollUpRefusesATotalBeyondTheRange()
    {
        QFETCH(QStringList, own);
        QVector<QVector<Money>> cells;
        for (const QString& amount : own)
            cells << moneyOf({amount});
        // The levels {1, 0, 0} put both accounts under the one object.
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, RollUp({1, 0, 0}, cells));
        // One unit less in the last row fits exactly at the end of the range.
        cells[2][0] -= Money::fromUnits(cells[2][0] > Money() ? 1 : -1);
        // The last row has moved one unit towards zero, whatever its sign. The debits now make
        // 922337203685477.5807 and the credits -922337203685477.5808, which are the two ends
        // themselves, so a check that refused the ends as well would fail here.
        const Money total = RollUp({1, 0, 0}, cells)[0][0];
        QVERIFY(total == Money::highest() || total == Money::lowest());
    }

    void segments_data()
    {
        // The dates come in pairs, so two periods take four dates. Column 0 is the opening balance
        // and column n the nth period in the list; an empty list of columns means that the line
        // counts nowhere.
        QTest::addColumn<QList<QDate>>("periods");   // start and end of each period, in number order
        QTest::addColumn<QList<QDate>>("lines");
        QTest::addColumn<QList<QList<int>>>("columns");   // per line: the columns it counts in
        const QDate jan1(2025, 1, 1), jan31(2025, 1, 31), feb1(2025, 2, 1), feb28(2025, 2, 28);
        const QDate mar1(2025, 3, 1), mar31(2025, 3, 31);
        QTest::newRow("before, within, on both ends, after")
            << QList<QDate>{jan1, jan31, feb1, feb28}
            << QList<QDate>{QDate(2020, 5, 5), QDate(2024, 12, 31), jan1, jan31, feb1, feb28, mar1}
            << QList<QList<int>>{{0}, {0}, {1}, {1}, {2}, {2}, {}};
        // 10 February is after January's period and before March's. It must not slip into the
        // opening balance either, because that ends where the first period starts.
        QTest::newRow("a gap between periods counts nowhere")
            << QList<QDate>{jan1, jan31, mar1, mar31}
            << QList<QDate>{QDate(2025, 2, 10), mar1, QDate(2025, 4, 1)} << QList<QList<int>>{{}, {2}, {}};
        QTest::newRow("periods starting mid-month")
            << QList<QDate>{QDate(2025, 1, 15), QDate(2025, 2, 14), QDate(2025, 2, 15), QDate(2025, 3, 14)}
            << QList<QDate>{QDate(2025, 1, 14), QDate(2025, 2, 14), QDate(2025, 2, 15), QDate(2025, 3, 14)}
            << QList<QList<int>>{{0}, {1}, {2}, {2}};
        // The first period runs to 10 February and the second starts on 1 February, so 5 February
        // lies in both and its amount is shown twice, in columns 1 and 2.
        QTest::newRow("overlapping periods both count the shared days")
            << QList<QDate>{jan1, QDate(2025, 2, 10), feb1, feb28}
            << QList<QDate>{QDate(2025, 1, 20), QDate(2025, 2, 5), QDate(2025, 2, 20)}
            << QList<QList<int>>{{1}, {1, 2}, {2}};
        // Period 1 is February and period 2 is January. 10 January is before the start of period
        // 1, so it counts in the opening balance, and it is also within period 2, so it counts in
        // column 2 as well.
        QTest::newRow("the opening ends at the first period by number, not the earliest")
            << QList<QDate>{feb1, feb28, jan1, jan31} << QList<QDate>{QDate(2025, 1, 10)}
            << QList<QList<int>>{{0, 2}};
    }

    void segments()
    {
        QFETCH(QList<QDate>, periods);
        QFETCH(QList<QDate>, lines);
        QFETCH(QList<QList<int>>, columns);
        QList<TBPeriod> ps;
        // Each pair becomes one period, numbered from 1 by its place: the pair at index 2 gives
        // period 2.
        for (int i = 0; i + 1 < periods.size(); i += 2)
            ps.append({i / 2 + 1, periods[i], periods[i + 1]});
        const PeriodSegments s = SegmentPeriods(ps);
        // Each boundary ends one segment, and `columns` tells for each segment which columns it
        // counts in, so the two lists must be equally long.
        QCOMPARE(s.columns.size(), s.boundaries.size());
        // Each line is one account's segment sum of 1; the pivot shows where it lands.
        for (int i = 0; i < lines.size(); ++i) {
            // A line belongs to the first boundary later than its date, so a boundary is the day
            // after its segment ends: with periods January and February, 31 January is before 1
            // February and falls in segment 1. A line after the last boundary keeps -1, which the
            // pivot has to leave out.
            int segment = -1;
            for (int b = 0; b < s.boundaries.size() && segment < 0; ++b)
                if (lines[i] < s.boundaries[b])
                    segment = b;
            // Account 7 is also in the last argument, the accounts that keep their opening
            // balance. Without it, amounts in column 0 would be dropped and the lines before the
            // first period would land nowhere.
            const QHash<int, QVector<Money>> pivot =
                PivotIntoColumns({{7, segment, Money::fromWhole(1)}}, s, int(ps.size()), {7});
            QList<int> landed;
            // An account may have no row in the pivot; it is then read as a row of zeros, with one
            // column for the opening balance and one for each period.
            const QVector<Money> row = pivot.value(7, QVector<Money>(ps.size() + 1));
            for (int c = 0; c < row.size(); ++c)
                if (!row[c].isZero())
                    landed << c;
            QCOMPARE(landed, columns[i]);
        }
    }

    void incomeStatementOpensAtZero()
    {
        const QList<TBPeriod> ps{{1, QDate(2025, 1, 1), QDate(2025, 1, 31)}};
        const PeriodSegments s = SegmentPeriods(ps);
        const QList<SegmentSum> sums{{1, 0, Money::fromWhole(100)}, {2, 0, Money::fromWhole(50)},
                                     {2, 1, Money::fromWhole(5)}};
        // Only account 1 is listed as keeping its opening balance. Account 2 loses its 50 from
        // segment 0 and starts at zero, while its 5 within the period stays.
        const QHash<int, QVector<Money>> pivot = PivotIntoColumns(sums, s, 1, {1});
        QCOMPARE(texts(pivot.value(1)), (QStringList{"100", "0"}));
        QCOMPARE(texts(pivot.value(2)), (QStringList{"0", "5"}));
    }

    void mergedRowsShowTheLowestCompany_data()
    {
        QTest::addColumn<bool>("lowestFirst");
        QTest::newRow("listed by company") << true;
        QTest::newRow("listed the other way") << false;
    }

    void mergedRowsShowTheLowestCompany()
    {
        QFETCH(bool, lowestFirst);
        // Alpha has the lower company id, 1, but the higher account id, 11. A merge that picked
        // the shown row by account id would take Beta's names and fail.
        const TBAccount low{11, 1, "Alpha Ltd", 100, "Head Office", 11111, "Land A"};
        const TBAccount high{5, 2, "Beta Ltd", 100, "Main", 11111, "Land B"};
        const TBAccount other{6, 2, "Beta Ltd", 200, "Branch", 11111, "Land C"};
        const QList<TBAccount> listed = lowestFirst ? QList<TBAccount>{low, high, other}
                                                    : QList<TBAccount>{high, other, low};
        // With merging on, accounts that share a cost centre number and an object become one row,
        // so 100 / 11111 of both companies is one row and 200 / 11111 another.
        const QList<TBAccountRow> merged = AccountRowsOf(listed, true);
        QCOMPARE(merged.size(), 2);
        QCOMPARE(merged[0].shown.companyName, QStringLiteral("Alpha Ltd"));
        QCOMPARE(merged[0].shown.accountDescription, QStringLiteral("Land A"));
        QCOMPARE(merged[0].shown.costCentreDescription, QStringLiteral("Head Office"));
        // The ids are compared as a set, because their order within a merged row follows the
        // listing and does not matter here.
        QCOMPARE(QSet<int>(merged[0].accountIds.begin(), merged[0].accountIds.end()), (QSet<int>{5, 11}));
        QCOMPARE(merged[1].accountIds, QList<int>{6});
        // Without merging, the two accounts on cost centre 100 stay separate rows.
        QCOMPARE(AccountRowsOf(listed, false).size(), 3);
    }

    void splitMonths_data()
    {
        QTest::addColumn<QList<QDate>>("boundaries");
        QTest::addColumn<QList<QDate>>("split");
        // A boundary on the first of a month falls between two months and cuts neither, so there
        // is nothing to split.
        QTest::newRow("first days only") << QList<QDate>{QDate(2025, 1, 1), QDate(2025, 2, 1), QDate(2026, 1, 1)}
                                         << QList<QDate>{};
        // 10 and 20 January cut the same month, which is listed once, by its first day. 31 March
        // still cuts March, since that last day falls on the other side of the boundary. The
        // boundary on 1 January adds nothing itself.
        QTest::newRow("mid-month, twice in one month")
            << QList<QDate>{QDate(2025, 1, 1), QDate(2025, 1, 10), QDate(2025, 1, 20), QDate(2025, 3, 31)}
            << QList<QDate>{QDate(2025, 1, 1), QDate(2025, 3, 1)};
        QTest::newRow("last day of a leap February") << QList<QDate>{QDate(2024, 2, 29)} << QList<QDate>{QDate(2024, 2, 1)};
        QTest::newRow("none") << QList<QDate>{} << QList<QDate>{};
    }

    void splitMonths()
    {
        QFETCH(QList<QDate>, boundaries);
        QFETCH(QList<QDate>, split);
        QCOMPARE(SplitMonths(boundaries), split);
    }

    void statementsWriteIdsAndDatesOnly()
    {
        const QStringList one = CompanyConditionLines("`companies`.id", {7}, false);
        QCOMPARE(one, QStringList{" and (`companies`.id = 7)"});
        // Several companies are joined with "or" inside one more pair of brackets. Without it, the
        // "or" would end the conditions before it and let in rows they exclude.
        const QStringList all = CompanyConditionLines("`companies`.id", {7, 9}, true);
        QCOMPARE(all, (QStringList{" and ((`companies`.id = 7)", " or (`companies`.id = 9)", ")"}));
        QVERIFY(CompanyConditionLines("`companies`.id", {}, true).isEmpty());
        // Whole months come from the month totals alone, a row each, by the entries' company.
        const PeriodSegments s = SegmentPeriods({{1, QDate(2025, 1, 1), QDate(2025, 1, 31)}});
        const QString amountsText = AmountsStatement(s, {7}, false).join('\n');
        // The boundaries are first days of the next segment, but the statement compares with the
        // last day included: 1 January becomes "<= 2024-12-31" for segment 0 and 1 February
        // becomes "<= 2025-01-31" for segment 1.
        QVERIFY(amountsText.contains("WHEN (totals.month <= \"2024-12-31\") THEN 0"));
        QVERIFY(amountsText.contains("WHEN (totals.month <= \"2025-01-31\") THEN 1"));
        QVERIFY(amountsText.contains("and (totals.month <= \"2025-01-31\")"));
        // Matching the end of the text shows that nothing follows the company condition, so no
        // further part reads other tables or companies.
        QVERIFY(amountsText.endsWith("FROM `account month totals` AS totals\nWHERE\n(totals.month >= \"2025-01-01\")\n"
                                     "and (totals.month <= \"2025-01-31\")\n and (totals.`company id` = 7)"));
        // The single lines are not read at all when each boundary lies between two months.
        QVERIFY(!amountsText.contains("`transaction details`"));
        QVERIFY(!amountsText.contains(':'));   // no parameters: nothing typed reaches it
        // A month a boundary cuts is left out of the totals and summed from its lines.
        const PeriodSegments mid = SegmentPeriods({{1, QDate(2025, 1, 16), QDate(2025, 2, 15)}});
        const QString midText = AmountsStatement(mid, {7, 9}, true).join('\n');
        // The boundaries are 16 January and 16 February, so both months are cut. Leaving them out
        // of the month totals keeps their amounts from being counted twice, since their lines are
        // summed as well.
        QVERIFY(midText.contains("and (totals.month NOT IN (\"2025-01-01\", \"2025-02-01\"))"));
        QVERIFY(midText.contains("WHEN (`transaction date` <= \"2025-01-15\") THEN 0"));
        // The lines are taken for the whole of each cut month, not just for the period, because 1
        // to 15 January belongs to the opening balance.
        QVERIFY(midText.contains("((`transaction date` >= \"2025-01-01\") and (`transaction date` <= \"2025-01-31\")) or "
                                 "((`transaction date` >= \"2025-02-01\") and (`transaction date` <= \"2025-02-28\"))"));
        // The company condition stands in both places, on the entries' headers here and on the
        // lines' cost centres in the next check.
        QVERIFY(midText.contains(" and ((`company id` = 7)\n or (`company id` = 9)\n)\nLIMIT "));
        QVERIFY(midText.contains(" and ((`cost centres`.`company id` = 7)\n or (`cost centres`.`company id` = 9)\n)\n"
                                 "GROUP BY `transaction details`.`account id`, headers.`segment`"));
        QVERIFY(!midText.contains(':'));
        // Without periods there are no segments to sum, so no statement is made.
        QVERIFY(AmountsStatement(PeriodSegments{}, {7}, false).isEmpty());
    }

    // ---- the grid's shape --------------------------------------------------------------------

    void shape_data()
    {
        // The column count is 10 fixed columns, then the opening balance and one column per
        // period: twelve periods make 10 + 1 + 12 = 23. With no period the opening balance is
        // missing too.
        QTest::addColumn<int>("months");         // periods of Alpha's year; 0: no year
        QTest::addColumn<int>("deletedPeriod");  // a period flagged deleted; 0: none
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("titles");  // of columns 10 onwards
        QTest::newRow("no period selected") << 0 << 0 << 10 << QStringList{};
        QTest::newRow("twelve periods") << 12 << 0 << 23
                                        << QStringList{"Opening balance", "Jan 2025", "Feb 2025", "Mar 2025",
                                                       "Apr 2025", "May 2025", "Jun 2025", "Jul 2025",
                                                       "Aug 2025", "Sep 2025", "Oct 2025", "Nov 2025", "Dec 2025"};
        // Four periods less the deleted one make 10 + 1 + 3 = 14 columns. The later periods move
        // up, so March follows January.
        QTest::newRow("a deleted period has no column")
            << 4 << 2 << 14 << QStringList{"Opening balance", "Jan 2025", "Mar 2025", "Apr 2025"};
    }

    void shape()
    {
        QFETCH(int, months);
        QFETCH(int, deletedPeriod);
        QFETCH(int, columns);
        QFETCH(QStringList, titles);
        Ledger f;
        if (months > 0) {
            const int year = sample::addYear(*f.db, f.alpha, "FY 2025", QDate(2025, 1, 1), months);
            if (deletedPeriod > 0)
                sample::setValue(*f.db, "financial periods", periodId(*f.db, year, deletedPeriod), "period deleted", "Yes");
        }
        const int head = sample::addCostCentre(*f.db, f.alpha, 100, "Head Office");
        const int branch = sample::addCostCentre(*f.db, f.alpha, 200, "Branch");
        // The branch's account is added before the head office's, so the expected order, 100
        // before 200, cannot come from the order of the inserts.
        sample::addAccount(*f.db, branch, 11111, "Land at the branch");
        sample::addAccount(*f.db, head, 11111, "Land");
        sample::addAccount(*f.db, head, 41110, "Local sales");
        TfrmMain& w = f.start(f.alpha);
        StringGrid* sg = w.sgTB;

        QCOMPARE(sg->colCount(), columns);
        QStringList fixedTitles, amountTitles;
        for (int c = 0; c < sg->colCount(); ++c)
            (c < 10 ? fixedTitles : amountTitles) << sg->cell(c, 0);
        QCOMPARE(fixedTitles, (QStringList{"Posting Type", "Classification", "Company Name", "Cost Centre Number",
                                           "Object Number", "Cost Centre Description", "Object Description",
                                           "Account Description", "Level", "Use For Account"}));
        QCOMPARE(amountTitles, titles);

        // Every object of the chart in number order, with or without accounts, each followed by
        // its accounts by cost centre number.
        QStringList expected;
        // The expected rows are read from the chart in the database, so the test does not have to
        // repeat the whole chart and still checks that no object is left out.
        db::Query chart(*f.db);
        chart.sql() << "SELECT * FROM objects ORDER BY `object number`";
        chart.open();
        // One "0" per amount column. With 10 columns this is empty, and the checks on `columns`
        // below then keep a stray "|" from the end of the row.
        const QString amountsOfZero = QStringList(columns - 10, "0").join('|');
        for (; !chart.eof(); chart.next()) {
            const QString number = chart["object number"].asString();
            const QStringList common{chart["posting type"].asString(), chart["classification"].asString()};
            QStringList row = common;
            // An object row leaves the company, cost centre and account cells empty and fills in
            // its level.
            row << "" << "" << number << "" << chart["object description"].asString() << ""
                << chart["level"].asString() << chart["use for account"].asString();
            expected << row.join('|') + (columns > 10 ? "|" + amountsOfZero : "");
            // An account row repeats its object's posting type, classification, number and
            // description, but has an empty level. That is how checkTotals tells the two kinds of
            // row apart.
            const auto account = [&](const QString& cc, const QString& ccName, const QString& description) {
                QStringList a = common;
                a << "Alpha Ltd" << cc << number << ccName << chart["object description"].asString() << description
                  << "" << chart["use for account"].asString();
                expected << a.join('|') + (columns > 10 ? "|" + amountsOfZero : "");
            };
            if (number == "11111") {
                account("100", "Head Office", "Land");
                account("200", "Branch", "Land at the branch");
            }
            if (number == "41110")
                account("100", "Head Office", "Local sales");
        }
        QCOMPARE(gridTexts(sg), expected);
        checkTotals(sg);
    }

    // ---- amounts -----------------------------------------------------------------------------

    void amounts_data()
    {
        // Alpha's year runs from January to December 2025 in monthly periods: column 10 is the
        // opening balance, 11 January, 22 December. Accounts are named "company:cost centre:object"
        // (A Alpha, B Beta); lines are "account|yyyy-mm-dd|amount"; expectations are
        // "object|cost centre (0: the object row)|column|text".
        QTest::addColumn<QString>("company");     // "A", or "All"
        QTest::addColumn<int>("deletedPeriod");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("earlier");     // the result of earlier years on object 38000
        QTest::addColumn<QStringList>("expected");
        // The object that holds the account comes last, after the objects above it. As the account
        // is the only one with amounts, each of them must show the same figures.
        const QStringList chain11111{"10000", "11000", "11100", "11110", "11111"};
        QStringList balanceSheet{"11111|100|10|100", "11111|100|11|25", "11111|100|12|0"};
        for (const QString& o : chain11111)
            balanceSheet << o + "|0|10|100" << o + "|0|11|25" << o + "|0|22|0";
        // 31 December is still opening balance: 100. 1 and 31 January are both within the first
        // period: 40 - 15 = 25. February shows 0 and not 125, because a period column holds the
        // period's movement and not a running balance.
        QTest::newRow("balance sheet: opening and first period")
            << "A" << 0 << QStringList{"A:100:11111|2024-12-31|100", "A:100:11111|2025-01-01|40",
                                       "A:100:11111|2025-01-31|-15"}
            << "0" << balanceSheet;
        // The 500 of sales from 2024 no longer shows on 41110, whose opening balance is 0. It
        // appears on object 38000 instead and rolls up into 30000, while this year's -20 stays
        // under 40000.
        QTest::newRow("income statement before the year goes to 38000")
            << "A" << 0 << QStringList{"A:100:41110|2024-06-30|-500", "A:100:41110|2025-02-03|-20"}
            << "-500"
            << QStringList{"41110|100|10|0", "41110|100|12|-20", "41110|0|10|0", "40000|0|10|0", "40000|0|12|-20",
                           "38000|0|10|-500", "30000|0|10|-500", "30000|0|12|0"};
        // With period 2 deleted, column 12 is March and column 21 December. The 7 of 15 February
        // has no period and the 9 of 1 January 2026 comes after the last one, so neither shows,
        // not even in the opening balance.
        QTest::newRow("after the last period or in a gap counts nowhere")
            << "A" << 2
            << QStringList{"A:100:11111|2025-02-15|7", "A:100:11111|2026-01-01|9", "A:100:11111|2025-03-01|3",
                           "A:100:11111|2025-12-31|1"}
            << "0"
            << QStringList{"11111|100|10|0", "11111|100|11|0", "11111|100|12|3", "11111|100|21|1",
                           "10000|0|10|0", "10000|0|11|0", "10000|0|12|3", "10000|0|21|1"};
        QTest::newRow("three levels each get 10")
            << "A" << 0 << QStringList{"A:100:31100|2025-01-05|10"} << "0"
            << QStringList{"31100|100|11|10", "31100|0|11|10", "31000|0|11|10", "30000|0|11|10", "10000|0|11|0"};
        // Account 11111 makes 0.01 - 12.5 + 899999999.99 = 899999987.5, and 11112 makes
        // 899999999.99 + 0.01 = 900000000. Their common object shows 1799999987.5; zeros at the
        // end of the decimals are not written.
        QTest::newRow("cents, halves and large amounts without loss")
            << "A" << 0
            << QStringList{"A:100:11111|2025-03-01|0.01", "A:100:11111|2025-03-02|-12.5",
                           "A:100:11111|2025-03-03|899999999.99", "A:100:11112|2025-03-04|899999999.99",
                           "A:100:11112|2025-03-05|0.01"}
            << "0"
            << QStringList{"11111|100|13|899999987.5", "11112|100|13|900000000", "11110|0|13|1799999987.5",
                           "10000|0|13|1799999987.5"};
        // Beta's sales of 70 in 2024 must also stay out of the result of earlier years, so 38000
        // opens at 0.
        QTest::newRow("another company's lines are not counted")
            << "A" << 0
            << QStringList{"B:100:11111|2025-01-05|50", "A:100:11111|2025-01-06|5", "B:100:41110|2024-01-01|70"}
            << "0" << QStringList{"11111|100|11|5", "11111|0|11|5", "10000|0|11|5", "38000|0|10|0"};
        // Cost centre 100 adds both companies: 7 + 5 = 12, under Alpha's names in columns 2, 5 and
        // 7. Number 200 exists at Beta only and keeps its own name. 11111 makes 12 + 1 = 13, and
        // 38000 gets both earlier results: 70 - 30 = 40.
        QTest::newRow("All: one row per cost centre number, named after the lowest company")
            << "All" << 0
            << QStringList{"B:100:11111|2025-01-05|7", "B:200:11111|2025-01-05|1", "A:100:11111|2025-01-06|5",
                           "B:100:41110|2024-01-01|70", "A:100:41110|2024-01-01|-30"}
            << "40"
            << QStringList{"11111|100|11|12", "11111|100|2|Alpha Ltd", "11111|100|5|Head Office",
                           "11111|100|7|Land A:100", "11111|200|11|1", "11111|200|2|Beta Ltd", "11111|0|11|13",
                           "38000|0|10|40", "41110|100|10|0"};
    }

    void amounts()
    {
        QFETCH(QString, company);
        QFETCH(int, deletedPeriod);
        QFETCH(QStringList, lines);
        QFETCH(QString, earlier);
        QFETCH(QStringList, expected);
        checkAmounts(company, QDate(2025, 1, 1), deletedPeriod, lines, earlier, expected);
    }

    // Periods from the 16th to the 15th: every boundary cuts a month, so those months are summed
    // from their lines and the months before the year from their totals (January's and
    // February's, added up into the opening balance).
    void amountsInPeriodsThatCutMonths()
    {
        // The opening balance is 100 + 5 + 10 = 115, the last 10 coming from the part of March
        // before the 16th. The first period adds 1 + 2 = 3 up to and including 15 April. The 1000
        // comes a day after the last period and must not show. On 38000, -50 - 7 = -57.
        checkAmounts("A", QDate(2025, 3, 16), 0,
                     {"A:100:11111|2025-01-10|100", "A:100:11111|2025-02-10|5", "A:100:11111|2025-03-15|10",
                      "A:100:11111|2025-03-16|1",
                      "A:100:11111|2025-04-15|2", "A:100:11111|2025-04-16|4", "A:100:11111|2026-03-15|8",
                      "A:100:11111|2026-03-16|1000", "A:100:41110|2025-02-28|-50", "A:100:41110|2025-03-01|-7",
                      "A:100:41110|2025-03-16|-3"},
                     "-57",
                     {"11111|100|10|115", "11111|100|11|3", "11111|100|12|4", "11111|100|22|8", "41110|100|10|0",
                      "41110|100|11|-3", "38000|0|10|-57"});
    }

    // A year may end on the last day a date holds, 31/12/9999: its lines count all the same,
    // in whole months and where a period boundary cuts December.
    void yearEndingOnTheLastDayOfTheCalendar_data()
    {
        QTest::addColumn<bool>("cutDecember");
        QTest::addColumn<QStringList>("expected");   // "object|cost centre|column|text"
        // Both December lines fall in the last period: 2 + 7 = 9.
        QTest::newRow("monthly periods")
            << false << QStringList{"11111|100|10|100", "11111|100|21|0", "11111|100|22|9", "10000|0|22|9"};
        // The line of 10 December now belongs to period 11, so the 2 moves to column 21 and 7
        // remains in column 22.
        QTest::newRow("the last period from 16/12/9999")
            << true << QStringList{"11111|100|10|100", "11111|100|21|2", "11111|100|22|7", "10000|0|22|7"};
    }

    void yearEndingOnTheLastDayOfTheCalendar()
    {
        QFETCH(bool, cutDecember);
        QFETCH(QStringList, expected);
        Ledger f;
        const int year = sample::addYear(*f.db, f.alpha, "FY 9999", QDate(9999, 1, 1));
        if (cutDecember) {
            // The end of period 11 and the start of period 12 are moved together, so that no day
            // is left in a gap or counted in both.
            sample::setValue(*f.db, "financial periods", periodId(*f.db, year, 11), "end date", QDate(9999, 12, 15));
            sample::setValue(*f.db, "financial periods", periodId(*f.db, year, 12), "start date", QDate(9999, 12, 16));
        }
        const int land = sample::addAccount(*f.db, sample::addCostCentre(*f.db, f.alpha, 100, "Head Office"), 11111,
                                            "Land");
        sample::addEntry(*f.db, f.alpha, 1, QDate(9998, 6, 30), {{land, "100"}});
        sample::addEntry(*f.db, f.alpha, 2, QDate(9999, 12, 10), {{land, "2"}});
        sample::addEntry(*f.db, f.alpha, 3, QDate(9999, 12, 31), {{land, "7"}});
        TfrmMain& w = f.start(f.alpha);
        QCOMPARE(w.sgTB->colCount(), 23);
        for (const QString& e : expected) {
            const QStringList p = e.split('|');
            const int r = trialBalanceRow(w.sgTB, p[0].toInt(), p[1].toInt());
            // trialBalanceRow gives -1 for a row that is not in the grid, so this stops the test
            // before a cell is read from a row that does not exist.
            QVERIFY2(r > 0, qPrintable(e));
            QCOMPARE(w.sgTB->cell(p[2].toInt(), r), p[3]);
        }
        checkTotals(w.sgTB);
    }

    // Many of the largest lines on one account, or on two accounts of one object: a sum beyond
    // what an amount holds is reported in the error box, never shown as some other number.
    void amountsBeyondTheRangeAreReported_data()
    {
        QTest::addColumn<QList<int>>("debitObjects");   // each entry's debit line, in turn
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("message");
        // 93 times 9999999999999.99 is 929999999999999.07, beyond the highest amount; 92 times
        // would still fit. The account's sum itself is refused here, before any roll-up.
        QTest::newRow("one account's sum") << QList<int>{11111} << 93
                                           << "'929999999999999.07' is not a valid amount for field 'amount': amounts "
                                              "run from -922337203685477.5808 to 922337203685477.5807.";
        // Each account gets 47 entries, 469999999999999.53, which fits. Their object would hold
        // 939999999999999.06, so it is the roll-up that refuses, with a different message.
        QTest::newRow("the total of two accounts on one object")
            << QList<int>{11111, 11112} << 94
            << "The amount is outside the range of amounts the program can hold, -922337203685477.5808 to "
               "922337203685477.5807.";
    }

    void amountsBeyondTheRangeAreReported()
    {
        QFETCH(QList<int>, debitObjects);
        QFETCH(int, entries);
        QFETCH(QString, message);
        Ledger f;
        sample::addYear(*f.db, f.alpha, "FY 2025", QDate(2025, 1, 1));
        const int head = sample::addCostCentre(*f.db, f.alpha, 100, "Head Office");
        QList<int> debits;
        for (int object : debitObjects)
            debits << sample::addAccount(*f.db, head, object, "Debit");
        // The credits spread over three parts of the chart, so that none of them overflows.
        QList<int> credits;
        for (int object : {21110, 31100, 41110})
            credits << sample::addAccount(*f.db, head, object, "Credit");
        const QString largest = QStringLiteral("9999999999999.99");   // the most a line holds
        // The remainders hand the entries to the accounts in turn. Each entry is a debit and an
        // equal credit, and the credits reach about a third of the total on each of their
        // accounts, well within the range.
        for (int e = 0; e < entries; ++e)
            sample::addEntry(*f.db, f.alpha, e + 1, QDate(2025, 1, 10),
                             {{debits[e % debits.size()], largest}, {credits[e % credits.size()], "-" + largest}});

        // These are the steps of start(), taken one by one so that the expected message can be
        // registered before the page is shown.
        TfrmMain& w = f.openWindow();
        f.loginAs(f.user);
        f.choose(f.alpha);
        f.messages.expect(message);
        w.pcMain->setCurrentWidget(w.tsTrialBalance);   // as the user's click on the page does
        QVERIFY(f.messages.allConsumed());
        // The run stopped before filling the grid, which shows no sum at all.
        for (int object : debitObjects)
            QCOMPARE(trialBalanceRow(w.sgTB, object, 100), -1);
    }

private:
    // This stands in a plain private section, outside the slots, so that Qt Test does not run it
    // as a test. `earlier` is the amount expected on object 38000 itself, which no account row
    // below it explains.
    void checkAmounts(const QString& company, const QDate& yearStart, int deletedPeriod, const QStringList& lines,
                      const QString& earlier, const QStringList& expected)
    {
        Ledger f;
        const int year = sample::addYear(*f.db, f.alpha, "FY", yearStart);
        if (deletedPeriod > 0)
            sample::setValue(*f.db, "financial periods", periodId(*f.db, year, deletedPeriod), "period deleted", "Yes");
        // Beta's accounts first, so they hold the lower ids.
        QHash<QString, int> costCentres{{"B:100", sample::addCostCentre(*f.db, f.beta, 100, "Main")},
                                        {"B:200", sample::addCostCentre(*f.db, f.beta, 200, "Branch")},
                                        {"A:100", sample::addCostCentre(*f.db, f.alpha, 100, "Head Office")}};
        QHash<QString, int> accounts;
        int entry = 0;
        for (const QString& line : lines) {
            const QStringList parts = line.split('|');
            const QString key = parts[0];
            // An account is made when a line first names it. "A:100:11111" gives company A, cost
            // centre 100 and object 11111, and the account is described as "Land A:100", the text
            // that the "All" case looks for.
            if (!accounts.contains(key)) {
                const QStringList k = key.split(':');
                accounts[key] = sample::addAccount(*f.db, costCentres[k[0] + ":" + k[1]], k[2].toInt(),
                                                   "Land " + k[0] + ":" + k[1]);
            }
            const int companyId = key.startsWith("A") ? f.alpha : f.beta;
            sample::addEntry(*f.db, companyId, ++entry, QDate::fromString(parts[1], Qt::ISODate),
                             {{accounts[key], parts[2]}});
        }
        TfrmMain& w = f.start(company == "All" ? 0 : f.alpha);
        StringGrid* sg = w.sgTB;
        QCOMPARE(w.cbCompany->currentText(), company == "All" ? QStringLiteral("All") : QStringLiteral("Alpha Ltd"));
        // A full year makes 23 columns, and a deleted period takes one away.
        QCOMPARE(sg->colCount(), deletedPeriod > 0 ? 22 : 23);
        for (const QString& e : expected) {
            const QStringList p = e.split('|');
            const int r = trialBalanceRow(sg, p[0].toInt(), p[1].toInt());
            QVERIFY2(r > 0, qPrintable(e));
            QCOMPARE(sg->cell(p[2].toInt(), r), p[3]);
        }
        if (company == "All") {
            // One row per cost centre number under 11111, however many companies share it.
            QStringList under;
            // The accounts of an object follow it directly, so the loop runs from the row below
            // 11111 to the next object row, the first with a level.
            for (int r = trialBalanceRow(sg, 11111) + 1; sg->cell(TB.Level, r).isEmpty(); ++r)
                under << sg->cell(TB.CostCentreNumber, r);
            QCOMPARE(under, (QStringList{"100", "200"}));
        }
        // The earlier result is passed as an amount on 38000 itself, since it has no account rows
        // to add up. The objects above it then expect it through 38000's own cell.
        checkTotals(sg, {{38000, *Money::fromDecimalText(earlier)}});
    }

private slots:
    // ---- access and selection ----------------------------------------------------------------

    void refusedViewUnderAllKeepsTheGrid()
    {
        // Annie may view Alpha but not Beta, so the choice of "All" has to be refused as a whole.
        Ledger f("View", "No access");
        sample::addYear(*f.db, f.alpha, "FY 2025", QDate(2025, 1, 1));
        const int head = sample::addCostCentre(*f.db, f.alpha, 100, "Head Office");
        const int land = sample::addAccount(*f.db, head, 11111, "Land");
        sample::addEntry(*f.db, f.alpha, 1, QDate(2025, 1, 5), {{land, "12.5"}});
        TfrmMain& w = f.start(f.alpha);
        const QStringList before = gridTexts(w.sgTB);
        // This makes sure that the grid really held amounts before the refusal. Otherwise the
        // comparison at the end could pass on an empty grid.
        QCOMPARE(w.sgTB->cell(TB.OpeningBalance + 1, trialBalanceRow(w.sgTB, 11111, 100)), QStringLiteral("12.5"));

        // The message box opens during choose(), so the answer to it has to be registered first.
        f.messages.expect("The selected company/companies does not all have view access to the trial balance.");
        f.choose(0);
        QVERIFY(f.messages.allConsumed());
        // The refusal leaves the choice of company as it is and moves to the welcome page instead.
        QCOMPARE(w.cbCompany->currentText(), QStringLiteral("All"));
        QCOMPARE(w.pcMain->currentWidget(), w.tsWelcome);
        QCOMPARE(gridTexts(w.sgTB), before);
    }

    void selectionKeptOverTheAccountsWindow_data()
    {
        // A cost centre of 0 means the object's own row, both here and in trialBalanceRow.
        QTest::addColumn<int>("object");
        QTest::addColumn<int>("costCentre");
        QTest::newRow("object row") << 11112 << 0;
        QTest::newRow("account row by cost centre number") << 11111 << 200;
    }

    void selectionKeptOverTheAccountsWindow()
    {
        QFETCH(int, object);
        QFETCH(int, costCentre);
        Ledger f("Create", "Create");
        sample::addYear(*f.db, f.alpha, "FY 2025", QDate(2025, 1, 1));
        const int head = sample::addCostCentre(*f.db, f.alpha, 100, "Head Office");
        const int branch = sample::addCostCentre(*f.db, f.alpha, 200, "Branch");
        sample::addAccount(*f.db, head, 11111, "Land");
        sample::addAccount(*f.db, branch, 11111, "Land at the branch");
        sample::addAccount(*f.db, branch, 11112, "Buildings");
        TfrmMain& w = f.start(f.alpha);
        const int row = trialBalanceRow(w.sgTB, object, costCentre);
        QVERIFY(row > 0);
        w.sgTB->moveToCell(3, row);
        // The handler is registered before the click because it runs while the accounts window is
        // open, within mouseClick. The local variables it captures by reference are therefore
        // still alive.
        f.dialogs.expect([&](QDialog& dialog) {
            // For any other window the cast gives null and the handler only rejects it. The extra
            // account is then never added, and the check for its row below fails.
            auto* list = dynamic_cast<TfrmAccounts*>(&dialog);
            if (!list)
                return int(QDialog::Rejected);
            // Another account opened meanwhile moves the rows below it.
            sample::addAccount(*f.db, head, 11112, "Buildings at head office");
            list->close();
            return list->result();
        });
        QTest::mouseClick(w.btnAccounts, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(trialBalanceRow(w.sgTB, 11112, 100), trialBalanceRow(w.sgTB, 11112) + 1);   // the new row is shown
        // The row is looked up again after the refresh, because the selection has to follow the
        // object and cost centre, not the old row number.
        QCOMPARE(w.sgTB->currentCellRow(), trialBalanceRow(w.sgTB, object, costCentre));
        // The selected row must also be the first one in view, so it stays visible after the
        // refresh.
        QCOMPARE(w.sgTBTopRow(), trialBalanceRow(w.sgTB, object, costCentre));
    }

    // ---- shading -----------------------------------------------------------------------------

    void levelShades()
    {
        // Levels 1 to 5 have a shade, darkest at the top of the chart. Levels outside that range
        // give no value, and such rows keep the normal background.
        QCOMPARE(LevelShade(1), std::optional<QColor>(QColor(155, 155, 155)));
        QCOMPARE(LevelShade(5), std::optional<QColor>(QColor(230, 230, 230)));
        QVERIFY(!LevelShade(6));
        QVERIFY(!LevelShade(0));
    }

    void shading()
    {
        Ledger f;
        sample::addYear(*f.db, f.alpha, "FY 2025", QDate(2025, 1, 1));
        // A level-6 object right under the first level-5 one.
        sample::setValue(*f.db, "objects", objectId(*f.db, 11112), "level", 6);
        // The changed level and the account are both in the database before start() fills the
        // grid, so the first display already shows them.
        const int head = sample::addCostCentre(*f.db, f.alpha, 100, "Head Office");
        sample::addAccount(*f.db, head, 11111, "Land");
        TfrmMain& w = f.start(f.alpha);
        // Wide enough to show the level column beside the others at their titles' widths.
        w.resize(1590, w.height());
        StringGrid* sg = w.sgTB;
        // Rows 1 to 5 are objects of levels 1 to 5, row 6 the account on 11111, row 7 level 6.
        QCOMPARE(sg->cell(TB.Level, 5), QStringLiteral("5"));
        QCOMPARE(sg->cell(TB.CostCentreNumber, 6), QStringLiteral("100"));
        QCOMPARE(sg->cell(TB.Level, 7), QStringLiteral("6"));
        // Row 3 is an object row and would be shaded. Selecting it shows that the highlight wins
        // over the shade.
        sg->moveToCell(0, 3);
        // This lets the event loop run, so that the resize and the new selection are dealt with
        // before the picture is taken.
        QTest::qWait(20);

        // The viewport is grabbed and not the whole grid, because visualRect gives its positions
        // within the viewport.
        const QImage image = sg->viewport()->grab().toImage();
        // A pixel in the middle of a row's level cell, clear of grid lines and of its one digit.
        const auto pixel = [&](int row) {
            // The model does not count the title row, so grid row 1 is model row 0.
            const QRect cell = sg->visualRect(sg->model()->index(row - 1, TB.Level));
            return QColor(image.pixel(cell.center()));
        };
        const QColor base = sg->palette().color(QPalette::Base);
        QCOMPARE(pixel(1), QColor(155, 155, 155));
        QCOMPARE(pixel(2), QColor(173, 173, 173));
        QCOMPARE(pixel(4), QColor(214, 214, 214));
        QCOMPARE(pixel(5), QColor(230, 230, 230));
        // The account row and the level 6 object both keep the plain background, since neither has
        // a shade.
        QCOMPARE(pixel(6), base);
        QCOMPARE(pixel(7), base);
        const QColor selected = pixel(3);
        // Which of the two highlight colours is used depends on whether the window is active, and
        // that varies with the platform the test runs on.
        QVERIFY2(selected == sg->palette().color(QPalette::Active, QPalette::Highlight)
                     || selected == sg->palette().color(QPalette::Inactive, QPalette::Highlight),
                 qPrintable(selected.name()));
        QVERIFY(selected != QColor(195, 195, 195));

        // The text starts 2 pixels in from the cell's left edge.
        const QRect number = sg->visualRect(sg->model()->index(0, TB.ObjectNumber));
        // The scan goes column by column from the left and stops at the first pixel that differs
        // from the background. The top and bottom edges are left out so that a grid line is not
        // taken for text.
        int firstInk = -1;
        for (int x = number.left(); x < number.right() && firstInk < 0; ++x)
            for (int y = number.top() + 1; y < number.bottom() - 1 && firstInk < 0; ++y)
                if (QColor(image.pixel(x, y)) != QColor(155, 155, 155))
                    firstInk = x - number.left();
        // A digit's ink may begin a little to the right of where its text starts, hence the range
        // of 2 to 4. If no ink is found, the value stays -1 and the check fails.
        QVERIFY2(firstInk >= 2 && firstInk <= 4, qPrintable(QString::number(firstInk)));
    }
};

// QTEST_MAIN supplies main() with the application object that the widgets need. The moc file is
// included after it because a Q_OBJECT class declared in a .cpp file needs its generated code in
// the same file.
QTEST_MAIN(TestTrialBalance)
#include "tst_trialbalance.moc"
