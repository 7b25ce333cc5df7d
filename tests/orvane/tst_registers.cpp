// The setup registers against the real server: companies, cost centres, financial years and
// their periods, driven through their real windows.

#include "MainWindowFixture.h"

#include "orvane/registers/Companies.h"
#include "orvane/registers/Company.h"
#include "orvane/registers/CostCentre.h"
#include "orvane/registers/CostCentres.h"
#include "orvane/registers/FinancialYear.h"
#include "orvane/registers/FinancialYears.h"
#include "orvane/registers/Periods.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Layout.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QFileInfo>
#include <QTest>

namespace {

// The close box on an editor holding typing that would be lost asks first; the tests answer Yes.
const QString DiscardChanges = QStringLiteral("Discard your changes?");

// "Calculate" asks this even when the grid of a new year is still blank. The tests answer with
// true for OK, which fills the grid, or with false for Cancel, which leaves its cells as they
// were.
const QString OverwriteQuestion = QStringLiteral("Do you want to overwrite existing values?");

// One logged-in user, "annie", and the companies a test gives her.
class Registers : public MainWindowFixture {
public:
    // The connection `db` comes from the base fixture, which is constructed before this
    // initialiser runs, so the user row can be written here. No company is created: a test that
    // wants an empty register just calls start() without adminCompany().
    Registers() : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1")) {}

    // Stores a company and makes the user its administrator, which is what puts it in her list. A
    // company added with sample::addCompany alone, such as "Hidden Ltd" in renameCompany(), exists
    // in the database but stays out of that list. Tests call this before start(), so that the
    // login finds the company.
    int adminCompany(const QString& name)
    {
        const int id = sample::addCompany(*db, name);
        sample::grantAdmin(*db, id, user);
        return id;
    }

    // The main window, logged in, with `company` chosen in the filter bar (0: as login left it).
    TfrmMain& start(int company = 0)
    {
        // The window has to exist before the login, and the login has to come before choose(),
        // because choose() works on the window's own company box.
        TfrmMain& w = openWindow();
        loginAs(user);
        if (company != 0)
            choose(company);
        return w;
    }

    // Picks the company by its id and then runs the window's own refresh, so that whatever depends
    // on the filter bar follows the new choice. An id of 0 stands for the "All" entry, as
    // setupGates() uses it. Call it after the window has been opened.
    void choose(int company)
    {
        selectComboId(window().cbCompany, company);
        window().RefreshFilters();
    }

    // The id of the user row, set once in the constructor. Tests compare it with the `wp_user id`
    // of access rows to show whom a new company was given to.
    const int user;
};

// Sends a real press and release to the middle of the widget, so it serves the clickable labels as
// well as buttons. When the click opens a dialog, the tests rely on it returning after that dialog
// has closed: the lines that follow read what the dialog left behind.
void click(QWidget* control)
{
    QTest::mouseClick(control, Qt::LeftButton);
}

// Reads the text the model supplies for display, from the top row down, so the result shows both
// the content and the order of the list. A date therefore appears as the user sees it,
// "28/02/2019", and not as the database gives it, "2019-02-28".
QStringList gridColumn(const QTableView* grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts << grid->model()->index(r, column).data().toString();
    return texts;
}

// Takes the row from the current cell but the column from the caller, so it doesn't matter which
// cell of the row is current. With no current cell the row is -1, which gives an invalid index and
// an empty text, so a comparison with an expected name fails instead of crashing.
QString selectedText(const QTableView* grid, int column)
{
    return grid->model()->index(grid->currentIndex().row(), column).data().toString();
}

// Makes the first row whose text in `column` equals `text` exactly the current one, as the Edit
// buttons work on the current row. indexOf gives -1 for a text that isn't listed, and this is
// checked before the number is used as a row; the failure then shows the text looked for.
void selectRow(QTableView* grid, int column, const QString& text)
{
    const int row = int(gridColumn(grid, column).indexOf(text));
    QVERIFY2(row >= 0, qPrintable(text));
    grid->setCurrentIndex(grid->model()->index(row, column));
}

// Whether the keyboard focus of `window` is on `control` or inside it (an open cell editor).
bool focusIn(const QWidget* window, const QWidget* control)
{
    // QWidget::focusWidget() names the child that has, or would get, the focus within this window,
    // so the answer doesn't depend on the desktop having made the window active.
    const QWidget* focus = window->focusWidget();
    // A null `control` gives false, which covers a findChild() that found nothing. The ancestor
    // test is needed for the period grid: while a cell is being edited the focus is on the editor
    // inside the grid, not on the grid itself.
    return control && focus && (focus == control || control->isAncestorOf(focus));
}

// Writes the row straight through the given connection, past the checks the editor makes, so a
// test can prepare data or play another user saving at the same moment. Returns the id read from
// the row after it has been posted.
int addCostCentre(db::Connection& c, int company, const QString& number, const QString& description)
{
    db::Query q(c);
    // The query is meant to match no row: its empty result still carries the table's columns,
    // which the insert below fills in by name.
    q.sql() << "SELECT * FROM `cost centres` WHERE id = -1";
    q.open();
    q.insert();
    q["company id"] = company;
    q["cost centre number"] = number;
    q["cost centre description"] = description;
    q.post();
    return int(q["id"].asInteger());
}

// Fills one period row from a text such as "01/03/2019|31/03/2019|Period 13|No": start, end,
// description, open flag. Missing parts become empty cells, so an empty text clears the whole row,
// which is how periodsEditedDownAndBackUp() takes period 13 away.
void setGridRow(StringGrid* sg, int row, const QString& columns)
{
    const QStringList cells = columns.split(QLatin1Char('|'));
    // Column 0 holds the row's number and is left alone; the parts, counted from 0, go to columns
    // 1 to 4.
    for (int c = 1; c <= 4; ++c)
        sg->setCell(c, row, cells.value(c - 1));
}

// Fills a new year's grid with "Calculate" from `firstDay`, answering its question with OK.
void calculateFrom(MainWindowFixture& f, TfrmFinancialYear& editor, const QDate& firstDay)
{
    editor.dtpStartDate->setDate(firstDay);
    // The answer has to be lined up before the click, because the question is asked and answered
    // while the click is still being handled. The date is set first for the same kind of reason:
    // the calculation reads it during the click.
    f.messages.expect(OverwriteQuestion, true);
    click(editor.btnCalculate);
}

// A new year FY 2018/19 from 1 March 2018, calculated in the year editor opened from the list,
// then `ok` presses OK and does what follows; the list is closed after.
void saveNewYear(MainWindowFixture& f, TfrmMain& w, const std::function<void(TfrmFinancialYear&)>& ok)
{
    // Handlers are registered from the outside in: the one for the list before the command that
    // opens it, and the one for the year editor inside it, just before the button that opens that.
    // The code in a handler runs while its dialog is open.
    onDialog<TfrmFinancialYears>(f.dialogs, [&](TfrmFinancialYears& list) {
        onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
            calculateFrom(f, editor, QDate(2018, 3, 1));
            editor.edtFinancialYearDescription->setText("FY 2018/19");
            ok(editor);
        });
        click(list.btnNewFinancialYear);
        list.close();
    });
    // The list opens here, so everything registered above runs during this call, `ok` included.
    // When it returns both dialogs are done with, and the caller can check the database. The
    // caller must have chosen a single company, as the command refuses "All".
    w.acFinancialYearsExecute();
}

// Turns texts of the form "start|end|description|open" into the rows CheckPeriodGrid() takes.
// Missing parts become empty, so "" gives a blank row and "|||Yes" a row with nothing but its
// flag. Entry 0 of the result is period 1.
QVector<PeriodRow> periodRows(const QStringList& rows)
{
    QVector<PeriodRow> grid;
    for (const QString& row : rows) {
        const QStringList cells = row.split(QLatin1Char('|'));
        grid.append({cells.value(0), cells.value(1), cells.value(2), cells.value(3)});
    }
    return grid;
}

// Another user's save landing between this program's uniqueness check and its write: `write`
// runs through the test's own connection just before the window's `request`-th database
// request from now on.
class Rival {
public:
    // Writes as the `request`-th request of the program starts.
    Rival(int request, std::function<void()> write)
        : Rival([request, seen = 0]() mutable { return ++seen == request; }, std::move(write))
    {
    }
    // Writes as the first request starts after `program` has sent a COMMIT: a save has been
    // stored, and the window goes on with what follows it.
    Rival(db::Connection& program, std::function<void()> write)
        : Rival(
              [&program, inside = false]() mutable {
                  // Asked at the start of a request, so it sees the state the previous requests
                  // left. While the save is running this notes that a transaction was open; the
                  // first request to start after it has ended then finds `inside` true and no
                  // transaction, and the write is due.
                  if (program.inTransaction())
                      inside = true;
                  return inside && !program.inTransaction();
              },
              std::move(write))
    {
    }
    // Takes the hook away before the object it points to is gone. There is one hook and one
    // current Rival for the whole program, so two must not be alive at once. Tests that go on
    // using the window put the Rival in an inner block to end it early.
    ~Rival()
    {
        db::setBusyHook(nullptr);
        s_current = nullptr;
    }
    // Tests verify this after the click. Without it, a save that made fewer requests than expected
    // would leave the write undone, and the test would no longer exercise the collision it is
    // there for.
    bool wrote() const { return m_wrote; }

private:
    // Both public constructors end here, each with its own idea of when the write is due. The
    // object is made current before the hook is set, so the first call of the hook already finds
    // it.
    Rival(std::function<bool()> due, std::function<void()> write) : m_due(std::move(due)), m_write(std::move(write))
    {
        s_current = this;
        db::setBusyHook(&Rival::requestStarts);
    }

    // The order of the conditions matters, because m_due keeps state: it counts requests or
    // remembers a transaction. It is asked only when a request starts, not when one ends, and no
    // longer once the write has been done. With `request` 3, two starts answer false and the third
    // writes.
    static void requestStarts(bool busy)
    {
        if (busy && s_current && !s_current->m_wrote && s_current->m_due()) {
            // Set before the write, not after it: should the write's own requests reach this hook
            // again, the flag turns them away instead of starting the write a second time.
            s_current->m_wrote = true;
            s_current->m_write();
        }
    }

    // requestStarts() is static and is handed nothing but the busy flag, so it finds the object to
    // act for through this pointer. Null when no Rival is alive.
    inline static Rival* s_current = nullptr;
    // Asked once for each request that starts until it says yes. It changes its own captured state
    // when called, so an extra call would shift the moment of the write.
    std::function<bool()> m_due;
    std::function<void()> m_write;
    bool m_wrote = false;
};

} // namespace

// Tests that use the window build their own Registers, line up the expected messages and dialog
// handlers, and then trigger the command that sets them off. Database checks come after the
// dialogs have closed, or inside a handler where the state during the dialog matters. The fixed
// ids and row counts rely on a test beginning with no companies. twelveCalendarPeriods() and
// checkPeriodGrid() need neither window nor database: they call the period rules directly.
class TestRegisters : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. Dates and numbers formatted with the default locale then
    // look the same on every machine, so they can be compared with fixed texts.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // ---- all three registers -----------------------------------------------------------------

    void damagedGridFileStillOpensTheRegister()
    {
        Registers f;
        f.adminCompany("Alpha Ltd");
        TfrmMain& w = f.start();
        const QString file = f.layoutFile("dbgCompanies");
        // Opening a QFile for writing doesn't create missing folders, so the layout folder is made
        // first. The file has to be in place before the register opens, since that is when it is
        // read.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("wide\r\n");
        damaged.close();
        f.messages.expect(QStringLiteral("Layout file \"%1\": \"wide\" is not a whole number.").arg(file));
        // Starts false and is set by the handler, so the test also fails when the register doesn't
        // open at all. One listed row is enough proof that the bad file didn't keep the company
        // from being shown.
        bool opened = false;
        onDialog<TfrmCompanies>(f.dialogs, [&](TfrmCompanies& list) {
            opened = list.dbgCompanies->model()->rowCount() == 1;
            list.close();
        });
        w.acCompaniesExecute();
        QVERIFY(opened);
        QVERIFY(f.messages.allConsumed());
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QVERIFY(damaged.readAll().startsWith("381\r\n"));   // written anew on closing
    }

    // `command` is the object name of the menu action. `grid` serves twice: as the object name of
    // the table view and as the name its layout file is found by. `pages` lists the help page
    // first and the verse second, in the order links() clicks them.
    void links_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("verse");
        QTest::addColumn<QString>("grid");
        // The designed widths of the columns after the first, for which 77 is restored: each is
        // saved on closing, or its title's width where the title needs more.
        QTest::addColumn<QList<int>>("designed");
        // No designed widths here, because the company list has nothing after its first column.
        // The cost centre list has one more column and the financial year list two, which gives
        // their rows one and two widths.
        QTest::newRow("companies")
            << "acCompanies"
            << QStringList{"https://help.example.test/blog/companies",
                           "https://bible.example.test/1_chronicles/4-10.htm"}
            << "1 Chronicles 4:10"
            << "And Jabez called on the God of Israel, saying, Oh that thou wouldest bless me indeed, and "
               "enlarge my coast, and that thine hand might be with me, and that thou wouldest keep me from "
               "evil, that it may not grieve me! And God granted him that which he requested."
            << "dbgCompanies" << QList<int>{};
        QTest::newRow("cost centres")
            << "acCostCentres"
            << QStringList{"https://help.example.test/blog/cost-centres/",
                           "https://bible.example.test/luke/14-28.htm"}
            << "Luke 14:28"
            << "For which of you, intending to build a tower, sitteth not down first, and counteth the "
               "cost, whether he have sufficient to finish it?"
            << "dbgCostCentres" << QList<int>{270};
        QTest::newRow("financial years")
            << "acFinancialYears"
            << QStringList{"https://help.example.test/blog/financial-years",
                           "https://bible.example.test/psalms/90-10.htm"}
            << "Psalm 90:10"
            << "The days of our years are threescore years and ten; and if by reason of strength they be "
               "fourscore years, yet is their strength labour and sorrow; for it is soon cut off, and we "
               "fly away."
            << "dbgFinancialYears" << QList<int>{154, 154};
    }

    // One body serves all three registers, as they use the same object names for the help and
    // verse labels. It checks the labels and the pages they open, and that column widths are
    // restored from the layout file and saved again on closing.
    void links()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, pages);
        QFETCH(QString, reference);
        QFETCH(QString, verse);
        QFETCH(QString, grid);
        QFETCH(QList<int>, designed);
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        QDir().mkpath(LayoutFolder());
        // The file gives a width for the first column and nothing for the others. The first must
        // therefore come back as 77, while the remaining columns keep the width they would have
        // without a file.
        writeFile(f.layoutFile(grid), "77\r\n");
        QByteArray widths = "77\r\n";
        onDialog<QDialog>(f.dialogs, [&](QDialog& list) {
            QVERIFY(HasFixedDialogBorder(&list));
            const QHeaderView* titles = list.findChild<QTableView*>(grid)->horizontalHeader();
            // Builds the expected file while the list is open, because how much room a title needs
            // depends on the font in use. For cost centres the designed 270 holds unless the title
            // needs more, which gives 77 and 270 on lines of their own. Section c + 1 is used
            // because `designed` leaves the first column out.
            for (int c = 0; c < designed.size(); ++c)
                widths += QByteArray::number(qMax(designed[c], titles->sectionSizeHint(c + 1))) + "\r\n";
            QCOMPARE(list.findChild<QLabel*>("lblBibleVerseLink")->text(), reference);
            QCOMPARE(list.findChild<QLabel*>("lblVerse")->text(), verse);
            click(list.findChild<QLabel*>("lblHelp"));
            click(list.findChild<QLabel*>("lblBibleVerseLink"));
            list.close();
        });
        w.findChild<QAction*>(command)->trigger();
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(f.browsing.urls(), pages);
        // Read after the command has returned, as the widths are written when the list closes.
        QCOMPARE(readFile(f.layoutFile(grid)), widths);
    }

    // The rows show the order in which the gates answer: first a single company must be chosen,
    // then the user must be its administrator, and for the period label there must also be a year.
    // `control` may name a menu action or a label of the filter bar.
    void setupGates_data()
    {
        // Alpha Ltd: administered, no year. Beta Ltd: listed but not administered, one year.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        const QString specific = "Please select/create a spesific company first.";
        const QString admin = "You need administrator access to use this function.";
        QTest::newRow("cost centres, All") << "acCostCentres" << "All" << specific;
        QTest::newRow("cost centres, not administrator") << "acCostCentres" << "Beta Ltd" << admin;
        QTest::newRow("years command, All") << "acFinancialYears" << "All" << specific;
        QTest::newRow("years label, not administrator") << "lblFinancialYear" << "Beta Ltd" << admin;
        QTest::newRow("period label, All") << "lblFinancialPeriod" << "All" << specific;
        QTest::newRow("period label, not administrator") << "lblFinancialPeriod" << "Beta Ltd" << admin;
        QTest::newRow("period label, no year") << "lblFinancialPeriod" << "Alpha Ltd"
                                               << "Please select a financial year first.";
    }

    void setupGates()
    {
        QFETCH(QString, control);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        const int beta = sample::addCompany(*f.db, "Beta Ltd");
        // Access without any rights: the company is listed and can be chosen, but the user doesn't
        // administer it. Calling adminCompany() here would take away the very gate the "not
        // administrator" rows are about.
        sample::grantAccess(*f.db, beta, f.user, {});
        // Gives Beta Ltd a year, so that its period label can't be stopped for want of one, and
        // the missing administrator rights are the reason left.
        sample::addYear(*f.db, beta, "FY Beta", QDate(2018, 3, 1));
        TfrmMain& w = f.start();
        f.choose(chosen == "All" ? 0 : chosen == "Beta Ltd" ? beta : alpha);
        f.messages.expect(message);
        // findChild() looks for the type as well as the name, so it gives null when `control` is a
        // label, and the label is clicked instead.
        if (auto* command = w.findChild<QAction*>(control))
            command->trigger();
        else
            click(w.findChild<QLabel*>(control));
        QVERIFY(f.messages.allConsumed());   // and no dialog opened: it would have failed
    }

    // ---- companies ---------------------------------------------------------------------------

    void emptyCompanyRegister()
    {
        Registers f;
        TfrmMain& w = f.start();
        // Meant for the click on Edit further down, where there is no row to edit. The message
        // takes the place of the editor: no handler for an editor is registered.
        f.messages.expect("First create a company.");
        onDialog<TfrmCompanies>(f.dialogs, [&](TfrmCompanies& list) {
            QCOMPARE(list.windowTitle(), QStringLiteral("Setup -> Companies"));
            QVERIFY(list.dbgCompanies->isHidden());
            QVERIFY(list.lblNowCompaniesExist->isVisible());
            QCOMPARE(list.lblNowCompaniesExist->text(), QStringLiteral("~ No companies exist ~"));
            click(list.btnEditCompany);
            list.close();
        });
        click(w.lblCompany);   // the filter bar's label opens the register
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(f.messages.allConsumed());
    }

    // The quoting characters show that the name reaches the database as data, both when it is
    // written and when the check looks it up. Fifty characters is exactly the length the editor
    // accepts, so nothing may be cut off.
    void createCompany_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Gamma Ltd";
        QTest::newRow("quote, back-quote and double quote") << "O'Neil `Sons` \"Ltd\"";
        QTest::newRow("fifty characters") << QString(50, QLatin1Char('x'));
    }

    // Creates the company, then tries the same name again while the list is still open. The second
    // attempt must be refused with the editor left open and the focus in the name field, and must
    // leave no trace in the tables read at the end.
    void createCompany()
    {
        QFETCH(QString, name);
        Registers f;
        f.adminCompany("Alpha Ltd");
        TfrmMain& w = f.start();
        QStringList listed;
        QString selected;
        onDialog<TfrmCompanies>(f.dialogs, [&](TfrmCompanies& list) {
            onDialog<TfrmCompany>(f.dialogs, [&](TfrmCompany& editor) {
                QCOMPARE(editor.windowTitle(), QStringLiteral("New Company"));
                QVERIFY(HasFixedDialogBorder(&editor));
                QCOMPARE(editor.edtCompanyName->maxLength(), 50);
                editor.edtCompanyName->setText(name);
                click(editor.btnOk);
                QVERIFY(!editor.isVisible());
            });
            click(list.btnNewCompany);
            // The click has returned, so the editor is closed and the list read again. Both values
            // are taken before the second attempt, which must not be able to hide a wrong
            // selection.
            listed = gridColumn(list.dbgCompanies, 0);
            selected = selectedText(list.dbgCompanies, 0);

            // The same name again is found by the check, however it is quoted.
            f.messages.expect("Company name already in use.");
            onDialog<TfrmCompany>(f.dialogs, [&](TfrmCompany& editor) {
                editor.edtCompanyName->setText(name);
                click(editor.btnOk);
                QVERIFY(editor.isVisible());
                QVERIFY(focusIn(&editor, editor.edtCompanyName));
                if (editor.isVisible())
                    f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(list.btnNewCompany);
            list.close();
        });
        w.acCompaniesExecute();
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(listed, (QStringList{"Alpha Ltd", name}));
        QCOMPARE(selected, name);
        // Alpha Ltd is the first company stored and has id 1, so this picks out what the window
        // added. One row means the refused second attempt stored nothing.
        const QStringList created = rowsOf(*f.db, "SELECT id, `company name` FROM companies WHERE id > 1");
        QCOMPARE(created.size(), 1);
        // section('|', 1) takes everything after the first bar, which is the name; the next line
        // takes the part before it, which is the id.
        QCOMPARE(created[0].section('|', 1), name);
        const QString id = created[0].section('|', 0, 0);
        // Creating a company must also write an access row, or its creator couldn't open it. The
        // user becomes its administrator, while the trial balance and journal entry rights start
        // as "No access".
        QCOMPARE(rowsOf(*f.db, "SELECT `wp_user id`, `access company`, administrator, `trial balance`, "
                               "`journal entries` FROM access WHERE `company id` = " + id),
                 QStringList{QString::number(f.user) + "|Yes|Yes|No access|No access"});
        // The filter bar lists it once the register has closed.
        QCOMPARE(w.cbCompany->findText(name), 2);
    }

    // An empty `message` means the rename must succeed. The company's own name is no duplicate of
    // itself, while a name used by a company the user can't see still counts as taken. "Al" is one
    // character short of the minimum of 3.
    void renameCompany_data()
    {
        // Alpha Ltd and Beta Ltd are the user's; Hidden Ltd exists but is not in her list.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString inUse = "Company name already in use.";
        QTest::newRow("its own name") << "Alpha Ltd" << "";
        QTest::newRow("a new name with quotes") << "Alpha's \"Best\" `Co`" << "";
        QTest::newRow("a listed company's name") << "Beta Ltd" << inUse;
        QTest::newRow("an unlisted company's name") << "Hidden Ltd" << inUse;
        QTest::newRow("two characters") << "Al"
                                        << "The value you supplied for Company Name is not valid.\r -  The "
                                           "value must contain at least 3 characters and not any leading "
                                           "zeros or spaces.";
    }

    void renameCompany()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        f.adminCompany("Beta Ltd");
        // Stored without any access row for the user, so the duplicate check has to search the
        // whole table and not just the companies she is shown.
        sample::addCompany(*f.db, "Hidden Ltd");
        TfrmMain& w = f.start();
        if (!message.isEmpty())
            f.messages.expect(message);
        QString selected;
        onDialog<TfrmCompanies>(f.dialogs, [&](TfrmCompanies& list) {
            onDialog<TfrmCompany>(f.dialogs, [&](TfrmCompany& editor) {
                QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Company"));
                QCOMPARE(editor.edtCompanyName->text(), QStringLiteral("Alpha Ltd"));
                editor.edtCompanyName->setText(typed);
                click(editor.btnOk);
                // The two outcomes in one line: the editor closes when no message is expected and
                // stays open when one is. The block after it runs for a refusal and has to close
                // the editor itself, which brings up the question about unsaved changes.
                QCOMPARE(editor.isVisible(), !message.isEmpty());
                if (editor.isVisible()) {
                    QVERIFY(focusIn(&editor, editor.edtCompanyName));
                    if (editor.isVisible())
                        f.messages.expect(DiscardChanges);
                    editor.close();
                }
            });
            selectRow(list.dbgCompanies, 0, "Alpha Ltd");
            click(list.btnEditCompany);
            selected = selectedText(list.dbgCompanies, 0);
            list.close();
        });
        w.acCompaniesExecute();
        QVERIFY(f.messages.allConsumed());
        // A refused rename must leave both the stored name and the selected row at "Alpha Ltd"; an
        // accepted one changes both to what was typed.
        const QString stored = message.isEmpty() ? typed : QStringLiteral("Alpha Ltd");
        QCOMPARE(rowsOf(*f.db, "SELECT `company name` FROM companies WHERE id = " + QString::number(alpha)),
                 QStringList{stored});
        QCOMPARE(selected, stored);
        // Still the three companies the test began with: editing must change the row and not add
        // another.
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM companies"), QStringList{"3"});
    }

    void failedAccessRowRollsTheCompanyBack()
    {
        Registers f;
        f.adminCompany("Alpha Ltd");
        // Makes the server refuse access rows, so a save gets as far as the company and fails on
        // the row that follows. It is created after adminCompany(), whose own access row would
        // otherwise be refused too.
        f.db->executeDirect("CREATE TRIGGER refuse_access BEFORE INSERT ON access FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
        TfrmMain& w = f.start();
        QStringList listed, storedWhileOpen;
        f.messages.expect("Company could not be saved.  Please try again.");
        onDialog<TfrmCompanies>(f.dialogs, [&](TfrmCompanies& list) {
            onDialog<TfrmCompany>(f.dialogs, [&](TfrmCompany& editor) {
                editor.edtCompanyName->setText("Gamma Ltd");
                click(editor.btnOk);
                // Open with the name as typed, so that OK can be pressed again.
                QVERIFY(editor.isVisible());
                QCOMPARE(editor.edtCompanyName->text(), QStringLiteral("Gamma Ltd"));
                QVERIFY(focusIn(&editor, editor.edtCompanyName));
                // Read while the editor is still open after the failure. "Gamma Ltd" must be
                // missing: a company left without its access row would be invisible to the user
                // and yet block the name for the next attempt.
                storedWhileOpen = rowsOf(*f.db, "SELECT `company name` FROM companies");
                // With the cause gone, the same OK in the same editor must work. This shows that
                // the failure left neither an open transaction nor a mark that the company was
                // already saved.
                f.db->executeDirect("DROP TRIGGER refuse_access");
                click(editor.btnOk);
                QVERIFY(!editor.isVisible());
            });
            click(list.btnNewCompany);
            listed = gridColumn(list.dbgCompanies, 0);
            list.close();
        });
        w.acCompaniesExecute();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(storedWhileOpen, QStringList{"Alpha Ltd"});
        QCOMPARE(listed, (QStringList{"Alpha Ltd", "Gamma Ltd"}));
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM access a JOIN companies c ON c.id = a.`company id` "
                               "WHERE c.`company name` = 'Gamma Ltd' AND a.administrator = 'Yes'"),
                 QStringList{"1"});
    }

    // The company is stored but the list cannot be read back: the user sees the error and
    // presses OK again. The dialog knows the company is its own: it is neither refused as a
    // name in use nor stored twice.
    void companyStoredButNotListedIsNotRefusedOnOkAgain()
    {
        Registers f;
        f.adminCompany("Alpha Ltd");
        TfrmMain& w = f.start();
        // The server's own error text, which names the table together with its database; the
        // database name differs from run to run, so it is filled in from the fixture.
        f.messages.expect(QStringLiteral("Table '%1.access' doesn't exist").arg(f.server.database));
        QStringList listed;
        onDialog<TfrmCompanies>(f.dialogs, [&](TfrmCompanies& list) {
            onDialog<TfrmCompany>(f.dialogs, [&](TfrmCompany& editor) {
                editor.edtCompanyName->setText("Gamma Ltd");
                {
                    // Moves the access table away once the save has been committed and before the
                    // window's next request. Storing therefore succeeds, and reading the list
                    // fails. The inner block ends the hook before the table is brought back and OK
                    // is pressed again.
                    Rival away(*w.fdcMain, [&] { f.db->executeDirect("RENAME TABLE access TO access_away"); });
                    click(editor.btnOk);
                    QVERIFY(away.wrote());
                }
                QVERIFY(editor.isVisible());
                f.db->executeDirect("RENAME TABLE access_away TO access");
                click(editor.btnOk);
                QVERIFY(!editor.isVisible());
            });
            click(list.btnNewCompany);
            listed = gridColumn(list.dbgCompanies, 0);
            list.close();
        });
        w.acCompaniesExecute();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(listed, (QStringList{"Alpha Ltd", "Gamma Ltd"}));
        // The join gives one line for each pair of company and access row, so a company or an
        // access row stored twice by the second OK would show up as an extra line.
        QCOMPARE(rowsOf(*f.db, "SELECT c.`company name`, a.`wp_user id` FROM companies c JOIN access a "
                               "ON a.`company id` = c.id ORDER BY c.id"),
                 (QStringList{"Alpha Ltd|" + QString::number(f.user), "Gamma Ltd|" + QString::number(f.user)}));
    }

    // The name is free when the save checks it, with request 1, and taken when request 2 starts,
    // so the server has to refuse the row. The user gets the general "could not be saved" text,
    // not the one for a name in use, and the editor stays open.
    void companyNameTakenDuringTheSave()
    {
        Registers f;
        f.adminCompany("Alpha Ltd");
        TfrmMain& w = f.start();
        f.messages.expect("Company could not be saved.  Please try again.");
        onDialog<TfrmCompanies>(f.dialogs, [&](TfrmCompanies& list) {
            onDialog<TfrmCompany>(f.dialogs, [&](TfrmCompany& editor) {
                editor.edtCompanyName->setText("Gamma Ltd");
                Rival rival(2, [&] { sample::addCompany(*f.db, "Gamma Ltd"); });   // after the check
                click(editor.btnOk);
                QVERIFY(rival.wrote());
                QVERIFY(editor.isVisible());
                f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(list.btnNewCompany);
            list.close();
        });
        w.acCompaniesExecute();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM companies WHERE `company name` = \"Gamma Ltd\""),
                 QStringList{"1"});
        // The one row is Alpha Ltd's. The rival's company is added without access, so a second row
        // could come only from the failed save.
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM access"), QStringList{"1"});
    }

    // ---- cost centres ------------------------------------------------------------------------

    void emptyCostCentreRegister()
    {
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        // The answer to clicking Edit on an empty list, where no row can be selected. The message
        // must come instead of an editor, for which no handler is registered.
        f.messages.expect("No cost centre selected.");
        onDialog<TfrmCostCentres>(f.dialogs, [&](TfrmCostCentres& list) {
            QCOMPARE(list.windowTitle(), QStringLiteral("Cost Centres - Alpha Ltd"));
            QVERIFY(list.dbgCostCentres->isHidden());
            QVERIFY(list.lblNoCostCentresExistForCompany->isVisible());
            click(list.btnEditCostCentre);
            list.close();
        });
        w.acCostCentres->trigger();
        QVERIFY(f.messages.allConsumed());
    }

    // An empty `message` means the save succeeds. `focused` is the object name of the field the
    // editor must return to after a refusal, and `listed` holds the numbers shown afterwards,
    // which for a refusal are the two that were there before.
    void saveCostCentre_data()
    {
        // Alpha Ltd has 100 "Head Office" and 200 "Branch"; Beta Ltd has 300 "Other branch".
        QTest::addColumn<QString>("edited");   // the number of the cost centre edited; empty: a new one
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QStringList>("listed");
        const QString numberInUse = "Cost Centre Number already in use.";
        const QString descriptionInUse = "Cost Centre Description already in use.";
        const QString badNumber = "The value you supplied for Cost Centre Number is not valid.";
        const QStringList unchanged = {"100", "200"};
        // Number and description are unique within one company. Both values here belong to Beta
        // Ltd's cost centre, and Alpha Ltd may use them all the same.
        QTest::newRow("new, used only in another company")
            << "" << "300" << "Other branch" << "" << "" << QStringList{"100", "200", "300"};
        QTest::newRow("new, listed in number order") << "" << "150" << "Stores" << "" << ""
                                                     << QStringList{"100", "150", "200"};
        QTest::newRow("new, number in use") << "" << "100" << "Factory" << numberInUse
                                            << "edtCostCentreNumber" << unchanged;
        QTest::newRow("new, description in use") << "" << "400" << "Branch" << descriptionInUse
                                                 << "edtCostCentreDescription" << unchanged;
        QTest::newRow("new, no number") << "" << "" << "Factory" << badNumber << "edtCostCentreNumber" << unchanged;
        // Zero is refused like a missing number, with the same message.
        QTest::newRow("new, number 0") << "" << "0" << "Factory" << badNumber << "edtCostCentreNumber" << unchanged;
        QTest::newRow("new, two-character description")
            << "" << "400" << "AB"
            << "The value you supplied for Cost Centre Description is not valid.\r -  The value must "
               "contain at least 3 characters and not any leading zeros or spaces."
            << "edtCostCentreDescription" << unchanged;
        // The row being edited is left out of the duplicate check; otherwise saving without a
        // change would be refused as its own duplicate.
        QTest::newRow("edit, unchanged") << "100" << "100" << "Head Office" << "" << "" << unchanged;
        QTest::newRow("edit, another's number") << "100" << "200" << "Head Office" << numberInUse
                                                << "edtCostCentreNumber" << unchanged;
        QTest::newRow("edit, another's description") << "100" << "100" << "Branch" << descriptionInUse
                                                     << "edtCostCentreDescription" << unchanged;
        // The number is a number: a leading zero names the same cost centre, and the list
        // runs in number order.
        QTest::newRow("edit, both changed") << "200" << "050" << "Branch office" << "" << ""
                                            << QStringList{"50", "100"};
        QTest::newRow("new, number in use with a leading zero")
            << "" << "0100" << "Factory" << numberInUse << "edtCostCentreNumber" << unchanged;
        // Tells number order from text order: sorted as text, "1000" would come between "100" and
        // "200".
        QTest::newRow("new, four digits after three") << "" << "1000" << "Stores" << "" << ""
                                                       << QStringList{"100", "200", "1000"};
    }

    void saveCostCentre()
    {
        QFETCH(QString, edited);
        QFETCH(QString, number);
        QFETCH(QString, description);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        QFETCH(QStringList, listed);
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        const int beta = f.adminCompany("Beta Ltd");
        addCostCentre(*f.db, alpha, "100", "Head Office");
        addCostCentre(*f.db, alpha, "200", "Branch");
        addCostCentre(*f.db, beta, "300", "Other branch");
        TfrmMain& w = f.start(alpha);
        if (!message.isEmpty())
            f.messages.expect(message);
        QStringList shown;
        QString selected;
        onDialog<TfrmCostCentres>(f.dialogs, [&](TfrmCostCentres& list) {
            onDialog<TfrmCostCentre>(f.dialogs, [&](TfrmCostCentre& editor) {
                QCOMPARE(editor.windowTitle(), edited.isEmpty() ? QStringLiteral("New Cost Centre")
                                                                : QStringLiteral("Edit Cost Centre"));
                editor.edtCostCentreNumber->setText(number);
                editor.edtCostCentreDescription->setText(description);
                click(editor.btnOk);
                QCOMPARE(editor.isVisible(), !message.isEmpty());
                if (editor.isVisible()) {
                    // The field is looked up by the name in the data row. An unknown name gives
                    // null, and focusIn() then answers false, so a misspelt row fails instead of
                    // passing unnoticed.
                    QVERIFY(focusIn(&editor, editor.findChild<QWidget*>(focused)));
                    if (editor.isVisible())
                        f.messages.expect(DiscardChanges);
                    editor.close();
                }
            });
            if (edited.isEmpty()) {
                click(list.btnNewCostCentre);
            } else {
                selectRow(list.dbgCostCentres, 0, edited);
                click(list.btnEditCostCentre);
            }
            // Read after the editor has closed and before the list does. A refused save must leave
            // the order and content of the list as they were.
            shown = gridColumn(list.dbgCostCentres, 0);
            selected = selectedText(list.dbgCostCentres, 0);
            list.close();
        });
        w.acCostCentresExecute();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(shown, listed);
        if (message.isEmpty()) {
            QCOMPARE(selected, QString::number(number.toInt()));   // the saved row, as a number
            // The number is looked up as it was typed. "050" finds the cost centre listed as 50,
            // which shows that the comparison goes by value and not by text.
            QCOMPARE(rowsOf(*f.db, "SELECT `cost centre description` FROM `cost centres` WHERE `company id` = "
                                       + QString::number(alpha) + " AND `cost centre number` = \"" + number + "\""),
                     QStringList{description});
        }
        // The one extra row is Beta Ltd's 300, which Alpha Ltd's list doesn't show. After adding
        // 150 there are three listed and four stored; an edit or a refusal leaves two listed and
        // three stored.
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `cost centres`"), QStringList{QString::number(listed.size() + 1)});
    }

    void costCentreNumberTakesUpToEightDigits()
    {
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        QString typed;
        onDialog<TfrmCostCentres>(f.dialogs, [&](TfrmCostCentres& list) {
            onDialog<TfrmCostCentre>(f.dialogs, [&](TfrmCostCentre& editor) {
                // Typed key by key, so that what the field accepts is decided for each key. The
                // "a" and the "-" are dropped, 1 to 8 are taken, and the 9 is refused because
                // eight digits are already there.
                QTest::keyClicks(editor.edtCostCentreNumber, "12a3-456789");
                typed = editor.edtCostCentreNumber->text();
                QCOMPARE(editor.edtCostCentreDescription->maxLength(), 50);
                if (editor.isVisible())
                    f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(list.btnNewCostCentre);
            list.close();
        });
        w.acCostCentresExecute();
        QCOMPARE(typed, QStringLiteral("12345678"));
    }

    // Requests 1 and 2 are the checks of number and description, and the rival's row lands as
    // request 3 starts. Unlike the company editor, this one reports the collision with the same
    // text as the check itself. Only the rival's "Warehouse" may be left in the table.
    void costCentreTakenDuringTheSave()
    {
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        TfrmMain& w = f.start(alpha);
        f.messages.expect("Cost Centre Number already in use.");
        onDialog<TfrmCostCentres>(f.dialogs, [&](TfrmCostCentres& list) {
            onDialog<TfrmCostCentre>(f.dialogs, [&](TfrmCostCentre& editor) {
                editor.edtCostCentreNumber->setText("300");
                editor.edtCostCentreDescription->setText("Stores");
                Rival rival(3, [&] { addCostCentre(*f.db, alpha, "300", "Warehouse"); });   // after both checks
                click(editor.btnOk);
                QVERIFY(rival.wrote());
                QVERIFY(editor.isVisible());
                if (editor.isVisible())
                    f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(list.btnNewCostCentre);
            list.close();
        });
        w.acCostCentresExecute();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(rowsOf(*f.db, "SELECT `cost centre description` FROM `cost centres`"), QStringList{"Warehouse"});
    }

    // ---- financial years and periods ------------------------------------------------------------

    void twelveCalendarPeriods_data()
    {
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("twelfth");
        QTest::newRow("first of a month") << QDate(2018, 3, 1) << "01/03/2018|31/03/2018"
                                          << "01/04/2018|30/04/2018" << "01/02/2019|28/02/2019";
        // The first period runs from the given day to the end of its month, and the following ones
        // are whole calendar months. Starting on 15 March therefore gives the same second and
        // twelfth periods as starting on 1 March, and a year that is two weeks shorter.
        QTest::newRow("mid-month") << QDate(2018, 3, 15) << "15/03/2018|31/03/2018"
                                   << "01/04/2018|30/04/2018" << "01/02/2019|28/02/2019";
        // The twelfth period falls in February 2020, so its last day must be the 29th: the end
        // comes from the calendar, not from a fixed number of days.
        QTest::newRow("leap year") << QDate(2019, 3, 1) << "01/03/2019|31/03/2019"
                                   << "01/04/2019|30/04/2019" << "01/02/2020|29/02/2020";
    }

    void twelveCalendarPeriods()
    {
        QFETCH(QDate, firstDay);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, twelfth);
        const QVector<PeriodRow> periods = TwelveCalendarPeriods(firstDay);
        QCOMPARE(periods.size(), 12);
        // `n` is the period's number, counted from 1 as in the grid, while the vector counts from
        // 0.
        const auto dates = [&](int n) { return periods[n - 1].startDate + '|' + periods[n - 1].endDate; };
        QCOMPARE(dates(1), first);
        QCOMPARE(dates(2), second);
        QCOMPARE(dates(12), twelfth);
        for (int n = 1; n <= 12; ++n) {
            QCOMPARE(periods[n - 1].description, "Period " + QString::number(n));
            QCOMPARE(periods[n - 1].open, QStringLiteral("Yes"));
        }
    }

    // `col` and `row` name the grid cell at fault, with columns 1 to 4 as start, end, description
    // and open flag; both are 0 when the grid is accepted. `lastRow` is then the number of periods
    // to be saved, and 0 when there is a fault.
    void checkPeriodGrid_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("latestYearEnd");   // "-": an edited year, never asked
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("lastRow");
        const QString march = "01/03/2018|31/03/2018|March|YES";
        const QString april = "01/04/2018|30/04/2018|April|yes";
        const QString may = "01/05/2018|31/05/2018|May|No";
        QStringList eighteen;
        for (int n = 0; n < 18; ++n) {
            // Months are added to the first day of a month, so the days stay in step. Period 1 is
            // 01/03/2018 to 31/03/2018; the end is the day before the next month's start, whatever
            // the length of the month.
            const QDate from = QDate(2018, 3, 1).addMonths(n);
            eighteen << from.toString("dd/MM/yyyy") + '|' + from.addMonths(1).addDays(-1).toString("dd/MM/yyyy") + "|P|Yes";
        }
        // Three good periods, blank rows up to row 13, and a lone "Yes" in row 14. The flag alone
        // makes row 14 count as used, so the blank row 4 is no longer the end of the list but a
        // gap, and it is the first fault reported.
        QStringList strayFlag = {march, april, may};
        while (strayFlag.size() < 13)
            strayFlag << "";
        strayFlag << "|||Yes";

        QTest::newRow("open flags in any case") << QStringList{march, april, may} << "-" << "" << 0 << 0 << 3;
        QTest::newRow("eighteen periods") << eighteen << "-" << "" << 0 << 0 << 18;
        // End equal to start is allowed; the fault is an end before the start, as "end before
        // start" shows.
        QTest::newRow("one-day period") << QStringList{"01/03/2018|01/03/2018|Day|No"} << "-" << "" << 0 << 0 << 1;
        QTest::newRow("empty grid") << QStringList{} << "-" << "Period 1, \"Start Date\" not correct." << 1 << 1 << 0;
        // Grid dates need two digits for day and month, although "1/3/2018" could be read as a
        // date.
        QTest::newRow("date typed 1/3/2018") << QStringList{"1/3/2018|31/03/2018|March|Yes"} << "-"
                                             << "Period 1, \"Start Date\" not correct." << 1 << 1 << 0;
        QTest::newRow("gap between periods") << QStringList{march, "02/04/2018|30/04/2018|April|Yes"} << "-"
                                             << "Period 2, Start date must be one day later than the previous period end date."
                                             << 1 << 2 << 0;
        QTest::newRow("overlapping periods") << QStringList{march, "31/03/2018|30/04/2018|April|Yes"} << "-"
                                             << "Period 2, Start date must be one day later than the previous period end date."
                                             << 1 << 2 << 0;
        QTest::newRow("no such end date") << QStringList{"01/03/2018|31/04/2018|March|Yes"} << "-"
                                          << "Period 1, End Date not correct." << 2 << 1 << 0;
        QTest::newRow("end before start") << QStringList{"01/03/2018|28/02/2018|March|Yes"} << "-"
                                          << "Period 1, End date sooner than start date." << 2 << 1 << 0;
        QTest::newRow("no description") << QStringList{march, "01/04/2018|30/04/2018||Yes"} << "-"
                                        << "Period 2, description not spesified." << 3 << 2 << 0;
        // The limit is 100 characters, as the message below says. The three rows around it cover
        // exactly 100 plain characters, 100 characters that take 200 units in a QString, and 101
        // plain ones. Counting QString units instead of characters would refuse the second.
        const QString longest(MaxPeriodDescriptionLength, QLatin1Char('d'));
        QString longestAstral;   // characters outside the 16-bit range: two UTF-16 units each
        for (int i = 0; i < MaxPeriodDescriptionLength; ++i)
            longestAstral += QString::fromUcs4(U"\U0001F4B0", 1);
        QTest::newRow("description as long as the column") << QStringList{march, "01/04/2018|30/04/2018|" + longest + "|Yes"}
                                                           << "-" << "" << 0 << 0 << 2;
        QTest::newRow("description of 100 astral characters")
            << QStringList{march, "01/04/2018|30/04/2018|" + longestAstral + "|Yes"} << "-" << "" << 0 << 0 << 2;
        QTest::newRow("description longer than the column")
            << QStringList{march, "01/04/2018|30/04/2018|" + longest + "x|Yes"} << "-"
            << "Period 2, description longer than 100 characters." << 3 << 2 << 0;
        QTest::newRow("open flag Y") << QStringList{march, april, "01/05/2018|31/05/2018|May|Y"} << "-"
                                     << "Period 3 Open, only Yes or No allowed." << 4 << 3 << 0;
        QTest::newRow("empty row before a filled one") << QStringList{march, "", may} << "-"
                                                       << "Period 2, \"Start Date\" not correct." << 1 << 2 << 0;
        QTest::newRow("a stray flag further down") << strayFlag << "-"
                                                   << "Period 4, \"Start Date\" not correct." << 1 << 4 << 0;
        // An empty `latestYearEnd` is not the same as "-": the question for the latest year is
        // asked here, and the answer is that there is none. The first year of a company may start
        // on any day.
        QTest::newRow("new year, the company's first") << QStringList{march} << "" << "" << 0 << 0 << 1;
        QTest::newRow("new year after the latest") << QStringList{march, april} << "28/02/2018" << "" << 0 << 0 << 2;
        // The year before ends on 27/02/2018, so the new one would have to start on 28/02/2018;
        // 01/03/2018 leaves one day uncovered.
        QTest::newRow("new year not after the latest")
            << QStringList{march} << "27/02/2018"
            << "Period 1, \"Start Date\" must be one day after end of previous financial year." << 1 << 1 << 0;
        // Two things are wrong here, the form of the date and the chain to the previous year. The
        // form is reported, since a date that can't be read can't be compared.
        QTest::newRow("new year, start date checked first")
            << QStringList{"1/03/2018|31/03/2018|March|Yes"} << "27/02/2018"
            << "Period 1, \"Start Date\" not correct." << 1 << 1 << 0;
    }

    void checkPeriodGrid()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, latestYearEnd);
        QFETCH(QString, message);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(int, lastRow);
        // Stays empty for an edited year, which tells CheckPeriodGrid() to leave the chain rule
        // out. Otherwise it is a function giving the last day of the company's latest year, or no
        // value when the company has none.
        std::function<std::optional<QDate>()> latest;
        if (latestYearEnd != "-")
            latest = [latestYearEnd]() -> std::optional<QDate> {
                if (latestYearEnd.isEmpty())
                    return std::nullopt;
                return QDate::fromString(latestYearEnd, "dd/MM/yyyy");
            };
        const PeriodGridCheck check = CheckPeriodGrid(periodRows(rows), latest);
        QCOMPARE(check.fault.has_value(), !message.isEmpty());
        if (check.fault) {
            QCOMPARE(check.fault->message, message);
            QCOMPARE(check.fault->col, col);
            QCOMPARE(check.fault->row, row);
        }
        QCOMPARE(check.lastRow, lastRow);
    }

    void calculateAndSaveANewYear()
    {
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        TfrmMain& w = f.start(alpha);
        QString listedYear, listedLastDay;
        f.messages.expect("First select a financial year.");
        onDialog<TfrmFinancialYears>(f.dialogs, [&](TfrmFinancialYears& list) {
            QCOMPARE(list.windowTitle(), QStringLiteral("Setup -> Financial Years"));
            QVERIFY(list.dbgFinancialYears->isHidden());
            QVERIFY(list.lblNoFinancialYearsExist->isVisible());
            click(list.btnEditFinancialYear);
            onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
                QCOMPARE(editor.windowTitle(), QStringLiteral("New Financial Year"));
                QVERIFY(HasFixedDialogBorder(&editor));
                QCOMPARE(editor.dtpStartDate->date(), QDate::currentDate());
                // One title row and 18 periods. "Calculate" fills the first twelve, and the others
                // are there for periods typed by hand.
                QCOMPARE(editor.sg->rowCount(), 19);
                // As designed, or as wide as its title where the desktop's font needs more.
                QCOMPARE(editor.sg->colWidth(0), qMax(80, editor.sg->horizontalHeader()->sectionSizeHint(0)));
                QCOMPARE(editor.sg->cell(4, 0), QStringLiteral("Period Open"));
                QCOMPARE(editor.sg->cell(0, 18), QStringLiteral("18"));
                // Something in a row below the twelve calculated ones, to show further down that
                // "Calculate" leaves rows 13 to 18 as they are.
                editor.sg->setCell(3, 13, "keep");
                editor.dtpStartDate->setDate(QDate(2018, 3, 1));
                f.messages.expect(OverwriteQuestion, false);   // Cancel changes nothing
                click(editor.btnCalculate);
                QVERIFY(f.messages.shown().last().question);
                QCOMPARE(editor.sg->cell(1, 1), QString());
                calculateFrom(f, editor, QDate(2018, 3, 1));
                QCOMPARE(editor.sg->cell(1, 1) + ' ' + editor.sg->cell(2, 1) + ' ' + editor.sg->cell(3, 1)
                             + ' ' + editor.sg->cell(4, 1),
                         QStringLiteral("01/03/2018 31/03/2018 Period 1 Yes"));
                QCOMPARE(editor.sg->cell(2, 12), QStringLiteral("28/02/2019"));
                QCOMPARE(editor.sg->cell(3, 13), QStringLiteral("keep"));   // rows 13 to 18 untouched
                // Has to be cleared before OK. A description in row 13 would make it a used row
                // without a start date, and the save would be refused.
                editor.sg->setCell(3, 13, "");
                editor.edtFinancialYearDescription->setText("FY 2018/19");
                click(editor.btnOk);
                QVERIFY(!editor.isVisible());
            });
            click(list.btnNewFinancialYear);
            // Column 1 of the list is the description and column 2 the last day. The new year must
            // be the selected row once its editor has closed.
            listedYear = selectedText(list.dbgFinancialYears, 1);
            listedLastDay = selectedText(list.dbgFinancialYears, 2);
            list.close();
        });
        w.acFinancialYearsExecute();
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(listedYear, QStringLiteral("FY 2018/19"));
        QCOMPARE(listedLastDay, QStringLiteral("28/02/2019"));
        // The last day is not typed anywhere: it is the end of the last period in the grid, here
        // period 12, and is stored with the year itself.
        QCOMPARE(rowsOf(*f.db, "SELECT `company id`, `financial year description`, `last day of financial year` "
                               "FROM `financial years`"),
                 QStringList{QString::number(alpha) + "|FY 2018/19|2019-02-28"});
        const QStringList periods = rowsOf(*f.db, "SELECT `period number`, `start date`, `end date`, "
                                                  "`period description`, `period open`, `period deleted` "
                                                  "FROM `financial periods` ORDER BY `period number`");
        QCOMPARE(periods.size(), 12);
        QCOMPARE(periods.first(), QStringLiteral("1|2018-03-01|2018-03-31|Period 1|Yes|No"));
        QCOMPARE(periods.last(), QStringLiteral("12|2019-02-01|2019-02-28|Period 12|Yes|No"));
        // Read after the list has closed: the filter bar must have picked up the new year, shown
        // with its company's name in front.
        QCOMPARE(w.cbFinancialYear->currentText(), QStringLiteral("Alpha Ltd - FY 2018/19"));
    }

    // The same first day may be typed with or without its zeros and separators. "1/3/2018" is
    // accepted here, although a grid cell refuses it, and "01072025" must be read with the day
    // first, as 1 July and not 7 January.
    void firstDayTypedWithItsSeparators_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("firstStart");
        QTest::addColumn<QString>("twelfthEnd");
        QTest::newRow("with separators") << "01/01/2026" << "01/01/2026" << "31/12/2026";
        QTest::newRow("one-digit day and month") << "1/3/2018" << "01/03/2018" << "28/02/2019";
        QTest::newRow("digits only") << "01072025" << "01/07/2025" << "30/06/2026";
    }

    // The first day typed key by key, left with Tab (straight on to "Calculate"), then calculated.
    void firstDayTypedWithItsSeparators()
    {
        QFETCH(QString, typed);
        QFETCH(QString, firstStart);
        QFETCH(QString, twelfthEnd);
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        QString calculatedStart, calculatedEnd;
        QString afterTab;   // the control Tab went on to
        onDialog<TfrmFinancialYears>(f.dialogs, [&](TfrmFinancialYears& list) {
            onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
                editor.activateWindow();
                // Focus changes with the Tab key need an active window, so the test waits for that
                // before sending keys.
                QVERIFY(QTest::qWaitForWindowActive(&editor));
                editor.dtpStartDate->setFocus(Qt::TabFocusReason);
                // The receiver is looked up again for each key, so the keys follow the focus
                // should it move while the date is being typed, as a user's typing would.
                for (QChar c : typed)
                    QTest::keyClicks(editor.focusWidget(), QString(c));
                QTest::keyClick(editor.focusWidget(), Qt::Key_Tab);
                afterTab = editor.focusWidget()->objectName();
                f.messages.expect(OverwriteQuestion, true);
                click(editor.btnCalculate);
                calculatedStart = editor.sg->cell(1, 1);
                calculatedEnd = editor.sg->cell(2, 12);
                // Sent while the focus is wherever the click on "Calculate" left it. The editor
                // must neither close nor ask anything here; the question belongs to the close()
                // further down.
                QTest::keyClick(editor.focusWidget(), Qt::Key_Escape);
                QVERIFY(editor.isVisible());   // no Cancel button: Escape keeps the calculated year
                if (editor.isVisible())
                    f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(list.btnNewFinancialYear);
            list.close();
        });
        w.acFinancialYearsExecute();
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(afterTab, QStringLiteral("btnCalculate"));
        QCOMPARE(calculatedStart, firstStart);
        QCOMPARE(calculatedEnd, twelfthEnd);
    }

    void periodFaultInTheEditor_data()
    {
        // Changes to one cell of twelve calculated periods from 01/03/2018.
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("date typed 1/3/2018") << 1 << 1 << "1/3/2018" << "Period 1, \"Start Date\" not correct.";
        QTest::newRow("open flag Y") << 4 << 5 << "Y" << "Period 5 Open, only Yes or No allowed.";
        // Period 1 is March 2018, so period 7 is September and starts on 01/09/2018. The end typed
        // here lies a month before that.
        QTest::newRow("end before start") << 2 << 7 << "01/08/2018" << "Period 7, End date sooner than start date.";
        // One character more than the 100 allowed.
        QTest::newRow("description longer than the column") << 3 << 4 << QString(101, QLatin1Char('d'))
                                                            << "Period 4, description longer than 100 characters.";
    }

    void periodFaultInTheEditor()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        onDialog<TfrmFinancialYears>(f.dialogs, [&](TfrmFinancialYears& list) {
            onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
                calculateFrom(f, editor, QDate(2018, 3, 1));
                editor.sg->setCell(col, row, typed);
                // A description is filled in so that the cell changed above is the one thing wrong
                // with the year.
                editor.edtFinancialYearDescription->setText("FY 2018/19");
                // Moves the focus out of the grid first. Finding it in the grid after OK then
                // proves that the editor took the user to the faulty cell.
                editor.edtFinancialYearDescription->setFocus();
                f.messages.expect(message);
                click(editor.btnOk);
                QVERIFY(editor.isVisible());
                QCOMPARE(editor.sg->currentCellCol(), col);
                QCOMPARE(editor.sg->currentCellRow(), row);
                QVERIFY(focusIn(&editor, editor.sg));
                if (editor.isVisible())
                    f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(list.btnNewFinancialYear);
            list.close();
        });
        w.acFinancialYearsExecute();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `financial years`"), QStringList{"0"});
    }

    void longestPeriodDescriptionsAreSaved()
    {
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        QString astral;   // two UTF-16 units per character, one character in the column
        for (int i = 0; i < MaxPeriodDescriptionLength; ++i)
            astral += QString::fromUcs4(U"\U0001F4B0", 1);
        onDialog<TfrmFinancialYears>(f.dialogs, [&](TfrmFinancialYears& list) {
            onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
                calculateFrom(f, editor, QDate(2018, 3, 1));
                // Two descriptions at the limit, in the first two periods: 100 plain characters
                // and 100 characters of two QString units each. Both must pass the grid check and
                // also fit the column.
                editor.sg->setCell(3, 1, QString(MaxPeriodDescriptionLength, QLatin1Char('d')));
                editor.sg->setCell(3, 2, astral);
                editor.edtFinancialYearDescription->setText("FY 2018/19");
                click(editor.btnOk);
                QVERIFY(!editor.isVisible());
            });
            click(list.btnNewFinancialYear);
            list.close();
        });
        w.acFinancialYearsExecute();
        QVERIFY(f.dialogs.allConsumed());
        // CHAR_LENGTH counts characters, not bytes, so both rows give 100. The comparison with the
        // original text shows that the second description came back unchanged and not replaced by
        // other characters; the first row differs from it, hence its 0.
        QCOMPARE(rowsOf(*f.db, "SELECT CHAR_LENGTH(`period description`), `period description` = '"
                                   + astral + "' FROM `financial periods` WHERE `period number` <= 2 "
                                              "ORDER BY `period number`"),
                 (QStringList{"100|0", "100|1"}));
    }

    // Enter on "Calculate" must press that button and not OK, or a user recalculating by keyboard
    // would save the year by accident. From the description field or OK it saves. The keypad key
    // is sent with its own modifier, as a keyboard would do.
    void enterInTheYearEditor_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("saved");   // false: "Calculate" was pressed, its question shown
        QTest::newRow("Return on Calculate") << "btnCalculate" << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("keypad Enter on Calculate") << "btnCalculate" << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                                   << false;
        QTest::newRow("Return in the description") << "edtFinancialYearDescription" << int(Qt::Key_Return)
                                                   << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter in the description") << "edtFinancialYearDescription" << int(Qt::Key_Enter)
                                                         << int(Qt::KeypadModifier) << true;
        QTest::newRow("Return on OK") << "btnOk" << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    }

    void enterInTheYearEditor()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, saved);
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        // Starts with the opposite of the value expected at the end, so the test fails if the
        // editor's handler doesn't run.
        bool openAfter = saved;
        onDialog<TfrmFinancialYears>(f.dialogs, [&](TfrmFinancialYears& list) {
            onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
                calculateFrom(f, editor, QDate(2018, 3, 1));
                editor.edtFinancialYearDescription->setText("FY 2018/19");
                auto* target = editor.findChild<QWidget*>(focus);
                QVERIFY(target);
                target->setFocus();
                // Where "Calculate" is meant to be pressed, its question is answered with Cancel;
                // being asked is proof enough. If Enter saved the year instead, the question would
                // be left over and allConsumed() would fail.
                if (!saved)
                    f.messages.expect(OverwriteQuestion, false);
                QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                openAfter = editor.isVisible();
                if (editor.isVisible())
                    f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(list.btnNewFinancialYear);
            list.close();
        });
        w.acFinancialYearsExecute();
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(openAfter, !saved);
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `financial years`"), QStringList{saved ? "1" : "0"});
    }

    // Follows one year through three saves: thirteen periods, then twelve, then thirteen again. A
    // period taken away must be marked as deleted and keep its row, and a period put back must
    // reuse that row, so that its id survives.
    void periodsEditedDownAndBackUp()
    {
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        const QString thirteenth = "01/03/2019|31/03/2019|Period 13|No";
        // Opens the selected year, applies `change` and presses OK, which must succeed. The
        // handler is registered before the click that opens the editor and holds its own copy of
        // `change`.
        const auto editYear = [&](TfrmFinancialYears& list, std::function<void(TfrmFinancialYear&)> change) {
            onDialog<TfrmFinancialYear>(f.dialogs, [change](TfrmFinancialYear& editor) {
                QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Financial Year"));
                change(editor);
                click(editor.btnOk);
                QVERIFY(!editor.isVisible());
            });
            click(list.btnEditFinancialYear);
        };
        // Includes the id, so that comparing two snapshots shows whether the rows are the same
        // ones and not just equal in content.
        const auto periods = [&] {
            return rowsOf(*f.db, "SELECT id, `period number`, `period open`, `period deleted` FROM "
                                 "`financial periods` ORDER BY `period number`");
        };
        QStringList thirteen, twelve, revived;
        QString lastDayOf12;
        onDialog<TfrmFinancialYears>(f.dialogs, [&](TfrmFinancialYears& list) {
            onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
                calculateFrom(f, editor, QDate(2018, 3, 1));
                editor.sg->setCell(4, 1, "YES");
                editor.sg->setCell(4, 2, "yes");
                editor.sg->setCell(4, 3, "nO");
                setGridRow(editor.sg, 13, thirteenth);
                editor.edtFinancialYearDescription->setText("FY long");
                click(editor.btnOk);
            });
            click(list.btnNewFinancialYear);
            thirteen = periods();

            editYear(list, [&](TfrmFinancialYear& editor) {
                QCOMPARE(editor.edtFinancialYearDescription->text(), QStringLiteral("FY long"));
                QCOMPARE(editor.sg->cell(4, 1) + editor.sg->cell(4, 2) + editor.sg->cell(4, 3),
                         QStringLiteral("YesYesNo"));
                QCOMPARE(editor.sg->cell(3, 13), QStringLiteral("Period 13"));
                // Clears the four cells of row 13. This is the way to remove a period in the
                // editor; the twelve above it still follow on from one another.
                setGridRow(editor.sg, 13, "");
            });
            twelve = periods();
            lastDayOf12 = selectedText(list.dbgFinancialYears, 2);

            editYear(list, [&](TfrmFinancialYear& editor) {
                QCOMPARE(editor.sg->cell(1, 13), QString());   // a deleted period is not loaded
                setGridRow(editor.sg, 13, thirteenth);
            });
            revived = periods();
            list.close();
        });
        w.acFinancialYearsExecute();
        QVERIFY(f.dialogs.allConsumed());

        QCOMPARE(thirteen.size(), 13);
        // Flags typed in any letter case are stored as the check read them.
        QCOMPARE(thirteen[0].section('|', 2), QStringLiteral("Yes|No"));
        QCOMPARE(thirteen[1].section('|', 2), QStringLiteral("Yes|No"));
        QCOMPARE(thirteen[2].section('|', 2), QStringLiteral("No|No"));
        // Still thirteen rows after the period was removed. The next check expects the last one to
        // have the same id, number and open flag as before, with `period deleted` changed from
        // "No" to "Yes".
        QCOMPARE(twelve.size(), 13);
        QCOMPARE(twelve[12], thirteen[12].section('|', 0, 2) + "|Yes");
        // The year's last day moves back with the removed period, from 31/03/2019 to the end of
        // period 12. After the third save it is 31 March again, as the final check on the stored
        // date shows.
        QCOMPARE(lastDayOf12, QStringLiteral("28/02/2019"));
        QCOMPARE(revived, thirteen);   // the same rows, period 13 live again
        QCOMPARE(rowsOf(*f.db, "SELECT `last day of financial year` FROM `financial years`"),
                 QStringList{"2019-03-31"});
    }

    // A new year must begin on the day after the company's latest one ends, here 01/03/2019; a gap
    // and an overlap give the same message. Descriptions must differ within one company, but not
    // between companies.
    void chainRule_data()
    {
        // Alpha Ltd has "FY 2018", 01/03/2018 to 28/02/2019.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        const QString notChained = "Period 1, \"Start Date\" must be one day after end of previous financial year.";
        QTest::newRow("new, the day after") << false << QDate(2019, 3, 1) << "FY 2019" << "";
        QTest::newRow("new, a month later") << false << QDate(2019, 4, 1) << "FY 2019" << notChained;
        QTest::newRow("new, overlapping") << false << QDate(2018, 3, 1) << "FY 2019" << notChained;
        QTest::newRow("new, description in use") << false << QDate(2019, 3, 1) << "FY 2018"
                                                 << "Financial year description already exist.";
        QTest::newRow("new, description of another company's year") << false << QDate(2019, 3, 1) << "FY Beta" << "";
        // The date is left null because an edit skips "Calculate". Saving must hold the year
        // neither to the chain rule nor to its own description as a duplicate.
        QTest::newRow("edit, not chained to itself, own description") << true << QDate() << "FY 2018" << "";
    }

    void chainRule()
    {
        QFETCH(bool, editing);
        QFETCH(QDate, firstDay);
        QFETCH(QString, description);
        QFETCH(QString, message);
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        sample::addYear(*f.db, alpha, "FY 2018", QDate(2018, 3, 1));
        // The other company's year covers the same dates as a valid new one for Alpha Ltd and ends
        // later than "FY 2018". If the look-up of the latest year took in other companies, "new,
        // the day after" would be refused.
        sample::addYear(*f.db, sample::addCompany(*f.db, "Beta Ltd"), "FY Beta", QDate(2019, 3, 1));
        TfrmMain& w = f.start(alpha);
        onDialog<TfrmFinancialYears>(f.dialogs, [&](TfrmFinancialYears& list) {
            onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
                if (!editing)
                    calculateFrom(f, editor, firstDay);
                editor.edtFinancialYearDescription->setText(description);
                if (!message.isEmpty())
                    f.messages.expect(message);
                click(editor.btnOk);
                QCOMPARE(editor.isVisible(), !message.isEmpty());
                if (editor.isVisible())
                    f.messages.expect(DiscardChanges);
                editor.close();
            });
            click(editing ? list.btnEditFinancialYear : list.btnNewFinancialYear);
            list.close();
        });
        w.acFinancialYearsExecute();
        QVERIFY(f.messages.allConsumed());
        // The count goes from one to two in a single case: a new year with no message expected. An
        // edit must change the row it has.
        const bool added = !editing && message.isEmpty();
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `financial years` WHERE `company id` = " + QString::number(alpha)),
                 QStringList{added ? "2" : "1"});
    }

    void failedPeriodRollsTheYearBack()
    {
        Registers f;
        TfrmMain& w = f.start(f.adminCompany("Alpha Ltd"));
        // Refuses period 3, so the year and its first two periods have already been written when
        // the save fails. That gives the rollback something to undo in both tables.
        f.db->executeDirect("CREATE TRIGGER refuse_period BEFORE INSERT ON `financial periods` FOR EACH ROW "
                            "BEGIN IF NEW.`period number` = 3 THEN "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
        QStringList afterFailure;
        saveNewYear(f, w, [&](TfrmFinancialYear& editor) {
            f.messages.expect("Financial year could not be saved.  Please try again.");
            click(editor.btnOk);
            QVERIFY(editor.isVisible());   // the user may correct and try again
            // Taken while the editor is still open. "0|0" means that neither the year nor its
            // first two periods were left behind; otherwise the second OK would meet its own
            // description.
            afterFailure = rowsOf(*f.db, "SELECT (SELECT COUNT(*) FROM `financial years`), "
                                         "(SELECT COUNT(*) FROM `financial periods`)");
            f.db->executeDirect("DROP TRIGGER refuse_period");
            click(editor.btnOk);
            QVERIFY(!editor.isVisible());
        });
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(afterFailure, QStringList{"0|0"});
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `financial periods`"), QStringList{"12"});
    }

    // The year and its periods are stored but the list cannot be read back: the user sees the
    // error and presses OK again. The dialog knows the year is its own: it is neither refused as
    // a description in use nor stored twice.
    void yearStoredButNotListedIsNotRefusedOnOkAgain()
    {
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        TfrmMain& w = f.start(alpha);
        saveNewYear(f, w, [&](TfrmFinancialYear& editor) {
            f.messages.expect(QStringLiteral("Table '%1.financial years' doesn't exist").arg(f.server.database));
            {
                // As with the company: the table is moved away after the commit, so the year and
                // its periods are stored and the next reading of the list fails. The block ends
                // the hook before the table gets its name back.
                Rival away(*w.fdcMain,
                           [&] { f.db->executeDirect("RENAME TABLE `financial years` TO `financial years away`"); });
                click(editor.btnOk);
                QVERIFY(away.wrote());
            }
            QVERIFY(editor.isVisible());
            f.db->executeDirect("RENAME TABLE `financial years away` TO `financial years`");
            click(editor.btnOk);
            QVERIFY(!editor.isVisible());
        });
        QVERIFY(f.messages.allConsumed());
        // One line means one year, and the number behind it counts the periods that belong to it.
        // A second OK that stored the periods again would show more than 12.
        QCOMPARE(rowsOf(*f.db, "SELECT `financial year description`, (SELECT COUNT(*) FROM `financial periods` p "
                               "WHERE p.`financial year id` = y.id) FROM `financial years` y WHERE `company id` = "
                               + QString::number(alpha)),
                 QStringList{"FY 2018/19|12"});
    }

    // The rival stores a year with the same description and two periods of its own just before the
    // save begins. The server refuses the second year, the user sees the general message, and none
    // of the twelve calculated periods may remain.
    void yearDescriptionTakenDuringTheSave()
    {
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        TfrmMain& w = f.start(alpha);
        saveNewYear(f, w, [&](TfrmFinancialYear& editor) {
            f.messages.expect("Financial year could not be saved.  Please try again.");
            // After the description check and the look-up of the latest year.
            Rival rival(3, [&] { sample::addYear(*f.db, alpha, "FY 2018/19", QDate(2020, 3, 1), 2); });
            click(editor.btnOk);
            QVERIFY(rival.wrote());
            QVERIFY(editor.isVisible());
            if (editor.isVisible())
                f.messages.expect(DiscardChanges);
            editor.close();
        });
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `financial periods`"), QStringList{"2"});   // the rival's
    }

    void financialPeriodLabelEditsTheChosenYear()
    {
        Registers f;
        const int alpha = f.adminCompany("Alpha Ltd");
        const QDate today = QDate::currentDate();
        // The first of the month two months ago, so that the year contains today on whatever day
        // the test runs. The comparison after the login expects the filter bar to have chosen that
        // year by itself.
        const QDate start = QDate(today.year(), today.month(), 1).addMonths(-2);
        const int year = sample::addYear(*f.db, alpha, "FY now", start);
        TfrmMain& w = f.start(alpha);
        QCOMPARE(comboId(w.cbFinancialYear), year);
        onDialog<TfrmFinancialYear>(f.dialogs, [&](TfrmFinancialYear& editor) {
            QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Financial Year"));
            QCOMPARE(editor.edtFinancialYearDescription->text(), QStringLiteral("FY now"));
            QCOMPARE(editor.sg->cell(1, 1), start.toString("dd/MM/yyyy"));
            // The twelve periods of the sample year are whole months, so the last one ends the day
            // before the start comes round again a year later.
            QCOMPARE(editor.sg->cell(2, 12), start.addYears(1).addDays(-1).toString("dd/MM/yyyy"));
            editor.edtFinancialYearDescription->setText("FY renamed");
            click(editor.btnOk);
            QVERIFY(!editor.isVisible());
        });
        // The label opens the editor for the chosen year directly, without the list in between, so
        // a handler for the editor alone is enough. The filter bar must show the new description
        // afterwards.
        click(w.lblFinancialPeriod);
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(w.cbFinancialYear->currentText(), QStringLiteral("Alpha Ltd - FY renamed"));
    }
};

QTEST_MAIN(TestRegisters)
#include "tst_registers.moc"
