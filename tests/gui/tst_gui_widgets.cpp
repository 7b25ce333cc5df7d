// The small widgets the windows are built from: labelled edit box, string grid addressing,
// drop-down lists with ids, and the data-aware grid model over a real query.

#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/TestDatabase.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

class TestGuiWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void labeledEditCarriesItsCaption()
    {
        QWidget window;
        auto* edit = new LabeledEdit(QStringLiteral("Username"), &window);
        QCOMPARE(edit->labelText(), QStringLiteral("Username"));
        QCOMPARE(edit->label()->buddy(), edit);
        QCOMPARE(edit->label()->parentWidget(), &window);

        window.show();
        edit->hide();
        QVERIFY(!edit->label()->isVisible());
        edit->show();
        QVERIFY(edit->label()->isVisible());
        edit->setEnabled(false);
        QVERIFY(!edit->label()->isEnabled());
    }

    void labelOfAnEditOutsideAWindowGoesWithIt()
    {
        QPointer<QLabel> label;
        {
            LabeledEdit edit(QStringLiteral("Email"));
            label = edit.label();
            QVERIFY(label);
        }
        QVERIFY(label.isNull());
    }

    void stringGridRowZeroIsTheTitleRow()
    {
        StringGrid grid;
        grid.setColCount(3);
        grid.setRowCount(4);
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.QTableWidget::rowCount(), 3);
        QCOMPARE(grid.colCount(), 3);
        QCOMPARE(grid.fixedRows(), 1);

        grid.setCell(1, 0, QStringLiteral("Object"));
        grid.setCell(2, 3, QStringLiteral("last row"));
        grid.setCell(0, 1, QStringLiteral("first row"));
        QCOMPARE(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Object"));
        QCOMPARE(grid.item(2, 2)->text(), QStringLiteral("last row"));
        QCOMPARE(grid.item(0, 0)->text(), QStringLiteral("first row"));
        QCOMPARE(grid.cell(1, 0), QStringLiteral("Object"));
        QCOMPARE(grid.cell(2, 3), QStringLiteral("last row"));
        QCOMPARE(grid.cell(2, 2), QString());

        // Outside the grid nothing is stored.
        grid.setCell(3, 1, QStringLiteral("x"));
        grid.setCell(0, 4, QStringLiteral("x"));
        QCOMPARE(grid.colCount(), 3);
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.cell(0, 4), QString());

        grid.clearCells();
        QCOMPARE(grid.cell(2, 3), QString());
        QCOMPARE(grid.cell(1, 0), QStringLiteral("Object"));
        QCOMPARE(grid.rowCount(), 4);
    }

    void stringGridNewColumnsHaveBlankTitlesAndTheDefaultWidth()
    {
        StringGrid grid;
        grid.setColCount(2);
        grid.setDefaultColWidth(90);
        grid.setColWidth(1, 120);
        grid.setColCount(4);
        QCOMPARE(grid.colWidth(0), 90);
        QCOMPARE(grid.colWidth(1), 120);
        QCOMPARE(grid.colWidth(3), 90);
        QCOMPARE(grid.model()->headerData(3, Qt::Horizontal).toString(), QString());
    }

    void stringGridCurrentCellUsesGridRows()
    {
        StringGrid grid;
        grid.setColCount(3);
        grid.setRowCount(5);
        QCOMPARE(grid.currentCellRow(), -1);
        grid.moveToCell(2, 4);
        QCOMPARE(grid.currentCellCol(), 2);
        QCOMPARE(grid.currentCellRow(), 4);
        QCOMPARE(grid.currentRow(), 3);
    }

    void stringGridFixedColumnsAreNotEdited()
    {
        StringGrid grid;
        grid.setColCount(3);
        grid.setRowCount(3);
        grid.setFixedCols(1);
        grid.setCell(0, 1, QStringLiteral("1"));
        grid.setCell(1, 1, QStringLiteral("typed"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const auto editors = [&] { return grid.viewport()->findChildren<QLineEdit*>().size(); };
        grid.edit(grid.model()->index(0, 0));
        QCOMPARE(editors(), 0);
        grid.edit(grid.model()->index(0, 1));
        QCOMPARE(editors(), 1);
    }

    void stringGridReportsEveryChangeOfTheEditedText()
    {
        StringGrid grid;
        grid.setColCount(3);
        grid.setRowCount(3);
        grid.setFixedCols(1);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QStringList heldWhenTold;
        connect(&grid, &StringGrid::editTextChanged, &grid, [&](int col, int row, const QString& text) {
            heldWhenTold << QStringLiteral("%1,%2:%3|%4").arg(col).arg(row).arg(text, grid.cell(col, row));
        });
        grid.moveToCell(2, 2);
        QTest::keyClicks(&grid, "a");   // typing opens the editor on the current cell
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "c");
        // Typing in the middle stays in the middle: the stored text is not written back.
        QTest::keyClick(editor, Qt::Key_Left);
        QTest::keyClicks(editor, "b");
        QCOMPARE(editor->cursorPosition(), 2);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(heldWhenTold, (QStringList{"2,2:a|a", "2,2:ac|ac", "2,2:abc|abc", "2,2:ac|ac"}));
        QCOMPARE(grid.cell(2, 2), QStringLiteral("ac"));
    }

    void stringGridFixedColumnsNeverBecomeCurrent()
    {
        StringGrid grid;
        grid.setColCount(4);
        grid.setRowCount(4);
        grid.setFixedCols(2);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        grid.moveToCell(3, 2);
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(grid.currentCellCol(), 2);
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(grid.currentCellCol(), 2);
        QTest::keyClick(&grid, Qt::Key_Home);
        QCOMPARE(grid.currentCellCol(), 2);
        const QRect fixedCell = grid.visualRect(grid.model()->index(0, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixedCell.center());
        QCOMPARE(grid.currentCellCol(), 2);
        QCOMPARE(grid.currentCellRow(), 2);
        const QRect typedCell = grid.visualRect(grid.model()->index(0, 3));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, typedCell.center());
        QCOMPARE(grid.currentCellCol(), 3);
        QCOMPARE(grid.currentCellRow(), 1);
    }

    void comboIdsAndSilentSelection()
    {
        QComboBox combo;
        QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
        QCOMPARE(comboId(&combo), NoComboId);

        combo.addItem(QStringLiteral("All"), 0);
        combo.addItem(QStringLiteral("Alpha"), 7);
        combo.addItem(QStringLiteral("Beta"), 9);
        changes.clear();

        QVERIFY(selectComboId(&combo, 9));
        QCOMPARE(combo.currentText(), QStringLiteral("Beta"));
        QCOMPARE(comboId(&combo), 9);
        QVERIFY(selectComboId(&combo, 0));
        QCOMPARE(comboId(&combo), 0);
        QVERIFY(!selectComboId(&combo, 8));
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(comboId(&combo), NoComboId);
        QCOMPARE(changes.count(), 0);
    }

    void dataSourceShowsTheQueryRows()
    {
        auto connection = testsupport::connect(testsupport::serverSettings());
        db::Query query(*connection);
        openSample(query, 3);
        DataSource source(query, sampleColumns());
        source.refresh();

        QCOMPARE(source.rowCount(), 3);
        QCOMPARE(source.columnCount(), 4);
        QCOMPARE(source.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Company Name"));
        QCOMPARE(source.data(source.index(0, 0)).toString(), QStringLiteral("1"));
        QCOMPARE(source.data(source.index(0, 1)).toString(), QStringLiteral("Alpha"));
        QCOMPARE(source.data(source.index(0, 2)).toString(), QStringLiteral("05/03/2021"));
        QCOMPARE(source.data(source.index(0, 3)).toString(), QStringLiteral("12.5"));
        QCOMPARE(source.data(source.index(1, 3)).toString(), QStringLiteral("-1500"));
        QCOMPARE(source.data(source.index(2, 3)).toString(), QString());   // NULL
        const auto alignment = [&](int column) {
            return Qt::Alignment(source.data(source.index(0, column), Qt::TextAlignmentRole).toInt())
                & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(alignment(3), Qt::AlignRight);
        QCOMPARE(alignment(1), Qt::AlignLeft);

        query.close();
        source.refresh();
        QCOMPARE(source.rowCount(), 0);
    }

    void dataSourceCurrentRowFollowsTheQueryAndBack()
    {
        auto connection = testsupport::connect(testsupport::serverSettings());
        db::Query query(*connection);
        openSample(query, 3);
        DataSource source(query, sampleColumns());
        QTableView view;
        source.attach(&view);
        source.refresh();
        QCOMPARE(view.columnWidth(0), 40);
        QCOMPARE(view.columnWidth(1), 95);
        QCOMPARE(view.currentIndex().row(), 0);

        view.setCurrentIndex(source.index(2, 1));
        QCOMPARE(query.recNo(), 2);

        QVERIFY(query.locate(QStringLiteral("id"), {2}));
        source.showCurrentRecord();
        QCOMPARE(view.currentIndex().row(), 1);

        openSample(query, 1);
        source.refresh();
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(view.currentIndex().row(), 0);
    }

    void dataSourceRefusesAResultWithoutItsField()
    {
        auto connection = testsupport::connect(testsupport::serverSettings());
        db::Query query(*connection);
        query.sql() << "SELECT 1 AS id";
        query.open();
        DataSource source(query, sampleColumns());
        try {
            source.refresh();
            QFAIL("refresh() accepted a result without the shown fields");
        } catch (const db::DbError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("company name")),
                     qPrintable(error.message()));
        }
        QCOMPARE(source.rowCount(), 1);
        QCOMPARE(source.data(source.index(0, 1)), QVariant());
    }

private:
    static QVector<DataColumn> sampleColumns()
    {
        return {
            {QStringLiteral("id"), QStringLiteral("Id"), 40, {}},
            {QStringLiteral("company name"), QStringLiteral("Company Name"), 95, {}},
            {QStringLiteral("transaction date"), QStringLiteral("Journal Entry Date"), 108, {}},
            {QStringLiteral("debit amount"), QStringLiteral("Debit Amount"), 78, {}},
        };
    }

    // Up to three rows of literal values of the kinds a grid shows.
    static void openSample(db::Query& query, int rows)
    {
        const QStringList all = {
            "SELECT 1 AS id, 'Alpha' AS `company name`, CAST('2021-03-05' AS DATE) AS "
            "`transaction date`, CAST(12.5 AS DECIMAL(15,4)) AS `debit amount`",
            "SELECT 2, 'Beta', CAST('2021-12-25' AS DATE), CAST(-1500 AS DECIMAL(15,4))",
            "SELECT 3, 'Gamma', NULL, NULL",
        };
        query.close();
        query.setSql({all.mid(0, rows).join(QStringLiteral(" UNION ALL "))});
        query.open();
    }
};

QTEST_MAIN(TestGuiWidgets)
#include "tst_gui_widgets.moc"
