// The trial balance export on the real main window and server: the grid and the filter bar's
// choice land in a copy of the shipped template, the template stays as it was, the copy opens
// on the desktop, and a real spreadsheet program reads the cells back as the grid shows them.
// The grid is filled here, not computed, so these cases test the export alone.

#include "MainWindowFixture.h"

#include "base/Money.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/ui/StringGrid.h"
#include "shared/MainDir.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/OpenDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using xlsx::Cell;

namespace {

// Texts that must reach the workbook as typed.
const QString Awkward1 = QStringLiteral("Smith & \"Sons\" <Ltd>");
// Letters outside Latin-1 show that neither the file nor the cell text passes through an eight-bit
// encoding.
const QString Awkward2 = QString::fromUtf8("Ωμέγα — Кириллица 日本語 Ärger");
// Leading and trailing blanks are easily lost in XML text unless the writer marks them as
// significant.
const QString Awkward3 = QStringLiteral("  blanks at both ends  ");
// The leading equals sign must not turn the text into a formula. The middle part has the form that
// workbooks use for escaped characters, so written unescaped it would be read back as the letter
// A.
const QString Awkward4 = QStringLiteral("=SUM(A1:A2) & _x0041_ 'quoted'");
// This text already looks like markup with an entity in it, so it comes back changed if it is
// escaped twice or not at all.
const QString Awkward5 = QStringLiteral("a<b>c</b>&amp;");

// A year that contains today, so the filter bar chooses it at login.
QDate thisMonth()
{
    // Starting on the first of the month keeps today inside even a one-month year, and addMonths
    // never has to shorten a day such as the 31st.
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

// Amounts as the grid writes them: currency text in the default locale.
QString amount(int row, int column)
{
    static const qint64 units[] = {0, 15000000, -125000, 1, 8999999999900, -8999999999900, 250000, 1001234, -3};
    // The index runs through the nine amounts along a row, and the factor 7 shifts the start from
    // row to row. Row 1, column 10 gives 17 % 9 = 8, so -3 units; row 2, column 10 gives 24 % 9 =
    // 6, so 250000. The 13 amount columns of a full year therefore hold zero, negative and very
    // large amounts in each row.
    const qint64 u = units[(row * 7 + column) % std::size(units)];
    return Money::fromUnits(u).toText();
}

// Fills `grid` the way the trial balance page does: a title row, then object rows (level set,
// no account fields) and account rows, and amount columns from column 10 on.
void fillGrid(StringGrid* grid, int dataRows, int columns)
{
    grid->setColCount(columns);
    // The extra row is for the titles, so data rows count from 1 to dataRows.
    grid->setRowCount(dataRows + 1);
    for (int k = 0; k < columns; ++k)
        grid->setCell(k, 0, QStringLiteral("Title %1").arg(k));
    const QStringList names{Awkward1, Awkward2, Awkward3, Awkward4, Awkward5};
    for (int r = 1; r <= dataRows; ++r) {
        // Rows 1, 4, 7 and so on are object rows, so even a grid of one data row has an object
        // row, and that row has empty cells among its fields.
        const bool object = r % 3 == 1;
        // The ten entries are columns 0 to 9. Columns 2, 3, 5 and 7 are empty on object rows and
        // column 8 on account rows, while column 6 is filled on every row, which is why later
        // cases use it to recognise a row. With 40 rows, rows 1 to 19 are balance sheet rows.
        QStringList row{r < dataRows / 2 ? QStringLiteral("Balance Sheet") : QStringLiteral("Income Statement"),
                        QStringLiteral("Class %1").arg(r % 4),
                        object ? QString() : names[r % names.size()],
                        object ? QString() : QString::number(100 + r % 3),
                        QString::number(10000 + r * 10),
                        object ? QString() : names[(r + 1) % names.size()],
                        names[(r + 2) % names.size()] + QStringLiteral(" %1").arg(r),
                        object ? QString() : QStringLiteral("Account %1 ").arg(r) + names[(r + 3) % names.size()],
                        object ? QString::number(1 + r % 6) : QString(),
                        object ? QStringLiteral("No") : QStringLiteral("Yes")};
        // Columns past the ten fields get amounts. A grid of exactly ten columns has none, yet
        // still holds numbers in columns such as 4.
        for (int k = 0; k < columns; ++k)
            grid->setCell(k, r, k < row.size() ? row[k] : amount(r, k));
    }
}

// Records what the export hands the desktop to open, and the cursor at that moment.
class RecordedOpening {
public:
    RecordedOpening()
    {
        // The hook keeps a pointer to this object, so the object can't be copied and must remove
        // the hook before it goes. The cases declare it before the Scene, so it outlives the
        // window that may call it.
        setOpenDocumentHook([this](const QString& path) {
            paths << path;
            // A value of -1 stands for no override cursor at that moment.
            cursors << (QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1);
            return opens;
        });
    }
    ~RecordedOpening() { setOpenDocumentHook({}); }
    RecordedOpening(const RecordedOpening&) = delete;
    RecordedOpening& operator=(const RecordedOpening&) = delete;

    QStringList paths;
    QList<int> cursors;
    // This is the answer the hook gives the export. Setting it to false plays a desktop that has
    // no program for the file.
    bool opens = true;
};

// A temporary folder of the test's own while it lives: exported workbooks land there.
class PrivateTempFolder {
public:
    // Both members are initialised before the body runs, so the folder itself is made under the
    // old TMPDIR and only later temporary files go into it.
    PrivateTempFolder() : m_previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_dir.path().toLocal8Bit()); }
    // The variable is put back before the members are destroyed, so it doesn't name a folder that
    // is already removed.
    ~PrivateTempFolder() { qputenv("TMPDIR", m_previous); }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    QString path() const { return m_dir.path(); }
    // The list is read from disk at each call and leaves out subfolders and hidden files.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The name is appended without a separator, so MainDir must return a path that ends in one.
QString templatePath() { return MainDir(true) + QStringLiteral("Trial Balance.xlsx"); }

// A field of a CSV file, and whether it was written between quotes (the spreadsheet program
// quotes text cells, not numbers).
struct CsvField {
    QString text;
    bool quoted = false;
};
using CsvTable = QList<QList<CsvField>>;

// Reads the file in one pass, character by character, with inQuotes as the only state beside the
// field and row being built. A file that can't be opened gives an empty table, which the caller
// must check for, since csvCell reads an empty table as blank cells.
CsvTable readCsv(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    CsvTable table;
    QList<CsvField> row;
    CsvField field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Inside quotes a doubled quote stands for one, and the second is skipped so that it
            // doesn't end the field. The written "Smith & ""Sons"" <Ltd>" becomes Smith & "Sons"
            // <Ltd>.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field.text += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                // Commas and line breaks between quotes are part of the text and end neither field
                // nor row.
                field.text += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            field.quoted = true;
        } else if (c == u',') {
            row << field;
            field = {};
        } else if (c == u'\n') {
            // A blank line still adds a row, with one empty field, so table indexes stay in step
            // with sheet rows.
            row << field;
            table << row;
            row.clear();
            // Carriage returns outside quotes are dropped, so both kinds of line ending read
            // alike.
            field = {};
        } else if (c != u'\r') {
            field.text += c;
        }
    }
    // A last line without a line break hasn't been added yet.
    if (!row.isEmpty() || !field.text.isEmpty())
        table << (row << field);
    return table;
}

// Row and column count from 1 as on the sheet, so cell A6 is table[5][0]; neither may be below 1.
// A position beyond the table gives an empty, unquoted field, the same as a blank cell, because
// rows may be shorter than the sheet is wide.
CsvField csvCell(const CsvTable& table, int sheetRow, int sheetColumn)
{
    if (sheetRow - 1 >= table.size() || sheetColumn - 1 >= table[sheetRow - 1].size())
        return {};
    return table[sheetRow - 1][sheetColumn - 1];
}

} // namespace

class TestTrialBalanceExport : public QObject {
    Q_OBJECT

    // The main window logged in as a user who administers `companies`, each with a year of
    // `periods` months starting this month; the trial balance page shown.
    struct Scene : MainWindowFixture {
        int user = 0;
        QList<int> companies;
        // Runs parallel to companies, but stays empty when a scene is built with 0 periods, so
        // years[0] needs at least one period.
        QList<int> years;

        Scene(const QStringList& companyNames, int periods, const QString& yearDescription = QStringLiteral("FY 2025"))
        {
            // The user, companies, rights and years must be in the database before the login,
            // because that is when the filter bar makes its choice.
            user = sample::addUser(*db, "annie", "annie@example.com", "Secret#1");
            for (const QString& name : companyNames) {
                const int company = sample::addCompany(*db, name);
                sample::grantAdmin(*db, company, user);
                companies << company;
                if (periods > 0)
                    years << sample::addYear(*db, company, yearDescription, thisMonth(), periods);
            }
            TfrmMain& w = openWindow();
            loginAs(user);
            w.pcMain->setCurrentWidget(w.tsTrialBalance);
        }

        // The ids come in order of period number, so directly after the scene is built ids[0] is
        // this month and ids[2] the third month. A case that renumbers periods must fetch them
        // first.
        QList<int> periodIds(int year)
        {
            db::Query q(*db);
            q.sql() << "SELECT id FROM `financial periods` WHERE"
                    << QStringLiteral("(`financial year id` = %1)").arg(year) << "ORDER BY `period number`";
            q.open();
            QList<int> ids;
            for (; !q.eof(); q.next())
                ids << int(q.fieldByName(QStringLiteral("id")).asInteger());
            return ids;
        }

        // Clicks the real button, so its connection is tested too. The click is handled before the
        // call returns, and the cases check the results straight away.
        void exportNow() { QTest::mouseClick(window().btnExportTrialBalance, Qt::LeftButton); }
    };

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all cases, so a missing template is reported once with
        // its path.
        QVERIFY2(QFileInfo::exists(templatePath()), qPrintable(templatePath()));
    }

    // Runs before each case and each data row, and so undoes the German locale that one row sets.
    void init() { QLocale::setDefault(QLocale::c()); }

    // ---- the grid on "Trial Balance" ----------------------------------------------------------

    // Grid row r lands on sheet row r + 5 and grid column k on sheet column k + 1, nothing
    // beyond; amounts and other plain numbers are numbers, everything else texts, as typed.
    void gridLandsOnTheSheet_data()
    {
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("lastCell");
        QTest::addColumn<QLocale>("locale");
        // Of the 23 columns, ten are fields, one is the opening balance and twelve are periods.
        // The last cell is column 23, which is W, and row 40 + 5 = 45.
        QTest::newRow("40 rows, 12 periods") << 40 << 23 << "W45" << QLocale::c();
        QTest::newRow("40 rows, 12 periods, decimal comma")
            << 40 << 23 << "W45" << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("no period selected") << 7 << 10 << "J12" << QLocale::c();
        QTest::newRow("one row, opening balance only") << 1 << 11 << "K6" << QLocale::c();
    }
    void gridLandsOnTheSheet()
    {
        QFETCH(int, dataRows);
        QFETCH(int, columns);
        QFETCH(QString, lastCell);
        QFETCH(QLocale, locale);
        // The locale must be set before the grid is filled, because amounts are turned into text
        // in the default locale.
        QLocale::setDefault(locale);
        PrivateTempFolder temp;
        RecordedOpening opened;
        Scene scene({QStringLiteral("Alpha Trading")}, 12);
        fillGrid(scene.window().sgTB, dataRows, columns);

        scene.exportNow();

        QCOMPARE(opened.paths.size(), 1);
        // The wait cursor must still be up while the desktop is asked to open the file, and be
        // gone once the export returns.
        QCOMPARE(opened.cursors, QList<int>{int(Qt::WaitCursor)});
        QVERIFY(!QGuiApplication::overrideCursor());
        const QString exported = opened.paths[0];
        QCOMPARE(QFileInfo(exported).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        QVERIFY(exported.endsWith(QStringLiteral(".xlsx")));

        xlsx::Workbook book(exported);
        // The template's title cells are formulas over the "Input" sheet, so their results are out
        // of date once that sheet is filled, unless the program recalculates on opening.
        QVERIFY(book.recalculatesOnOpen());
        xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Trial Balance"));
        StringGrid* grid = scene.window().sgTB;
        int numbers = 0, texts = 0;
        for (int r = 1; r <= dataRows; ++r) {
            for (int k = 0; k < columns; ++k) {
                const QString shown = grid->cell(k, r);
                const Cell cell = sheet.cell(r + 5, k + 1);
                const QString where = xlsx::cellReference(r + 5, k + 1) + QStringLiteral(": ") + shown;
                // A blank grid cell must leave no cell content at all, not a text of length zero.
                if (shown.isEmpty()) {
                    QVERIFY2(cell.kind == Cell::Kind::Empty, qPrintable(where));
                    continue;
                }
                // Independent of the writer's own rule: numbers are what the locale reads as one.
                bool isNumber = false;
                const double value = locale.toDouble(shown, &isNumber);
                // A text with group separators counts as text even if the locale can read it. In
                // the German row "1234,50" is the number 1234.5, while "1.234,50" contains the
                // separator and is expected as typed.
                isNumber = isNumber && !shown.contains(locale.groupSeparator());
                if (isNumber) {
                    ++numbers;
                    QVERIFY2(cell.kind == Cell::Kind::Number, qPrintable(where));
                    QCOMPARE(cell.value.toDouble(), value);
                    // Numbers inside a workbook are written with a decimal point whatever the
                    // locale, so a comma would mean the shown text was copied as it stood.
                    QVERIFY2(!cell.value.contains(u','), qPrintable(where));
                } else {
                    ++texts;
                    QVERIFY2(cell.kind == Cell::Kind::Text, qPrintable(where));
                    QCOMPARE(cell.value, shown);
                }
            }
        }
        // Without these two checks the loop could pass on a grid that held only one kind of cell.
        QVERIFY(texts > 0);
        QVERIFY(numbers > 0);
        // The expected corner is written by hand in the data, as a check on the offsets used in
        // the loop. The row below it and the column to its right must be empty, so nothing left in
        // the template can pass for exported data.
        const auto last = xlsx::parseCellReference(lastCell);
        QVERIFY(sheet.cell(last->row, last->column).kind != Cell::Kind::Empty);
        for (int k = 1; k <= columns + 1; ++k)
            QVERIFY(sheet.cell(last->row + 1, k).kind == Cell::Kind::Empty);
        for (int r = 6; r <= last->row + 1; ++r)
            QVERIFY(sheet.cell(r, last->column + 1).kind == Cell::Kind::Empty);
        // The grid's titles are not exported; the template's own title block stays.
        QCOMPARE(sheet.cell(1, 1).value, QStringLiteral("Trial Balance"));
        // The title must still be a formula; a fixed text here would no longer follow "Input".
        QCOMPARE(int(sheet.cell(2, 1).kind), int(Cell::Kind::Formula));
        QCOMPARE(sheet.cell(5, 1).value, QStringLiteral("Posting Type"));
        for (int r = 1; r <= 5; ++r)
            for (int k = 1; k <= columns; ++k)
                QVERIFY(!sheet.cell(r, k).value.startsWith(QStringLiteral("Title ")));
    }

    // ---- the filter bar's choice on "Input" ---------------------------------------------------

    void inputSheet_data()
    {
        QTest::addColumn<QStringList>("companies");
        QTest::addColumn<int>("periods");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("descriptions");
        QStringList months;
        for (int p = 0; p < 12; ++p)
            months << thisMonth().addMonths(p).toString(QStringLiteral("MMM yyyy"));
        // The titles after the deleted period move up one place, so eleven follow each other
        // without a gap.
        QStringList withoutThird = months;
        withoutThird.removeAt(2);
        QStringList reversed(months.rbegin(), months.rend());
        QTest::newRow("12 periods") << QStringList{Awkward1} << 12 << "" << Awkward1 << Awkward1 + " - FY 2025" << months;
        QTest::newRow("non-Latin company") << QStringList{Awkward2} << 3 << "" << Awkward2 << Awkward2 + " - FY 2025"
                                           << months.mid(0, 3);
        QTest::newRow("a deleted period has no title") << QStringList{QStringLiteral("Beta")} << 12 << "delete third"
                                                       << "Beta" << "Beta - FY 2025" << withoutThird;
        QTest::newRow("periods numbered against their dates")
            << QStringList{QStringLiteral("Beta")} << 12 << "renumber" << "Beta" << "Beta - FY 2025" << reversed;
        QTest::newRow("awkward period titles") << QStringList{QStringLiteral("Gamma")} << 2 << "awkward titles"
                                               << "Gamma" << "Gamma - FY 2025" << QStringList{Awkward3, Awkward5};
        // With two companies the filter bar shows "All", while the year and its titles still come
        // from one company, the first.
        QTest::newRow("all companies") << QStringList{QStringLiteral("Delta"), QStringLiteral("Epsilon")} << 4 << ""
                                       << "All" << "Delta - FY 2025" << months.mid(0, 4);
    }
    void inputSheet()
    {
        QFETCH(QStringList, companies);
        QFETCH(int, periods);
        QFETCH(QString, change);
        QFETCH(QString, company);
        QFETCH(QString, year);
        QFETCH(QStringList, descriptions);
        PrivateTempFolder temp;
        RecordedOpening opened;
        Scene scene(companies, periods);
        // Taken before the changes below, so each index still means the month in date order.
        const QList<int> ids = scene.periodIds(scene.years[0]);
        if (change == QLatin1String("delete third")) {
            sample::setValue(*scene.db, QStringLiteral("financial periods"), ids[2], QStringLiteral("period deleted"),
                             QStringLiteral("Yes"));
        } else if (change == QLatin1String("renumber")) {
            // Two passes keep every number unique at each step. With 12 periods the first month
            // goes from 1 to 100 and then to 12, the last from 12 to 111 and then to 1. Going
            // straight from 1 to 12 would meet the number the last month still has.
            for (int p = 0; p < ids.size(); ++p)
                sample::setValue(*scene.db, QStringLiteral("financial periods"), ids[p], QStringLiteral("period number"), 100 + p);
            for (int p = 0; p < ids.size(); ++p)
                sample::setValue(*scene.db, QStringLiteral("financial periods"), ids[p], QStringLiteral("period number"),
                                 int(ids.size()) - p);
        } else if (change == QLatin1String("awkward titles")) {
            for (int p = 0; p < ids.size(); ++p)
                sample::setValue(*scene.db, QStringLiteral("financial periods"), ids[p],
                                 QStringLiteral("period description"), descriptions[p]);
        }
        // The filter bar is checked first, so that a wrong choice there isn't taken for an export
        // error.
        QCOMPARE(scene.window().cbCompany->currentText(), company);
        QCOMPARE(scene.window().cbFinancialYear->currentText(), year);
        // Ten field columns, the opening balance, and one column for each title expected.
        fillGrid(scene.window().sgTB, 2, 10 + int(descriptions.size()) + 1);

        scene.exportNow();

        QCOMPARE(opened.paths.size(), 1);
        xlsx::Workbook book(opened.paths[0]);
        xlsx::Worksheet& input = book.worksheet(QStringLiteral("Input"));
        QCOMPARE(input.cell(3, 2).value, company);
        QCOMPARE(input.cell(4, 2).value, year);
        // Titles start in C7. With eleven expected titles the last is in M7, so N7 must be empty,
        // as must B7 before the first.
        for (int p = 0; p < descriptions.size(); ++p) {
            const Cell title = input.cell(7, 3 + p);
            QCOMPARE(int(title.kind), int(Cell::Kind::Text));
            QCOMPARE(title.value, descriptions[p]);
        }
        QCOMPARE(int(input.cell(7, 3 + int(descriptions.size())).kind), int(Cell::Kind::Empty));
        QCOMPARE(int(input.cell(7, 2).kind), int(Cell::Kind::Empty));
    }

    // ---- the template and the copies ----------------------------------------------------------

    void twoExportsTwoWorkbooksOneTemplate()
    {
        // The whole file is compared byte for byte later, so even saving the template again with
        // the same content could fail the case.
        const QByteArray before = readFile(templatePath());
        QVERIFY(!before.isEmpty());
        PrivateTempFolder temp;
        RecordedOpening opened;
        Scene scene({QStringLiteral("Alpha Trading")}, 12);
        fillGrid(scene.window().sgTB, 40, 23);

        const QString original = scene.window().sgTB->cell(6, 1);
        scene.exportNow();
        // Changing one cell between the exports shows that the second reads the grid afresh and
        // that the first workbook isn't written to again.
        scene.window().sgTB->setCell(6, 1, QStringLiteral("changed between the exports"));
        scene.exportNow();

        QCOMPARE(readFile(templatePath()), before);
        QCOMPARE(opened.paths.size(), 2);
        QVERIFY(opened.paths[0] != opened.paths[1]);
        // Just the two workbooks may be in the folder, with no working files beside them.
        QCOMPARE(temp.files().size(), 2);
        xlsx::Workbook first(opened.paths[0]);
        xlsx::Workbook second(opened.paths[1]);
        // Grid column 6, row 1 is sheet row 6, column 7.
        QCOMPARE(first.worksheet(QStringLiteral("Trial Balance")).cell(6, 7).value, original);
        QCOMPARE(second.worksheet(QStringLiteral("Trial Balance")).cell(6, 7).value,
                 QStringLiteral("changed between the exports"));
    }

    // With "Hide rows without amounts" on, the sheet holds the rows the grid shows, one under
    // the other, and no hidden one.
    void hiddenRowsStayOutOfTheExport()
    {
        PrivateTempFolder temp;
        RecordedOpening opened;
        Scene scene({QStringLiteral("Alpha Trading")}, 12);
        StringGrid* grid = scene.window().sgTB;
        fillGrid(grid, 6, 23);
        // Account rows 2 and 5 have nothing but zeros.
        for (int r : {2, 5})
            for (int k = 10; k < 23; ++k)
                grid->setCell(k, r, QStringLiteral("0.00"));
        scene.window().chkHideRowsWithoutAmounts->setChecked(true);
        QList<int> shown;
        for (int r = 1; r <= 6; ++r)
            if (!grid->isGridRowHidden(r))
                shown << r;
        // Rows 2 and 5 are hidden for their zeros; object rows 1 and 4 have amounts and stay. This
        // is checked before the export so that the comparison below rests on a known set.
        QCOMPARE(shown, (QList<int>{1, 3, 4, 6}));

        scene.exportNow();

        QCOMPARE(opened.paths.size(), 1);
        xlsx::Workbook book(opened.paths[0]);
        xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Trial Balance"));
        // The shown rows close up on the sheet: grid rows 1, 3, 4 and 6 land on sheet rows 6, 7, 8
        // and 9, and row 10 must be empty.
        for (int i = 0; i < shown.size(); ++i)
            for (int k : {4, 6, 7, 10})
                QCOMPARE(sheet.cell(6 + i, k + 1).value, grid->cell(k, shown[i]));
        for (int k = 1; k <= 23; ++k)
            QVERIFY(sheet.cell(6 + shown.size(), k).kind == Cell::Kind::Empty);

        // Off again, every row goes out.
        scene.window().chkHideRowsWithoutAmounts->setChecked(false);
        // This shows that hiding rows didn't remove them from the grid.
        scene.exportNow();
        QCOMPARE(opened.paths.size(), 2);
        xlsx::Workbook all(opened.paths[1]);
        for (int r = 1; r <= 6; ++r)
            QCOMPARE(all.worksheet(QStringLiteral("Trial Balance")).cell(5 + r, 7).value, grid->cell(6, r));
    }

    // ---- refusals and failures ----------------------------------------------------------------

    void noYearSelected()
    {
        PrivateTempFolder temp;
        RecordedOpening opened;
        // With 0 periods no year is added, so the year box has nothing to select.
        Scene scene({QStringLiteral("Alpha Trading")}, 0);
        QCOMPARE(scene.window().cbFinancialYear->currentIndex(), -1);
        // The expectation must be in place before the click, as the message comes up during it.
        // The callback runs while the message is shown and checks that no wait cursor covers it.
        scene.messages.expect(QStringLiteral("Please select a financial year before exporting the trial balance."), true,
                              [] { QVERIFY(!QGuiApplication::overrideCursor()); });

        scene.exportNow();

        QVERIFY(scene.messages.allConsumed());
        QVERIFY(opened.paths.isEmpty());
        QVERIFY(temp.files().isEmpty());
    }

    // Every failure reaches the default error box with its own text, after the wait cursor is
    // gone; a workbook that was never finished is not left behind.
    void failuresReachTheErrorBox_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("filesLeft");
        QTest::newRow("temporary folder missing") << "no temp"
                                                  << "A new workbook cannot be made: the temporary folder does not exist."
                                                  << 0;
        QTest::newRow("temporary folder read-only") << "read-only temp"
                                                    << "A new workbook cannot be made in the temporary folder" << 0;
        QTest::newRow("period query fails") << "no periods table" << "financial periods" << 0;
        // Here the workbook is complete before the desktop refuses it, so one file stays and the
        // message tells the user where it is.
        QTest::newRow("nothing opens it") << "desktop refuses" << "but no program was found to open it." << 1;
    }
    void failuresReachTheErrorBox()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(int, filesLeft);
        PrivateTempFolder temp;
        RecordedOpening opened;
        Scene scene({QStringLiteral("Alpha Trading")}, 12);
        fillGrid(scene.window().sgTB, 3, 23);
        // The failure is set up only after the login and the filling of the grid, so it can hit
        // nothing but the export. Nothing can be created in /proc even by root, whom ordinary
        // folder permissions wouldn't stop. The destructor of temp puts TMPDIR back.
        if (failure == QLatin1String("no temp"))
            qputenv("TMPDIR", QFile::encodeName(temp.path() + QStringLiteral("/gone")));
        else if (failure == QLatin1String("read-only temp"))
            qputenv("TMPDIR", "/proc");
        else if (failure == QLatin1String("no periods table"))
            scene.db->executeDirect(QStringLiteral("RENAME TABLE `financial periods` TO `periods elsewhere`"));
        else
            opened.opens = false;
        // The texts carry the system's and the server's own words, so they are matched in part.
        QStringList shown;
        QList<bool> busyWhileShown;
        // The responder stands in for the user at the message box and notes whether an override
        // cursor was up at that moment.
        setMessageResponder([&](const QString&, const QString& text, bool) {
            shown << text;
            busyWhileShown << (QGuiApplication::overrideCursor() != nullptr);
            return true;
        });

        scene.exportNow();
        // The responder refers to local variables, so it must be removed before they go out of
        // scope.
        setMessageResponder({});

        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(message), qPrintable(shown[0]));
        QCOMPARE(busyWhileShown, QList<bool>{false});
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(temp.files().size(), filesLeft);
        if (filesLeft)
            QVERIFY(shown[0].contains(QDir::toNativeSeparators(opened.paths[0])));
    }

    // ---- a real spreadsheet program reads the export -------------------------------------------

    void aSpreadsheetProgramReadsTheExport()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // The case fails rather than being skipped when the program isn't installed.
        QVERIFY2(!soffice.isEmpty(), "LibreOffice Calc (soffice) is needed: libreoffice-calc-nogui");
        PrivateTempFolder temp;
        RecordedOpening opened;
        Scene scene({Awkward1}, 12);
        const QList<int> ids = scene.periodIds(scene.years[0]);
        sample::setValue(*scene.db, QStringLiteral("financial periods"), ids[0], QStringLiteral("period description"),
                         Awkward2);
        fillGrid(scene.window().sgTB, 40, 23);
        scene.exportNow();
        QCOMPARE(opened.paths.size(), 1);

        // Text cells come out quoted and numbers bare; all sheets, each into a file of its own.
        QTemporaryDir work;
        QProcess calc;
        // Error output joins normal output, so the log printed on a failed check holds both.
        calc.setProcessChannelMode(QProcess::MergedChannels);
        // A profile inside the work folder keeps the run apart from the user's settings and from
        // an instance that is already running.
        calc.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath("profile")).toString(),
                             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false,false,false,-1"),
                             QStringLiteral("--outdir"), work.filePath("out"), opened.paths[0]});
        QVERIFY(calc.waitForFinished(300000));
        const QString log = QString::fromUtf8(calc.readAll());
        QCOMPARE(calc.exitCode(), 0);
        // Each sheet gets a file named after the workbook, a hyphen and the sheet.
        const QString base = work.filePath("out/") + QFileInfo(opened.paths[0]).completeBaseName();
        const CsvTable trialBalance = readCsv(base + QStringLiteral("-Trial Balance.csv"));
        const CsvTable input = readCsv(base + QStringLiteral("-Input.csv"));
        // Five rows of titles and 40 of data make 45. The log is shown on failure because the exit
        // code alone may not tell that a file is missing.
        QVERIFY2(trialBalance.size() >= 45, qPrintable(log));
        QVERIFY2(!input.isEmpty(), qPrintable(log));

        StringGrid* grid = scene.window().sgTB;
        for (int r = 1; r <= 40; ++r) {
            for (int k = 0; k < 23; ++k) {
                const QString shown = grid->cell(k, r);
                const CsvField read = csvCell(trialBalance, r + 5, k + 1);
                const QString where = xlsx::cellReference(r + 5, k + 1) + QStringLiteral(": ") + shown + QStringLiteral(" read ") + read.text;
                bool isNumber = false;
                const double value = shown.toDouble(&isNumber);
                if (shown.isEmpty()) {
                    QVERIFY2(read.text.isEmpty() && !read.quoted, qPrintable(where));
                } else if (isNumber) {
                    QVERIFY2(!read.quoted, qPrintable(where));
                    QCOMPARE(read.text.toDouble(), value);
                } else {
                    // The quotes tell text from number: without this check, a text that the
                    // program had turned into a number or formula result could go unnoticed when
                    // it looks the same.
                    QVERIFY2(read.quoted, qPrintable(where));
                    QCOMPARE(read.text, shown);
                }
            }
            QVERIFY(csvCell(trialBalance, r + 5, 24).text.isEmpty());
        }
        // Index 45 is sheet row 46, the first below the data. If the CSV ends before it, value
        // gives an empty row and there is nothing to check.
        for (const CsvField& after : trialBalance.value(45))
            QVERIFY(after.text.isEmpty());

        QCOMPARE(csvCell(input, 3, 2).text, Awkward1);
        QCOMPARE(csvCell(input, 4, 2).text, Awkward1 + QStringLiteral(" - FY 2025"));
        QCOMPARE(csvCell(input, 7, 3).text, Awkward2);
        // Period p is in column p + 2, so period 2 is in D7 and period 12 in N7. Period 1 was
        // renamed and is checked above.
        for (int p = 2; p <= 12; ++p)
            QCOMPARE(csvCell(input, 7, 2 + p).text, thisMonth().addMonths(p - 1).toString(QStringLiteral("MMM yyyy")));
        QVERIFY(csvCell(input, 7, 15).text.isEmpty());

        // The template's titles read "Input", worked out when the program opened the file.
        QCOMPARE(csvCell(trialBalance, 2, 1).text, QStringLiteral("Company: ") + Awkward1);
        QCOMPARE(csvCell(trialBalance, 3, 1).text, QStringLiteral("Financial year: ") + Awkward1 + QStringLiteral(" - FY 2025"));
        QCOMPARE(csvCell(trialBalance, 5, 11).text, QStringLiteral("Opening balance"));
        // On this sheet the first period is column 12, after ten fields and the opening balance,
        // while on "Input" it is column 3. The twelfth is therefore column 23, and column 24 must
        // have no title.
        QCOMPARE(csvCell(trialBalance, 5, 12).text, Awkward2);
        QCOMPARE(csvCell(trialBalance, 5, 23).text, thisMonth().addMonths(11).toString(QStringLiteral("MMM yyyy")));
        QVERIFY(csvCell(trialBalance, 5, 24).text.isEmpty());
    }
};

// Supplies main with the application object that the window needs. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestTrialBalanceExport)
#include "tst_trialbalance_export.moc"
