// A wide trial balance that stays readable, on the real main window and server: the columns up
// to the object description stay in view while the amounts scroll sideways, and they answer
// clicks as the rest of the grid does; no column title is cut off; "Hide rows without amounts"
// takes rows out of view without changing a figure or the export, and is remembered.

#include "MainWindowFixture.h"

#include "orvane/registers/Accounts.h"
#include "orvane/trialbalance/RowsWithAmounts.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Layout.h"
#include "shared/gui/OpenDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The view laid over the grid's left part; null when the grid has none.
QTableView* frozenPart(StringGrid* grid)
{
    return grid->findChild<QTableView*>(QStringLiteral("frozenColumns"));
}

QCheckBox* hideOption(TfrmMain& w)
{
    return w.findChild<QCheckBox*>(QStringLiteral("chkHideRowsWithoutAmounts"));
}

// "object|cost centre" of each row the user sees (cost centre 0 for an object row).
QStringList rowsInView(const StringGrid* sg)
{
    QStringList rows;
    for (int r = 1; r < sg->rowCount(); ++r)
        if (!sg->isRowHidden(r - 1))
            rows << sg->cell(TB.ObjectNumber, r) + u'|'
                        + (sg->cell(TB.Level, r).isEmpty() ? sg->cell(TB.CostCentreNumber, r) : QStringLiteral("0"));
    return rows;
}

// The width a header needs to show a title whole: its text and the style's margins each side.
int titleNeeds(const QHeaderView* header, const QString& title)
{
    return header->fontMetrics().horizontalAdvance(title)
        + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

// Alpha Ltd, seen by "annie" who may create there, with the year 2025 in monthly periods and
// the cost centres 100 and 200.
class Books : public MainWindowFixture {
public:
    Books()
        : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1"))
        , alpha(sample::addCompany(*db, "Alpha Ltd"))
    {
        sample::Rights rights;
        rights.trialBalance = QStringLiteral("Create");
        sample::grantAccess(*db, alpha, user, rights);
        sample::addYear(*db, alpha, "FY 2025", QDate(2025, 1, 1));
        costCentres[100] = sample::addCostCentre(*db, alpha, 100, "Head Office");
        costCentres[200] = sample::addCostCentre(*db, alpha, 200, "Branch");
    }

    // Accounts and their lines, each "cost centre:object|yyyy-mm-dd|amount", or
    // "cost centre:object" for an account without lines.
    void post(const QStringList& lines)
    {
        QHash<QString, int> accounts;
        int entry = 0;
        for (const QString& line : lines) {
            const QStringList parts = line.split(u'|');
            if (!accounts.contains(parts[0])) {
                const QStringList key = parts[0].split(u':');
                accounts[parts[0]] = sample::addAccount(*db, costCentres[key[0].toInt()], key[1].toInt(),
                                                        "Account " + parts[0]);
            }
            if (parts.size() > 1)
                sample::addEntry(*db, alpha, ++entry, QDate::fromString(parts[1], Qt::ISODate),
                                 {{accounts[parts[0]], parts[2]}});
        }
    }

    // The window logged in on Alpha Ltd, showing the trial balance of 2025; as wide as a
    // 1600-pixel screen allows, or as designed.
    TfrmMain& start(bool wide = false)
    {
        TfrmMain& w = openWindow();
        if (wide)
            w.resize(1590, 800);
        loginAs(user);
        selectComboId(w.cbCompany, alpha);
        w.RefreshFilters();
        w.pcMain->setCurrentWidget(w.tsTrialBalance);
        // The page lays its controls out once it is on the screen.
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("the main window was not exposed");
        QCoreApplication::processEvents();
        return w;
    }

    const int user;
    const int alpha;
    QHash<int, int> costCentres;
};

// Records the workbooks the export hands the desktop to open, into a folder of its own.
class RecordedExports {
public:
    RecordedExports() : m_previous(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
        setOpenDocumentHook([this](const QString& path) {
            paths << path;
            return true;
        });
    }
    ~RecordedExports()
    {
        setOpenDocumentHook({});
        qputenv("TMPDIR", m_previous);
    }
    RecordedExports(const RecordedExports&) = delete;
    RecordedExports& operator=(const RecordedExports&) = delete;

    QStringList paths;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The cells of the "Trial Balance" sheet from row 6 (where the grid's first row lands) down to
// the first empty row, each row's values joined by '|'.
QStringList exportedRows(const QString& path, int columns)
{
    xlsx::Workbook book(path);
    xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Trial Balance"));
    QStringList rows;
    for (int r = 6;; ++r) {
        QStringList cells;
        bool any = false;
        for (int k = 1; k <= columns; ++k) {
            const xlsx::Cell cell = sheet.cell(r, k);
            any = any || cell.kind != xlsx::Cell::Kind::Empty;
            cells << cell.value;
        }
        if (!any)
            return rows;
        rows << cells.join(u'|');
    }
}

} // namespace

class TestTrialBalanceWide : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // ---- which rows show ---------------------------------------------------------------------

    void rowsShownWithAmounts_data()
    {
        QTest::addColumn<QVector<int>>("levels");
        QTest::addColumn<QVector<bool>>("hasAmount");
        QTest::addColumn<QVector<bool>>("shown");
        QTest::newRow("an account with an amount keeps its object and every ancestor")
            << QVector<int>{1, 2, 3, 0, 3, 0} << QVector<bool>{true, true, true, true, false, false}
            << QVector<bool>{true, true, true, true, false, false};
        QTest::newRow("an object whose rows cancel out stays above them")
            << QVector<int>{1, 2, 0, 0} << QVector<bool>{false, false, true, true}
            << QVector<bool>{true, true, true, true};
        QTest::newRow("a deep row keeps every level above it, not its neighbours")
            << QVector<int>{1, 2, 3, 0, 2, 3, 4, 0} << QVector<bool>{false, false, false, false, false, false, false, true}
            << QVector<bool>{true, false, false, false, true, true, true, true};
        QTest::newRow("an amount on an object itself keeps it and its parents")
            << QVector<int>{1, 2, 2, 0} << QVector<bool>{false, true, false, false}
            << QVector<bool>{true, true, false, false};
        QTest::newRow("nothing anywhere") << QVector<int>{1, 0, 2} << QVector<bool>{false, false, false}
                                          << QVector<bool>{false, false, false};
        QTest::newRow("a new top level starts afresh")
            << QVector<int>{1, 0, 1, 0} << QVector<bool>{false, true, false, false}
            << QVector<bool>{true, true, false, false};
    }

    void rowsShownWithAmounts()
    {
        QFETCH(QVector<int>, levels);
        QFETCH(QVector<bool>, hasAmount);
        QFETCH(QVector<bool>, shown);
        QCOMPARE(RowsShownWithAmounts(levels, hasAmount), shown);
    }

    // ---- "Hide rows without amounts" ---------------------------------------------------------

    void hideRowsWithoutAmounts_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("inView");   // with the option on, in grid order
        const QStringList landChain{"10000|0", "11000|0", "11100|0", "11110|0", "11111|0"};
        QTest::newRow("an account without amounts hides, and its object with it")
            << QStringList{"100:11111|2025-01-05|10", "100:11112"} << landChain + QStringList{"11111|100"};
        QTest::newRow("an object whose accounts cancel out stays above them")
            << QStringList{"100:11111|2025-03-05|100", "200:11111|2025-03-09|-100"}
            << landChain + QStringList{"11111|100", "11111|200"};
        QTest::newRow("an opening balance alone keeps its row")
            << QStringList{"100:11111|2024-12-31|5", "200:11111"} << landChain + QStringList{"11111|100"};
        QTest::newRow("the result of earlier years keeps 38000, not the income account")
            << QStringList{"100:41110|2024-06-30|-500"} << QStringList{"30000|0", "38000|0"};
    }

    void hideRowsWithoutAmounts()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, inView);
        Books f;
        f.post(lines);
        TfrmMain& w = f.start();
        QCheckBox* option = hideOption(w);
        QVERIFY(option);
        QCOMPARE(option->text(), QStringLiteral("Hide rows without amounts"));
        QVERIFY(!option->isChecked());   // off at first
        QVERIFY(option->isVisible());
        QVERIFY(option->geometry().bottom() < w.sgTB->geometry().top());   // above the grid
        const QStringList figures = gridTexts(w.sgTB);
        QCOMPARE(rowsInView(w.sgTB).size(), figures.size());

        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(option->isChecked());
        QCOMPARE(rowsInView(w.sgTB), inView);
        QCOMPARE(gridTexts(w.sgTB), figures);   // hiding never changes a figure
        // Both parts of the grid hide the same rows.
        QTableView* frozen = frozenPart(w.sgTB);
        QVERIFY(frozen);
        for (int r = 1; r < w.sgTB->rowCount(); ++r)
            QCOMPARE(frozen->isRowHidden(r - 1), w.sgTB->isRowHidden(r - 1));

        // Each refresh rebuilds the grid and hides again.
        w.RefreshFilters();
        QCOMPARE(rowsInView(w.sgTB), inView);
        QCOMPARE(gridTexts(w.sgTB), figures);

        QTest::mouseClick(option, Qt::LeftButton);
        QCOMPARE(rowsInView(w.sgTB).size(), figures.size());
    }

    // Without a period there are no amounts to go by: the chart stays whole.
    void withoutAPeriodNothingHides()
    {
        Books f;
        f.post({"100:11111"});
        TfrmMain& w = f.start();
        hideOption(w)->setChecked(true);
        w.cbFinancialPeriod->setCurrentIndex(-1);
        w.RefreshFilterstsTrialBalance();
        QCOMPARE(w.sgTB->colCount(), 10);
        QCOMPARE(rowsInView(w.sgTB).size(), w.sgTB->rowCount() - 1);
    }

    void optionRememberedWithTheLayout()
    {
        Books f;
        f.post({"100:11111|2025-01-05|10", "100:11112"});
        TfrmMain& first = f.start();
        const int allRows = first.sgTB->rowCount() - 1;
        hideOption(first)->setChecked(true);
        f.closeWindow();
        QCOMPARE(readFile(f.layoutFile("chkHideRowsWithoutAmounts")), QByteArray("1\r\n"));

        TfrmMain& second = f.start();
        QVERIFY(hideOption(second)->isChecked());
        QCOMPARE(rowsInView(second.sgTB).size(), 6);
        hideOption(second)->setChecked(false);
        QCOMPARE(rowsInView(second.sgTB).size(), allRows);
        f.closeWindow();
        QCOMPARE(readFile(f.layoutFile("chkHideRowsWithoutAmounts")), QByteArray("0\r\n"));
        QVERIFY(!hideOption(f.start())->isChecked());

        // "Exit" keeps no layout, the option's included.
        hideOption(f.window())->setChecked(true);
        f.window().acExitExecute();
        f.dropWindow();
        QVERIFY(!hideOption(f.start())->isChecked());
    }

    // The export writes the rows the grid shows: with the option on, the rows it hides stay out,
    // the object rows kept above a shown row go with it.
    void exportWritesTheRowsInView()
    {
        Books f;
        f.post({"100:11111|2025-01-05|10", "100:11112", "200:41110|2025-02-01|-7.5"});
        TfrmMain& w = f.start();
        RecordedExports exports;
        QTest::mouseClick(w.btnExportTrialBalance, Qt::LeftButton);
        hideOption(w)->setChecked(true);
        QVERIFY(rowsInView(w.sgTB).size() < w.sgTB->rowCount() - 1);
        QTest::mouseClick(w.btnExportTrialBalance, Qt::LeftButton);
        QCOMPARE(exports.paths.size(), 2);

        const QStringList whole = exportedRows(exports.paths[0], w.sgTB->colCount());
        QCOMPARE(whole.size(), w.sgTB->rowCount() - 1);
        QStringList shown;
        for (int r = 1; r < w.sgTB->rowCount(); ++r)
            if (!w.sgTB->isRowHidden(r - 1))
                shown << whole[r - 1];
        QCOMPARE(exportedRows(exports.paths[1], w.sgTB->colCount()), shown);
        // The account without amounts went out only while the grid showed it.
        const int empty = trialBalanceRow(w.sgTB, 11112, 100);
        QVERIFY(w.sgTB->isRowHidden(empty - 1));
        QVERIFY2(whole[empty - 1].contains(QStringLiteral("Account 100:11112")), qPrintable(whole[empty - 1]));
        QVERIFY(!shown.contains(whole[empty - 1]));
    }

    // ---- frozen columns ----------------------------------------------------------------------

    void frozenColumnsStayInView()
    {
        Books f;
        f.post({"100:11111|2025-12-05|10"});
        TfrmMain& w = f.start(true);
        StringGrid* sg = w.sgTB;
        QCOMPARE(sg->colCount(), 23);
        QTableView* frozen = frozenPart(sg);
        QVERIFY(frozen);
        QVERIFY(frozen->isVisible());
        QVERIFY(sg->viewport()->width() > 1300);
        const int row = trialBalanceRow(sg, 11111, 100);

        // To the last period, as the user's End key or scroll bar would take the grid.
        sg->moveToCell(sg->colCount() - 1, row);
        QVERIFY(sg->horizontalScrollBar()->value() > 0);
        int frozenWidth = 0;
        for (int c = 0; c <= TB.ObjectDescription; ++c)
            frozenWidth += sg->colWidth(c);
        const QRect over = frozen->geometry();
        QCOMPARE(over.left(), sg->viewport()->geometry().left());
        QCOMPARE(over.width(), frozenWidth);
        QCOMPARE(over.top(), sg->horizontalHeader()->geometry().top());
        QCOMPARE(over.bottom(), sg->viewport()->geometry().bottom());
        // Its cells are those of the grid, where the grid's rows are, titles included.
        const QModelIndex description = sg->model()->index(row - 1, TB.ObjectDescription);
        QCOMPARE(frozen->model(), sg->model());
        QCOMPARE(frozen->model()->headerData(TB.ObjectDescription, Qt::Horizontal).toString(),
                 QStringLiteral("Object Description"));
        const QRect shownDescription = frozen->visualRect(description);
        QVERIFY(frozen->viewport()->rect().contains(shownDescription));
        QCOMPARE(frozen->viewport()->mapTo(sg, shownDescription.topLeft()).y(),
                 sg->viewport()->mapTo(sg, sg->visualRect(description).topLeft()).y());
        for (int c = TB.ObjectDescription + 1; c < sg->colCount(); ++c)
            QVERIFY(frozen->isColumnHidden(c));
        // The last period shows whole, right of the frozen columns.
        const QRect last = sg->visualRect(sg->model()->index(row - 1, sg->colCount() - 1));
        QVERIFY(last.left() >= frozenWidth);
        QVERIFY(last.right() <= sg->viewport()->width());

        // Back from the last period to the first: it comes to rest beside the frozen columns.
        sg->moveToCell(TB.OpeningBalance + 1, row);
        QCOMPARE(sg->visualRect(sg->model()->index(row - 1, TB.OpeningBalance + 1)).left() >= frozenWidth, true);
        // A frozen cell never scrolls the amounts away.
        const int sideways = sg->horizontalScrollBar()->value();
        sg->moveToCell(TB.PostingType, row);
        QCOMPARE(sg->horizontalScrollBar()->value(), sideways);

        // Scrolling down moves both parts together.
        sg->verticalScrollBar()->setValue(sg->verticalScrollBar()->maximum());
        QVERIFY(sg->verticalScrollBar()->value() > 0);
        QCOMPARE(frozen->verticalScrollBar()->value(), sg->verticalScrollBar()->value());
    }

    void frozenColumnsFollowTheGridsWidths()
    {
        Books f;
        TfrmMain& w = f.start(true);
        QTableView* frozen = frozenPart(w.sgTB);
        QVERIFY(frozen);
        w.sgTB->setColWidth(TB.CompanyName, 77);
        QCOMPARE(frozen->columnWidth(TB.CompanyName), 77);
        frozen->horizontalHeader()->resizeSection(TB.ObjectNumber, 63);   // the user drags its title
        QCOMPARE(w.sgTB->colWidth(TB.ObjectNumber), 63);
        int frozenWidth = 0;
        for (int c = 0; c <= TB.ObjectDescription; ++c)
            frozenWidth += w.sgTB->colWidth(c);
        QCOMPARE(frozen->width(), frozenWidth);
        QVERIFY(!frozen->isHidden());

        // Frozen columns that would leave the amounts less than a third of the grid are not
        // frozen: the grid scrolls whole, and the last period comes into view.
        w.sgTB->setColWidth(TB.ObjectDescription, 400);
        w.sgTB->setColWidth(TB.CostCentreDescription, 400);
        QVERIFY(frozen->isHidden());
        QTest::qWait(10);   // the grid takes its new widths into its scroll range
        const int row = trialBalanceRow(w.sgTB, 10000);
        w.sgTB->moveToCell(w.sgTB->colCount() - 1, row);
        const QRect last = w.sgTB->visualRect(w.sgTB->model()->index(row - 1, w.sgTB->colCount() - 1));
        QVERIFY2(w.sgTB->viewport()->rect().contains(last), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(last.x()).arg(last.y()).arg(last.width()).arg(last.height()).arg(w.sgTB->viewport()->width()).arg(w.sgTB->viewport()->height())));
        w.sgTB->setColWidth(TB.ObjectDescription, 100);
        w.sgTB->setColWidth(TB.CostCentreDescription, 100);
        QVERIFY(!frozen->isHidden());
    }

    // A click makes the cell current and a double-click opens the accounts register, in either
    // part of the grid.
    void currentCellAndDoubleClickInBothParts_data()
    {
        QTest::addColumn<bool>("inFrozenPart");
        QTest::newRow("frozen columns") << true;
        QTest::newRow("scrolled columns") << false;
    }

    void currentCellAndDoubleClickInBothParts()
    {
        QFETCH(bool, inFrozenPart);
        Books f;
        f.post({"100:11111|2025-01-05|10", "200:11112|2025-02-05|3"});
        TfrmMain& w = f.start(true);
        StringGrid* sg = w.sgTB;
        QTableView* frozen = frozenPart(sg);
        QVERIFY(frozen);
        const int row = trialBalanceRow(sg, 11112, 200);
        QVERIFY(row > 0);
        sg->moveToCell(sg->colCount() - 1, 1);   // the amounts scrolled sideways
        const int col = inFrozenPart ? TB.ObjectNumber : sg->colCount() - 1;
        QAbstractItemView* part = inFrozenPart ? frozen : static_cast<QAbstractItemView*>(sg);
        const QModelIndex target = sg->model()->index(row - 1, col);
        part->scrollTo(target);
        const QPoint at = part->visualRect(target).center();
        QVERIFY(part->viewport()->rect().contains(at));
        // The point is on the part that is on top there.
        QCOMPARE(part->viewport()->mapTo(sg, at).x() < frozen->geometry().right(), inFrozenPart);

        QTest::mouseClick(part->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(sg->currentCellRow(), row);
        QCOMPARE(sg->currentCellCol(), col);
        QCOMPARE(w.sgTBTopRow(), row);
        QVERIFY(sg->hasFocus() || !QApplication::focusWidget());

        int rowChosen = -1;
        f.dialogs.expect([&](QDialog& dialog) {
            auto* list = dynamic_cast<TfrmAccounts*>(&dialog);
            if (!list)
                return int(QDialog::Rejected);
            rowChosen = w.sgTBTopRow();
            list->close();
            return list->result();
        });
        QTest::mouseDClick(part->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(f.dialogs.allConsumed());
        QCOMPARE(rowChosen, row);
        QCOMPARE(sg->currentCellRow(), row);   // the row chosen before is chosen again
    }

    // The grid's menu opens over the frozen columns as over the others, on the cell pressed.
    void menuOverTheFrozenColumns()
    {
        Books f;
        f.post({"100:11111|2025-01-05|10"});
        TfrmMain& w = f.start(true);
        StringGrid* sg = w.sgTB;
        QTableView* frozen = frozenPart(sg);
        QVERIFY(frozen && !frozen->isHidden());
        struct MenuAsked : QObject {
            QList<QPoint> at;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() != QEvent::ContextMenu)
                    return false;
                at << static_cast<QContextMenuEvent*>(event)->pos();
                return true;   // recorded instead of shown
            }
        } asked;
        sg->viewport()->installEventFilter(&asked);
        const int row = trialBalanceRow(sg, 11111, 100);
        const QRect cell = frozen->visualRect(sg->model()->index(row - 1, TB.ObjectDescription));
        QTest::mouseClick(frozen->viewport(), Qt::RightButton, {}, cell.center());
        QCOMPARE(sg->currentCellRow(), row);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), frozen->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(frozen->viewport(), &menu);
        QCOMPARE(asked.at.size(), 1);
        QCOMPARE(sg->indexAt(asked.at[0]).row(), row - 1);
    }

    // The object rows keep their shades under the frozen part too.
    void frozenPartIsShaded()
    {
        Books f;
        TfrmMain& w = f.start(true);
        QTableView* frozen = frozenPart(w.sgTB);
        QVERIFY(frozen && !frozen->isHidden());
        w.sgTB->moveToCell(TB.OpeningBalance, trialBalanceRow(w.sgTB, 11000));
        QTest::qWait(20);
        const QImage image = frozen->viewport()->grab().toImage();
        // The company name of an object row is empty: nothing but the shade there.
        const auto shade = [&](int object) {
            const QRect cell = frozen->visualRect(w.sgTB->model()->index(trialBalanceRow(w.sgTB, object) - 1, TB.CompanyName));
            return QColor(image.pixel(cell.center()));
        };
        QCOMPARE(shade(10000), QColor(155, 155, 155));
        QCOMPARE(shade(11100), QColor(195, 195, 195));
        QVERIFY(shade(11000) != QColor(173, 173, 173));   // the selected row shows the selection
    }

    // ---- titles ------------------------------------------------------------------------------

    // Saved widths at the least the layout allows still show every title whole, in both parts.
    void titlesNotCutAtTheMinimum()
    {
        Books f;
        f.openWindow();
        f.closeWindow();   // makes the layout folder
        QByteArray narrow;
        for (int c = 0; c < 23; ++c)
            narrow += "20\r\n";
        writeFile(f.layoutFile("sgTB"), narrow);
        TfrmMain& w = f.start();
        StringGrid* sg = w.sgTB;
        QCOMPARE(sg->colCount(), 23);
        for (int c = 0; c < sg->colCount(); ++c) {
            const QString title = sg->cell(c, 0);
            QVERIFY2(sg->colWidth(c) >= titleNeeds(sg->horizontalHeader(), title),
                     qPrintable(QStringLiteral("%1: %2").arg(title).arg(sg->colWidth(c))));
            QVERIFY(sg->colWidth(c) >= 50);
        }
        QTableView* frozen = frozenPart(sg);
        QVERIFY(frozen);
        for (int c = 0; c <= TB.ObjectDescription; ++c)
            QCOMPARE(frozen->columnWidth(c), sg->colWidth(c));
        // A column wider than its title keeps the user's width.
        sg->setColWidth(TB.Level, 300);
        w.RefreshFilters();
        QCOMPARE(sg->colWidth(TB.Level), 300);
    }

    // Restoring bounds each width to 50..400, the lower bound raised to what the title needs.
    void restoredWidthsFitTheirTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("expected");   // "title", or a width
        QTest::newRow("a short title keeps 50") << "Lv" << 20 << "50";
        QTest::newRow("a long title widens past 50") << "Cost Centre Description" << 20 << "title";
        QTest::newRow("a long title at a width it fits in stays") << "Object Description" << 300 << "300";
        QTest::newRow("a title wider than 400 stops at 400") << QString(80, u'W') << 20 << "400";
        QTest::newRow("400 stays the most") << "Level" << 900 << "400";
    }

    void restoredWidthsFitTheirTitles()
    {
        QFETCH(QString, title);
        QFETCH(int, saved);
        QFETCH(QString, expected);
        TemporaryLayoutFolder folder;
        QDir().mkpath(LayoutFolder());
        writeFile(LayoutFilePath(QStringLiteral("sgTitles")), QByteArray::number(saved) + "\r\n");
        QWidget window;
        auto* grid = new StringGrid(&window);
        grid->setObjectName(QStringLiteral("sgTitles"));
        grid->setColCount(1);
        grid->setCell(0, 0, title);
        LoadSG(grid);
        const int width = grid->colWidth(0);
        if (expected == QLatin1String("title")) {
            QVERIFY2(width >= titleNeeds(grid->horizontalHeader(), title), qPrintable(QString::number(width)));
            QVERIFY(width > 50 && width < 400);
        } else {
            QCOMPARE(width, expected.toInt());
        }
    }
};

QTEST_MAIN(TestTrialBalanceWide)
#include "tst_trialbalance_wide.moc"
