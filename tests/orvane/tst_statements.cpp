// The balance sheet and the income statement against the real server: tied to the trial balance
// to the cent on odd books, compared with the previous year's own statement, the journal lines
// behind their amounts, their export; the print-outs of every report read back from the PDF;
// and the pure pieces: the statements' lines and the page layout.

#include "MainWindowFixture.h"

#include "orvane/trialbalance/FinancialStatements.h"
#include "orvane/trialbalance/JournalLines.h"
#include "orvane/trialbalance/ReportLayout.h"
#include "orvane/trialbalance/ReportPrintCommands.h"
#include "orvane/trialbalance/ReportPrinting.h"
#include "orvane/trialbalance/StatementsPage.h"
#include "platform/data/Query.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/OpenDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Parses with the C locale, the one the tests set as default, and throws when the text is no
// amount. It returns a value, so a QtTest check, which leaves by a plain return, cannot stand
// here.
Money money(const QString& text)
{
    const std::optional<Money> m = Money::parse(text, QLocale::c());
    if (!m)
        throw std::runtime_error("not an amount: " + text.toStdString());
    return *m;
}

// The counterpart of money(): amounts are compared as C locale text, so a failed comparison prints
// both figures readably and a difference of one cent shows.
QString text(const Money& m)
{
    return m.toText(QLocale::c());
}

// The shipped chart's credit-natured sections, by number: liabilities and equity (20000 to
// 39999) and income (40000 to 49999).
int chartSign(int object)
{
    // The trial balance keeps debits positive and credits negative, so sales booked as -50 must
    // read 50 on a statement. The factor is -1 for 20000 to 49999 and 1 for assets and for costs
    // from 50000 up.
    return object >= 20000 && object < 50000 ? -1 : 1;
}

// The text of a PDF file as poppler reads it, page by page (pages end in a form feed).
QStringList pdfPages(const QString& path)
{
    QProcess reader;
    // -layout keeps the columns side by side as they are printed, and the final "-" sends the text
    // to standard output instead of a file.
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A reader that does not start, runs past a minute or fails gives an empty list. The callers
    // compare or check the number of pages, so this shows up there as a failed test.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The form feed also follows the last page, so the split leaves an empty piece at the end: a
    // one-page report gives two pieces. Without this step each page count would be one too high.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Every word of a text, split at white space.
QStringList words(const QString& text)
{
    // Skipping empty parts matters because the layout output pads its columns with runs of spaces.
    // Comparing whole words also keeps "345.67" apart from "-345.67", which a search for a
    // substring would not.
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Alpha Ltd and Beta Ltd, both seen by "annie" with view access to the trial balance and the
// journal entries, each with one cost centre and accounts made as entries need them.
class Books : public MainWindowFixture {
public:
    // The database comes from the base class, so it is ready before the members are initialised.
    // The user and both companies must exist before access can be granted, hence the grants in the
    // body.
    Books()
        : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1"))
        , alpha(sample::addCompany(*db, "Alpha Ltd"))
        , beta(sample::addCompany(*db, "Beta Ltd"))
    {
        sample::Rights r;
        r.trialBalance = QStringLiteral("View");
        r.journalEntries = QStringLiteral("View");
        sample::grantAccess(*db, alpha, user, r);
        sample::grantAccess(*db, beta, user, r);
    }

    // Makes the company's cost centre and the account on first use and returns the remembered id
    // afterwards, so a test can book to the same object many times without adding a second account
    // for it.
    int account(int company, int object)
    {
        if (!m_costCentre.contains(company))
            m_costCentre[company] = sample::addCostCentre(*db, company, 10, QStringLiteral("Head office"));
        // The key holds the company too, because both companies use the same object numbers and an
        // account belongs to one company's cost centre.
        const QPair<int, int> key{company, object};
        if (!m_accounts.contains(key))
            m_accounts[key] = sample::addAccount(*db, m_costCentre[company], object,
                                                 QStringLiteral("Account ") + QString::number(object));
        return m_accounts[key];
    }

    // A balanced entry: `amount` debited to `debit` and credited to `credit`.
    int entry(int company, const QDate& date, int debit, int credit, const QString& amount)
    {
        // The sign is turned in the text itself, so no digit can change on the way: "250.25" gives
        // "-250.25" and "-75" gives "75". The two lines therefore sum to zero for negative amounts
        // as well.
        const QString minus = amount.startsWith(QLatin1Char('-')) ? amount.mid(1) : QLatin1Char('-') + amount;
        // Entry numbers count up per company from 1, since a missing hash value starts at 0. The
        // first entry booked for Alpha is thus number 1, which the voucher test expects to see as
        // "JE 1".
        return sample::addEntry(*db, company, ++m_numbers[company], date,
                                {{account(company, debit), amount}, {account(company, credit), minus}});
    }

    // Looks the period up by its number within the year, as the tests speak of periods by number
    // while the filter list works with ids. The result is 0 if the year has no period of that
    // number.
    int periodId(int year, int number)
    {
        return rowsOf(*db, QStringLiteral("SELECT id FROM `financial periods` WHERE `financial year id` = %1 "
                                          "AND `period number` = %2").arg(year).arg(number)).value(0).toInt();
    }

    // Opens the window and logs in as the user who has view access to both companies. The tests
    // call it after booking their entries, and choose() and show() then work on this same window.
    TfrmMain& start()
    {
        TfrmMain& w = openWindow();
        loginAs(user);
        return w;
    }

    // The filter bar set as a user sets it, one list after the other.
    void choose(int company, int year, int period)
    {
        // The filters are refreshed after each choice, so that the next id is looked for in a list
        // already brought up to date with the choice before it. The order is company, year,
        // period; company 0 stands for "All".
        TfrmMain& w = window();
        selectComboId(w.cbCompany, company);
        w.RefreshFilters();
        selectComboId(w.cbFinancialYear, year);
        w.RefreshFilters();
        selectComboId(w.cbFinancialPeriod, periodId(year, period));
        w.RefreshFilters();
    }

    // Brings a page up with current figures. The statement is 0 for the balance sheet and 1 for
    // the income statement; the default of -1 leaves the choice as it is, for pages that have
    // none.
    void show(QWidget* page, int statement = -1)
    {
        TfrmMain& w = window();
        if (statement >= 0)
            w.cbStatement->setCurrentIndex(statement);
        // Setting the page that is already current changes nothing in a QTabWidget and sends no
        // signal, so in that case the refresh has to be called directly. This happens when a test
        // goes from one statement to the other.
        if (w.pcMain->currentWidget() != page)
            w.pcMain->setCurrentWidget(page);
        else
            w.RefreshFilters();
    }

    // The ids are constant and public: tests pass them to entry() and choose(), and write them
    // straight into database fields.
    const int user;
    const int alpha;
    const int beta;

private:
    QHash<int, int> m_costCentre;
    QHash<QPair<int, int>, int> m_accounts;
    QHash<int, int> m_numbers;
};

// The statement grid's row of an object, or of the line with this description (object 0).
int statementRow(const StringGrid* sg, int object, const QString& description = {})
{
    // Row 0 holds the headings, so the search starts at 1, and a result above 0 means a line was
    // found.
    for (int r = 1; r < sg->rowCount(); ++r) {
        if (object != 0 && sg->cell(0, r) == QString::number(object))
            return r;
        // A result or check line has no object number, so it is known by its description alone.
        // Trimming the cell makes an indented description match as well; the empty first cell
        // keeps objects of the same name out.
        if (object == 0 && sg->cell(0, r).isEmpty() && sg->cell(1, r).trimmed() == description)
            return r;
    }
    // No such line. The row goes straight into cell reads in several tests, so a test that cannot
    // be sure of the line checks the row first.
    return -1;
}

// Ctrl+L on the statement grid, as the user presses it in the shown window.
void pressCtrlL(TfrmMain& w)
{
    // Key presses need an active window and a focused grid to reach the shortcut as they do for a
    // user, so the window is shown and waited for first. A failed wait leaves this helper only;
    // the callers notice it because the dialog or message they expect was not consumed.
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.sgStatement->setFocus();
    QTest::keyClick(w.sgStatement, Qt::Key_L, Qt::ControlModifier);
}

} // namespace

// The first tests call the layout and statement functions directly with small values worked out by
// hand. The others each build their own Books, book entries, drive the main window through
// start(), choose() and show(), and compare what the grid, the workbook or the PDF holds. A slot
// ending in _data supplies the rows for the slot of the same name.
class TestStatements : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. Cell texts are compared with text() and read back with money(),
    // both in the C locale, so the window has to write its numbers the same way whatever the
    // machine's own settings are.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // ---- the pure pieces ---------------------------------------------------------------------

    void planColumns_data()
    {
        // The natural widths go in with a flag for each column that may be narrowed. The leading
        // title columns are repeated on each page across, so they stand in front of every group
        // expected below.
        QTest::addColumn<QList<int>>("natural");
        QTest::addColumn<QList<bool>>("narrowable");
        QTest::addColumn<int>("titleColumns");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QString>("groups");   // each page across: its columns, joined by ','
        QTest::newRow("fits: as it is") << QList<int>{50, 200, 80, 80} << QList<bool>{true, true, false, false} << 2
                                        << 500 << QList<int>{50, 200, 80, 80} << "0,1,2,3";
        // The widths add up to 510 where 400 are available. The three columns that may not shrink
        // take 50 + 80 + 80 = 210, which leaves 190 for the description.
        QTest::newRow("the description gives way, the amounts never")
            << QList<int>{50, 300, 80, 80} << QList<bool>{false, true, false, false} << 2 << 400
            << QList<int>{50, 190, 80, 80} << "0,1,2,3";
        // 500 must become 300. Above the narrowest width of 40 the two columns have 110 and 210,
        // together 320, so they give up 68.75 and 131.25 of the 200. That leaves 81.25 and 118.75,
        // in whole numbers 81 and 119, and with the fixed 100 the page is filled exactly.
        QTest::newRow("narrowed in proportion to what each has above the narrowest")
            << QList<int>{150, 250, 100} << QList<bool>{true, true, false} << 2 << 300
            << QList<int>{81, 119, 100} << "0,1,2";
        // Even at their narrowest the titles take 40 + 40 = 80, which leaves 260 of 340. Two
        // amounts of 90 fit and a third would need 270, so the five amounts go two, two and one to
        // a page.
        QTest::newRow("too wide: the amounts go across, row titles on every page")
            << QList<int>{40, 100, 90, 90, 90, 90, 90} << QList<bool>{true, true, false, false, false, false, false}
            << 2 << 340 << QList<int>{40, 40, 90, 90, 90, 90, 90} << "0,1,2,3|0,1,4,5|0,1,6";
        // Beside the titles 220 are left, less than the 500 the first amount needs. It still gets
        // a group, and the 30 that follows starts a new one instead of joining a page that is
        // already too full.
        QTest::newRow("an amount wider than the room left still stands whole on a page of its own")
            << QList<int>{40, 40, 500, 30} << QList<bool>{true, true, false, false} << 2 << 300
            << QList<int>{40, 40, 500, 30} << "0,1,2|0,1,3";
    }

    void planColumns()
    {
        QFETCH(QList<int>, natural);
        QFETCH(QList<bool>, narrowable);
        QFETCH(int, titleColumns);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        QFETCH(QString, groups);
        // The last argument, 40, is the narrowest width a column may be reduced to; the widths
        // expected in the rows rest on it.
        const ColumnPlan plan = PlanColumns(QVector<int>(natural.begin(), natural.end()),
                                            QVector<bool>(narrowable.begin(), narrowable.end()), titleColumns,
                                            available, 40);
        QCOMPARE(QList<int>(plan.widths.begin(), plan.widths.end()), widths);
        // The groups are flattened to text such as "0,1,2|0,1,3", so one comparison covers the
        // number of pages, their columns and the order of both.
        QStringList shown;
        for (const QList<int>& group : plan.groups) {
            QStringList columns;
            for (int c : group)
                columns << QString::number(c);
            shown << columns.join(QLatin1Char(','));
        }
        QCOMPARE(shown.join(QLatin1Char('|')), groups);
    }

    void planRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<int>("otherPages");
        QTest::addColumn<QString>("slices");   // first+count of each page down
        // An empty report still gets one slice, so that its heading is printed on a page.
        QTest::newRow("none: one empty page") << 0 << 40 << 50 << "0+0";
        QTest::newRow("exactly one page") << 40 << 40 << 50 << "0+40";
        // The first page takes 40 rows and four pages of 50 bring it to 240, which leaves 10 for
        // the sixth.
        QTest::newRow("a first page shorter than the others") << 250 << 40 << 50 << "0+40 40+50 90+50 140+50 190+50 240+10";
        // With a height of zero or less each page still takes one row. A slice of no rows would
        // never reach the end of the report.
        QTest::newRow("no room at all still makes progress") << 3 << 0 << -2 << "0+1 1+1 2+1";
    }

    void planRows()
    {
        QFETCH(int, rows);
        QFETCH(int, firstPage);
        QFETCH(int, otherPages);
        QFETCH(QString, slices);
        QStringList shown;
        for (const RowSlice& s : PlanRows(rows, firstPage, otherPages))
            shown << QStringLiteral("%1+%2").arg(s.first).arg(s.count);
        QCOMPARE(shown.join(QLatin1Char(' ')), slices);
        // With three column groups across, each slice of rows is printed three times, once for
        // each group, so the number of pages is the product of the two.
        QCOMPARE(PlanPages(PlanRows(rows, firstPage, otherPages), 3).size(), 3 * shown.size());
    }

    // A small chart by hand: the signs, the result under equity and the check, and a comparison
    // with a year that has no such period.
    void statementLines()
    {
        // Builds one object from its cells: the opening balance, then one amount per period,
        // signed as in the trial balance with credits negative. The number also serves as
        // description, so the expected lines below can be read by object.
        auto object = [](int number, const QString& type, const QString& classification, int level,
                         QStringList cells) {
            QVector<Money> m;
            for (const QString& c : cells)
                m << money(c);
            return StatementObject{number, QString::number(number), type, classification, level, m};
        };
        const QString bs = QStringLiteral("Balance Sheet");
        const QString is = QStringLiteral("Income Statement");
        StatementYear year;
        // Opening: capital 100 (cash 100); earlier profit 30 (cash 30). Period 1: sales 50, wages 20.
        year.objects = {object(10000, bs, "Assets", 1, {"130", "30", "7"}),
                        object(20000, bs, "Liabilities", 1, {"0", "0", "0"}),
                        object(30000, bs, "Equity", 1, {"-130", "0", "0"}),
                        object(31100, bs, "Equity", 2, {"-100", "0", "0"}),
                        object(38000, bs, "Equity", 2, {"-30", "0", "0"}),
                        object(40000, is, "Income", 1, {"0", "-50", "-10"}),
                        object(60000, is, "Operating expenses", 1, {"0", "20", "3"})};
        // The period is an index from 0 here, not a period number: 0 is the first period, whose
        // amounts stand in the second cell of each object.
        year.period = 0;
        const Statement sheet = MakeStatement(StatementKind::BalanceSheet, year);
        QStringList lines;
        // For the balance sheet the second amount is the previous year's, and no such year was
        // passed. A line that had one would gain a "?" and fail the comparison.
        for (const StatementLine& l : sheet.lines)
            lines << l.description + QLatin1Char('=') + text(*l.amounts[0]) + (l.amounts[1] ? "?" : "");
        // Assets are 130 + 30 = 160. Equity is the 130 of its own opening plus the current result
        // of 50 - 20 = 30, again 160; without that result the check line would read 30 instead of
        // 0. The result is added to 30000 and also stands as a line of its own.
        QCOMPARE(lines, (QStringList{"10000=160", "20000=0", "30000=160", "31100=100", "38000=30",
                                     "Result of the current year=30", "Liabilities + Equity=160",
                                     "Assets = Liabilities + Equity=0"}));
        const Statement income = MakeStatement(StatementKind::IncomeStatement, year);
        lines.clear();
        // The income statement has two current amounts on each line, the period and the year to
        // date. In the first period they are the same, hence the equal pairs expected below.
        for (const StatementLine& l : income.lines)
            lines << l.description + QLatin1Char('=') + text(*l.amounts[0]) + QLatin1Char('/') + text(*l.amounts[1]);
        QCOMPARE(lines, (QStringList{"40000=50/50", "60000=20/20", "Result=30/30"}));

        // At period 2 beside a previous year at none of its periods: nothing to compare with.
        year.period = 1;
        // The copy has the same objects, so there would be figures to compare with. The index -1
        // alone says that the earlier year has no matching period.
        StatementYear before = year;
        before.period = -1;
        const Statement later = MakeStatement(StatementKind::IncomeStatement, year, before);
        // The second period alone gives 10 - 3 = 7, and the year so far (50 + 10) - (20 + 3) = 37.
        // Telling the two apart needs a period after the first.
        QCOMPARE(text(*later.lines.last().amounts[0]), QStringLiteral("7"));
        QCOMPARE(text(*later.lines.last().amounts[1]), QStringLiteral("37"));
        // Amounts 2 and 3 are the previous year's, 4 and 5 the differences. Both pairs must stay
        // empty rather than zero, since a zero would claim that there was an earlier figure.
        for (int c = 2; c < 6; ++c)
            QVERIFY(!later.lines.last().amounts[c]);
    }

    // ---- on the server -------------------------------------------------------------------------

    void tiesToTheCent_data()
    {
        QTest::addColumn<int>("months");          // periods of the year, one a month
        QTest::addColumn<int>("deletedPeriod");   // 0 for none: a gap in the year
        QTest::addColumn<bool>("all");            // both companies under "All"
        QTest::addColumn<QString>("unit");        // the amounts are multiples of it
        QTest::addColumn<int>("period");          // the period chosen
        // The result through the period is 5 sold less 6 returned less 1 in wages, so -2 times the
        // unit: here -2500.50, a loss. The period alone holds just the return, -6 times the unit
        // or -7501.50.
        QTest::newRow("twelve periods, one company") << 12 << 0 << false << "1250.25" << 3;
        QTest::newRow("an 18-period year, at its last period") << 18 << 0 << false << "310.1" << 18;
        // Period 8 is the seventh live one once period 5 is deleted, so its column is one further
        // left than its number suggests.
        QTest::newRow("a deleted period: lines in the gap count nowhere") << 12 << 5 << false << "99.99" << 8;
        // With a unit of one cent and both companies the result is -2 * (1 + 3) cents, or -0.08,
        // so a single cent lost anywhere shows.
        QTest::newRow("All: two companies") << 12 << 0 << true << "0.01" << 4;
        // The largest entry is 33 times the unit, 29699999999.67, well beyond what a 32-bit
        // integer can hold.
        QTest::newRow("huge amounts, All") << 18 << 0 << true << "899999999.99" << 12;
        QTest::newRow("negative amounts: returns larger than sales") << 12 << 0 << false << "-4321.09" << 2;
    }

    void tiesToTheCent()
    {
        QFETCH(int, months);
        QFETCH(int, deletedPeriod);
        QFETCH(bool, all);
        QFETCH(QString, unit);
        QFETCH(int, period);
        Books books;
        const QDate start(2026, 1, 1);
        const int year = sample::addYear(*books.db, books.alpha, "2026", start, months);
        // Beta gets a year of the same name and dates, so under "All" the periods of both
        // companies match.
        sample::addYear(*books.db, books.beta, "2026", start, months);
        if (deletedPeriod > 0)
            sample::setValue(*books.db, QStringLiteral("financial periods"), books.periodId(year, deletedPeriod),
                             QStringLiteral("period deleted"), QStringLiteral("Yes"));
        const Money u = money(unit);
        // Multiplies in whole units of Money rather than in floating point, so the amounts booked
        // are exact multiples whatever the unit is.
        auto times = [&](int k) { return text(Money::fromUnits(u.units() * k)); };
        for (int company : {books.alpha, books.beta}) {
            // Beta books three times Alpha's amounts. Under "All" the totals are then four times
            // Alpha's, which neither company alone could give; with Alpha chosen, any of Beta's
            // lines would be noticed.
            const int k = company == books.alpha ? 1 : 3;
            books.entry(company, start.addDays(-400), 12210, 31100, times(7 * k));   // capital, two years back
            books.entry(company, start.addDays(-40), 12210, 41110, times(3 * k));    // an earlier year's sale
            // The sale and these wages fall before the year, so they belong to the opening balance
            // and may not enter the current result.
            books.entry(company, start.addDays(-20), 61110, 22110, times(2 * k));    // an earlier year's wages
            books.entry(company, start.addDays(3), 12210, 41110, times(5 * k));      // period 1
            books.entry(company, start.addDays(10), 61110, 22110, times(1 * k));
            books.entry(company, start.addMonths(period - 1).addDays(2), 41110, 12210, times(6 * k));   // a return
            // Wages owed are paid: both sides are balance sheet accounts, so the balances move
            // while the result stays as it was.
            books.entry(company, start.addMonths(period - 1).addDays(5), 22110, 12210, times(k));
            // Falls on the second day of the month after the chosen period, and so must be missing
            // from every figure below. For the last period of a year it lies after the year's end.
            books.entry(company, start.addMonths(period).addDays(1), 12210, 41110, times(11 * k));   // after it
            if (deletedPeriod > 0)
                books.entry(company, start.addMonths(deletedPeriod - 1).addDays(4), 12210, 41110, times(13 * k));
        }

        TfrmMain& w = books.start();
        books.choose(all ? 0 : books.alpha, year, period);
        // The index of the period's column, from 0. For period 8 with period 5 deleted it is 8 - 1
        // - 1 = 6, as the columns run over periods 1 to 4 and then 6 to 8.
        const int p = period - 1 - (deletedPeriod > 0 && deletedPeriod < period ? 1 : 0);   // among live periods

        // The trial balance as the screen shows it.
        books.show(w.tsTrialBalance);
        const StringGrid* tb = w.sgTB;
        auto cell = [&](int object, int column) { return money(tb->cell(column, trialBalanceRow(tb, object))); };
        // Adds the opening balance and the periods up to the chosen one. With index 6 that is the
        // opening column and the seven after it, the last of them included.
        auto through = [&](int object) {
            Money sum;
            for (int c = TB.OpeningBalance; c <= TB.OpeningBalance + 1 + p; ++c)
                sum += cell(object, c);
            return sum;
        };
        // Taking the opening balance off again leaves the movements of this year, which is what
        // the income statement shows; earlier years' results do not belong in it.
        auto yearToDate = [&](int object) { return through(object) - cell(object, TB.OpeningBalance); };
        auto within = [&](int object) { return cell(object, TB.OpeningBalance + 1 + p); };
        // The books balance: every level-1 total up to the period's end makes 0.
        Money ledger;
        for (int top : {10000, 20000, 30000, 40000, 50000, 60000})
            ledger += through(top);
        QCOMPARE(text(ledger), QStringLiteral("0"));
        // Makes sure that entries before the year reached the opening column, as the comparisons
        // below would also hold on books without any history.
        QVERIFY(!cell(10000, TB.OpeningBalance).isZero());
        Money result;   // profit positive
        // Income is credit and so negative in the trial balance, while costs are positive.
        // Subtracting all three sections gives a profit as a positive number.
        for (int top : {40000, 50000, 60000})
            result -= yearToDate(top);
        QVERIFY(!result.isZero());

        // The balance sheet: every object at the period's end, the current result under equity.
        books.show(w.tsStatements, 0);
        const StringGrid* sg = w.sgStatement;
        // Object, description, then current amount, previous year and difference.
        QCOMPARE(sg->colCount(), 5);
        int objects = 0;
        for (int r = 1; r < sg->rowCount(); ++r) {
            if (sg->cell(0, r).isEmpty())
                continue;
            const int object = sg->cell(0, r).toInt();
            QVERIFY2(object < 40000, qPrintable(sg->cell(1, r)));
            Money expected = Money::fromUnits(chartSign(object) * through(object).units());
            // The equity section carries the result of the current year on the statement, though
            // the trial balance still has it in the income and cost accounts. The total must be
            // raised by it before comparing.
            if (object == 30000)
                expected += result;
            QCOMPARE(sg->cell(2, r), text(expected));
            ++objects;
        }
        // A grid that was empty or almost so would pass the loop above without having compared
        // anything.
        QVERIFY(objects > 100);
        QCOMPARE(sg->cell(2, statementRow(sg, 0, "Result of the current year")), text(result));
        QCOMPARE(sg->cell(2, statementRow(sg, 0, "Liabilities + Equity")), sg->cell(2, statementRow(sg, 10000)));
        QCOMPARE(sg->cell(2, statementRow(sg, 0, "Assets = Liabilities + Equity")), QStringLiteral("0"));

        // The income statement: the period and the year to date, its result the balance sheet's.
        books.show(w.tsStatements, 1);
        // Object and description, then three pairs: current, previous year and difference, each
        // for the period and for the year to date.
        QCOMPARE(sg->colCount(), 8);
        for (int r = 1; r < sg->rowCount(); ++r) {
            if (sg->cell(0, r).isEmpty())
                continue;
            const int object = sg->cell(0, r).toInt();
            QVERIFY(object >= 40000);
            QCOMPARE(sg->cell(2, r), text(Money::fromUnits(chartSign(object) * within(object).units())));
            QCOMPARE(sg->cell(3, r), text(Money::fromUnits(chartSign(object) * yearToDate(object).units())));
        }
        Money periodResult;
        for (int top : {40000, 50000, 60000})
            periodResult -= within(top);
        const int resultRow = statementRow(sg, 0, "Result");
        // The return lies in the chosen period and the sale in an earlier one, so the two result
        // columns differ here. Swapped columns would therefore be caught.
        QCOMPARE(sg->cell(2, resultRow), text(periodResult));
        QCOMPARE(sg->cell(3, resultRow), text(result));
        // No previous year: nothing to compare with.
        QCOMPARE(sg->cell(4, resultRow), QString());
    }

    void comparisonIsThePreviousYearsOwnStatement_data()
    {
        QTest::addColumn<int>("firstMonths");
        QTest::addColumn<int>("secondMonths");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("compared");
        QTest::newRow("twelve after twelve") << 12 << 12 << 3 << true;
        QTest::newRow("twelve after eighteen, at the twelfth") << 18 << 12 << 12 << true;
        // The second year is at its period 15 and the first ends at 12, so the comparison columns
        // must be empty instead of falling back to the last period there is.
        QTest::newRow("eighteen after twelve, at a period the first year lacks") << 12 << 18 << 15 << false;
    }

    void comparisonIsThePreviousYearsOwnStatement()
    {
        QFETCH(int, firstMonths);
        QFETCH(int, secondMonths);
        QFETCH(int, period);
        QFETCH(bool, compared);
        Books books;
        const QDate first(2025, 1, 1);
        // The second year starts the day after the first one ends, so every month booked below
        // falls into one of the two.
        const QDate second = first.addMonths(firstMonths);
        const int year1 = sample::addYear(*books.db, books.alpha, "Year one", first, firstMonths);
        const int year2 = sample::addYear(*books.db, books.alpha, "Year two", second, secondMonths);
        // Another company's later year is no previous year of Alpha's.
        sample::addYear(*books.db, books.beta, "Beta's", first.addMonths(1), 12);
        books.entry(books.alpha, first.addDays(-10), 12210, 31100, "1000");
        for (int m = 0; m < firstMonths + secondMonths; ++m) {
            // Each month has its own amount, so a comparison with the wrong period gives a wrong
            // figure. March 2025 is month 2 with 114.5 and March 2026 is month 14 with 198.5; at
            // period 3 the income line must therefore show a difference of 84.
            books.entry(books.alpha, first.addMonths(m).addDays(m % 27), 12210, 41110, QString::number(100 + m * 7) + ".5");
            books.entry(books.alpha, first.addMonths(m).addDays(m % 13), 61110, 22110, QString::number(40 + m) + ".25");
        }
        TfrmMain& w = books.start();
        // The first year can only be shown at a period it has. In the last row 15 becomes 12: the
        // lines are still needed to check that both years have the same ones, while their amounts
        // are not compared.
        const int comparedPeriod = qMin(period, firstMonths);
        QHash<QString, QStringList> own[2];
        // First pass: the first year is opened by itself and the amounts of each line are kept,
        // one for the balance sheet and two for the income statement.
        for (int kind : {0, 1}) {
            books.choose(books.alpha, year1, comparedPeriod);
            books.show(w.tsStatements, kind);
            const int columns = kind == 0 ? 1 : 2;
            for (int r = 1; r < w.sgStatement->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < columns; ++c)
                    cells << w.sgStatement->cell(2 + c, r);
                // Number and description together make the key, so results without a number are
                // found again as well.
                own[kind].insert(w.sgStatement->cell(0, r) + w.sgStatement->cell(1, r), cells);
            }
        }
        // Second pass: the second year is opened, and its comparison columns must equal what the
        // first pass kept.
        for (int kind : {0, 1}) {
            books.choose(books.alpha, year2, period);
            books.show(w.tsStatements, kind);
            const int columns = kind == 0 ? 1 : 2;
            for (int r = 1; r < w.sgStatement->rowCount(); ++r) {
                const QString line = w.sgStatement->cell(0, r) + w.sgStatement->cell(1, r);
                QVERIFY2(own[kind].contains(line), qPrintable(line));
                for (int c = 0; c < columns; ++c) {
                    const QString current = w.sgStatement->cell(2 + c, r);
                    // The amounts come in blocks of equal width: current, previous, difference. On
                    // the income statement with two columns to a block, the year to date is thus
                    // in cells 3, 5 and 7.
                    const QString before = w.sgStatement->cell(2 + columns + c, r);
                    const QString difference = w.sgStatement->cell(2 + 2 * columns + c, r);
                    if (!compared) {
                        QCOMPARE(before, QString());
                        QCOMPARE(difference, QString());
                        continue;
                    }
                    QCOMPARE(before, own[kind].value(line).value(c));
                    QCOMPARE(difference, text(money(current) - money(before)));
                }
            }
        }
    }

    // Ctrl+L on an amount of a statement shows exactly the lines it is made of.
    void journalLinesBehindAnAmount_data()
    {
        QTest::addColumn<int>("statement");
        QTest::addColumn<int>("object");         // 0: the line named below
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");         // from the first amount column
        QTest::newRow("an asset's balance") << 0 << 12000 << "" << 0;
        // The balance is the 500 of capital, 234 earned in 2025 and 58.5 in the first three months
        // of 2026, together 792.5. The lines behind it must therefore include income and cost
        // accounts of both years.
        QTest::newRow("equity's balance holds both results") << 0 << 30000 << "" << 0;
        QTest::newRow("the current year's result") << 0 << 0 << "Result of the current year" << 0;
        // Column 1 of the balance sheet is the previous year at the same period: 500 + 30 + 31 +
        // 32 = 593 at the end of March 2025.
        QTest::newRow("last year's balance") << 0 << 10000 << "" << 1;
        QTest::newRow("income within the period") << 1 << 40000 << "" << 0;
        QTest::newRow("expenses over the year") << 1 << 61110 << "" << 1;
        // Over January to March 2026 the sales are 42 + 43 + 44 = 129 and the wages 22.5 + 23.5 +
        // 24.5 = 70.5, so the result is 58.5.
        QTest::newRow("the result over the year") << 1 << 0 << "Result" << 1;
    }

    void journalLinesBehindAnAmount()
    {
        QFETCH(int, statement);
        QFETCH(int, object);
        QFETCH(QString, line);
        QFETCH(int, column);
        Books books;
        const int year1 = sample::addYear(*books.db, books.alpha, "2025", QDate(2025, 1, 1), 12);
        const int year2 = sample::addYear(*books.db, books.alpha, "2026", QDate(2026, 1, 1), 12);
        Q_UNUSED(year1);
        books.entry(books.alpha, QDate(2024, 6, 1), 12210, 31100, "500");
        for (int m = 0; m < 24; ++m) {
            books.entry(books.alpha, QDate(2025, 1, 5).addMonths(m), 12210, 41110, QString::number(30 + m));
            books.entry(books.alpha, QDate(2025, 1, 9).addMonths(m), 61110, 22110, QString::number(10 + m) + ".5");
        }
        TfrmMain& w = books.start();
        books.choose(books.alpha, year2, 3);
        books.show(w.tsStatements, statement);
        const int row = statementRow(w.sgStatement, object, line);
        // Checked before the cell is used, since a missing line would give row -1.
        QVERIFY(row > 0);
        w.sgStatement->moveToCell(2 + column, row);
        const Money shown = money(w.sgStatement->cell(2 + column, row));
        QString sum;
        QString cellAmount;
        // The handler has to be in place before the key is pressed, because the dialog opens and
        // closes during the press. It copies the texts out, as the labels belong to the dialog.
        onDialog<TfrmJournalLines>(books.dialogs, [&](TfrmJournalLines& lines) {
            sum = lines.lblLinesTotal->text();
            cellAmount = lines.lblCellAmount->text();
            lines.reject();
        });
        pressCtrlL(w);
        QVERIFY(books.dialogs.allConsumed());
        QVERIFY(!cellAmount.isEmpty());
        // The window compares the lines with the booked amount; the statement shows it with the
        // sign a reader expects.
        const QString booked = cellAmount.mid(QStringLiteral("Trial Balance: ").size());
        // The " (" after the amount makes the match end where the number ends; otherwise a booked
        // 58.5 would also accept a sum of 58.55.
        QVERIFY2(sum.startsWith(QStringLiteral("Sum of the lines: ") + booked + QStringLiteral(" (")),
                 qPrintable(sum + " / " + cellAmount));
        // Both signs are accepted, because sales booked as -44 are shown as 44 on the statement.
        QVERIFY(money(booked) == shown || money(booked) == -shown);
        // With a zero the comparison of signs would prove nothing, so each row must pick a line
        // that has an amount.
        QVERIFY(!shown.isZero());
    }

    void differencesHaveNoLinesOfTheirOwn()
    {
        Books books;
        const int year = sample::addYear(*books.db, books.alpha, "2026", QDate(2026, 1, 1), 12);
        books.entry(books.alpha, QDate(2026, 1, 5), 12210, 41110, "10");
        TfrmMain& w = books.start();
        books.choose(books.alpha, year, 1);
        books.show(w.tsStatements, 0);
        // Column 4 of the balance sheet is the difference to the previous year. It is calculated
        // from two balances, so no set of journal lines belongs to it and a message is expected
        // instead of the dialog.
        w.sgStatement->moveToCell(4, statementRow(w.sgStatement, 10000));
        books.messages.expect(QStringLiteral("Please select an amount of an object or a result of the statement first."));
        pressCtrlL(w);
        QVERIFY(books.messages.allConsumed());
    }

    void statementsExport()
    {
        Books books;
        const int year = sample::addYear(*books.db, books.alpha, "2026", QDate(2026, 1, 1), 12);
        books.entry(books.alpha, QDate(2025, 12, 1), 12210, 31100, "1000.5");
        books.entry(books.alpha, QDate(2026, 2, 3), 12210, 41110, "250.25");
        // Negative wages, so that an amount with a minus sign is exported on both statements.
        books.entry(books.alpha, QDate(2026, 2, 4), 61110, 22110, "-75");
        TfrmMain& w = books.start();
        books.choose(books.alpha, year, 2);
        QStringList opened;
        // The hook takes the path of the exported file in place of opening it, and returns true to
        // report success.
        setOpenDocumentHook([&](const QString& path) {
            opened << path;
            return true;
        });
        w.btnExportStatements->click();
        // The hook refers to a local variable of this test, so it is taken out as soon as the
        // export is done.
        setOpenDocumentHook({});
        // One file is expected although there are two statements: they are two sheets of the same
        // workbook.
        QCOMPARE(opened.size(), 1);
        xlsx::Workbook book(opened.first());
        for (int kind : {0, 1}) {
            books.show(w.tsStatements, kind);
            xlsx::Worksheet& sheet =
                book.worksheet(kind == 0 ? QStringLiteral("Balance Sheet") : QStringLiteral("Income Statement"));
            QCOMPARE(sheet.cell(2, 2).value, QStringLiteral("Alpha Ltd"));
            // Workbook cells count from 1 and grid columns from 0, hence c + 1. The headings stand
            // in row 6, so grid row 1 is sheet row 7.
            for (int c = 2; c < w.sgStatement->colCount(); ++c)
                QCOMPARE(sheet.cell(6, c + 1).value, w.sgStatement->cell(c, 0));
            for (int r = 1; r < w.sgStatement->rowCount(); ++r)
                for (int c = 0; c < w.sgStatement->colCount(); ++c)
                    QCOMPARE(sheet.cell(6 + r, c + 1).value, w.sgStatement->cell(c, r));
        }
        QFile::remove(opened.first());
    }

    // The print preview of a statement, saved as a PDF: the screen's figures and the head.
    void statementPdf()
    {
        Books books;
        const int year = sample::addYear(*books.db, books.alpha, "2026", QDate(2026, 1, 1), 12);
        books.entry(books.alpha, QDate(2025, 12, 1), 12210, 31100, "1000.5");
        books.entry(books.alpha, QDate(2026, 2, 3), 12210, 41110, "250.25");
        books.entry(books.alpha, QDate(2026, 2, 4), 61110, 22110, "75.13");
        TfrmMain& w = books.start();
        books.choose(books.alpha, year, 2);
        books.show(w.tsStatements, 1);
        // Hides rows on the screen, so the figures checked below are those of the rows still
        // visible.
        w.chkStatementHideRows->setChecked(true);
        QTemporaryDir folder;
        const QString path = folder.filePath("income.pdf");
        // Stays 0 if the preview never opens, and the comparison with 1 then fails.
        int previewPages = 0;
        onDialog<TfrmPrintPreview>(books.dialogs, [&](TfrmPrintPreview& preview) {
            previewPages = preview.pageCount();
            QVERIFY(WriteReportPdf(preview.report(), path));
            preview.reject();
        });
        w.btnPrintStatement->click();
        QCOMPARE(previewPages, 1);
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 1);
        const QString page = pages.first();
        for (const QString& head : {QStringLiteral("Income Statement"), QStringLiteral("Company: Alpha Ltd"),
                                    QStringLiteral("User: annie"), QStringLiteral("Page 1 of 1"),
                                    QStringLiteral("Period: ") + w.cbFinancialYear->currentText()})
            QVERIFY2(page.contains(head), qPrintable(head + "\n" + page));
        const QStringList printed = words(page);
        // Counts the figures compared, so that a grid with everything hidden or empty cannot pass.
        int figures = 0;
        for (int r = 1; r < w.sgStatement->rowCount(); ++r) {
            if (w.sgStatement->isGridRowHidden(r))
                continue;
            for (int c = 2; c < w.sgStatement->colCount(); ++c) {
                if (w.sgStatement->cell(c, r).isEmpty())
                    continue;
                QVERIFY2(printed.contains(w.sgStatement->cell(c, r)), qPrintable(w.sgStatement->cell(c, r)));
                ++figures;
            }
        }
        QVERIFY(figures > 10);
        QVERIFY(printed.contains(QStringLiteral("250.25")));
        // 250.25 - 75.13 = 175.12, calculated by hand and not taken from the grid.
        QVERIFY(printed.contains(QStringLiteral("175.12")));   // the result
    }

    // A trial balance of more than 250 rows and 13 amount columns: several pages down and across,
    // the row titles on each, every number whole exactly as often as the screen shows it.
    void wideTrialBalancePdf()
    {
        Books books;
        const int year = sample::addYear(*books.db, books.alpha, "2026", QDate(2026, 1, 1), 12);
        // The entries form a chain: each account is debited in one entry and credited in the one
        // before, so most leaves keep a small balance while the two ends carry the large amounts.
        const QList<int> leaves{11113, 11121, 11122, 11131, 11132, 11141, 11142, 11151, 11152, 11161, 11162, 11210,
                                11111, 11112, 12110, 12120, 12130, 12210, 12220, 21110, 21120, 22110, 22120,
                                31100, 31200, 41110, 41120, 61110, 61120};
        for (int m = 0; m < 12; ++m)
            for (int i = 0; i + 1 < leaves.size(); ++i)
                books.entry(books.alpha, QDate(2026, 1, 1).addMonths(m).addDays(i), leaves[i], leaves[i + 1],
                            QString::number(123456789 + 1000 * m + i) + ".0" + QString::number(i % 10));
        // Dated before the only year, so it goes into the opening balance and gives that column a
        // long negative amount.
        books.entry(books.alpha, QDate(2025, 3, 1), 12210, 41110, "-987654321.98");
        TfrmMain& w = books.start();
        books.choose(books.alpha, year, 1);
        books.show(w.tsTrialBalance);
        QVERIFY(w.sgTB->rowCount() > 250);
        QTemporaryDir folder;
        const QString path = folder.filePath("tb.pdf");
        int previewPages = 0;
        onDialog<TfrmPrintPreview>(books.dialogs, [&](TfrmPrintPreview& preview) {
            previewPages = preview.pageCount();
            QVERIFY(WriteReportPdf(preview.report(), path));
            preview.reject();
        });
        w.btnPrintTrialBalance->click();
        const QStringList pages = pdfPages(path);
        QVERIFY2(pages.size() > 1, qPrintable(QString::number(pages.size())));
        // The preview and the PDF must lay the report out alike, or a user would print something
        // other than what was shown.
        QCOMPARE(previewPages, int(pages.size()));

        QHash<QString, int> expected;   // every amount the grid shows, as often as it shows it
        for (int r = 1; r < w.sgTB->rowCount(); ++r)
            for (int c = TB.OpeningBalance; c < w.sgTB->colCount(); ++c)
                if (w.sgTB->cell(c, r) != QLatin1String("0"))
                    ++expected[w.sgTB->cell(c, r)];
        QVERIFY(expected.size() > 50);
        QHash<QString, int> seen;
        // Matches a whole word that is a number, with an optional minus sign and decimals. An
        // amount cut in two would give a number the grid does not show, or be missing from the
        // count.
        const QRegularExpression amount(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
        int pagesWithTitles = 0;
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages[p].contains(PageOfPages(p + 1, int(pages.size()))), qPrintable(pages[p].left(400)));
            QVERIFY(pages[p].contains(QStringLiteral("Trial Balance")));
            QVERIFY(pages[p].contains(QStringLiteral("Company: Alpha Ltd")));
            if (pages[p].contains(QStringLiteral("Object Number")))
                ++pagesWithTitles;
            for (const QString& word : words(pages[p])) {
                if (!amount.match(word).hasMatch() || word == QLatin1String("0"))
                    continue;
                // Object and cost centre numbers, the year and the page numbers are whole
                // numbers of five digits or fewer; every other number must be an amount shown.
                if (!word.contains(QLatin1Char('.')) && word.size() <= 5)
                    continue;
                QVERIFY2(expected.contains(word), qPrintable(QStringLiteral("a number the grid does not show: ") + word));
                ++seen[word];
            }
        }
        QCOMPARE(pagesWithTitles, int(pages.size()));
        // The counts must be equal, not merely present: an amount printed twice because a column
        // was repeated on another page is as wrong as one left out.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(seen.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: shown %2 times, printed %3").arg(it.key()).arg(it.value()).arg(seen.value(it.key()))));
    }

    // A journal entry as a voucher: who created, edited and posted it, its lines and totals;
    // and the journal list of the period as it is listed.
    void voucherAndJournalList()
    {
        Books books;
        const int year = sample::addYear(*books.db, books.alpha, "2026", QDate(2026, 1, 1), 12);
        // A second user, so that the names for creating and for editing or posting differ and a
        // mix-up between them is seen.
        const int bob = sample::addUser(*books.db, "bobby", "bob@example.com", "Secret#2");
        const int entry = books.entry(books.alpha, QDate(2026, 1, 7), 12210, 41110, "345.67");
        books.entry(books.alpha, QDate(2026, 1, 8), 61110, 22110, "12");
        // These fields are written straight to the database, after the entry has been booked, so
        // the voucher has known names to print.
        sample::setValue(*books.db, QStringLiteral("transactions"), entry, QStringLiteral("created by"), books.user);
        sample::setValue(*books.db, QStringLiteral("transactions"), entry, QStringLiteral("edited by"), bob);
        sample::setValue(*books.db, QStringLiteral("transactions"), entry, QStringLiteral("posted by"), bob);
        sample::setValue(*books.db, QStringLiteral("transactions"), entry, QStringLiteral("posted"), QStringLiteral("Yes"));
        TfrmMain& w = books.start();
        books.choose(books.alpha, year, 1);
        books.show(w.tsJournalEntries);
        QCOMPARE(w.dbgJournalEntries->model()->rowCount(), 2);

        PrintedReport list;
        onDialog<TfrmPrintPreview>(books.dialogs, [&](TfrmPrintPreview& preview) {
            // The report is copied out of the preview, so its rows can be checked as data, without
            // a PDF, after the dialog has closed.
            list = preview.report();
            preview.reject();
        });
        w.btnPrintJournalList->click();
        QCOMPARE(list.name, QStringLiteral("Journal List"));
        QCOMPARE(list.rows.size(), 2);
        QVERIFY(list.rows.first().contains(QStringLiteral("JE 1")));
        QVERIFY(list.rows.first().contains(QStringLiteral("bobby")));

        // The voucher is printed for the current row, so the first entry is selected before the
        // button is clicked. The list above had JE 1 in its first row as well.
        w.dbgJournalEntries->setCurrentIndex(w.dbgJournalEntries->model()->index(0, 1));
        QTemporaryDir folder;
        const QString path = folder.filePath("voucher.pdf");
        onDialog<TfrmPrintPreview>(books.dialogs, [&](TfrmPrintPreview& preview) {
            QVERIFY(WriteReportPdf(preview.report(), path));
            preview.reject();
        });
        w.btnPrintJournalEntry->click();
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 1);
        // The account numbers are the cost centre and the object joined by a point: cost centre 10
        // and object 12210 give "10.12210".
        for (const QString& expected :
             {QStringLiteral("Journal Entry JE 1"), QStringLiteral("Created By: annie"), QStringLiteral("Edited By: bobby"),
              QStringLiteral("Posted By: bobby"), QStringLiteral("Posted: Yes"), QStringLiteral("Page 1 of 1"),
              QStringLiteral("10.12210"), QStringLiteral("10.41110"), QStringLiteral("Company: Alpha Ltd")})
            QVERIFY2(pages.first().contains(expected), qPrintable(expected + "\n" + pages.first()));
        QCOMPARE(words(pages.first()).count(QStringLiteral("345.67")), 2);    // the debit and its total
        QCOMPARE(words(pages.first()).count(QStringLiteral("-345.67")), 2);   // the credit and its total
    }
};

QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
