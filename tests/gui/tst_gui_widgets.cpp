// The small widgets the windows are built from: labelled edit box, string grid addressing,
// drop-down lists with ids, the date picker as it is typed into, and the data-aware grid model
// over a real query.

#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// A dialog with an edit box, a date picker and another edit box, in that tab order, and a
// default button; the picker holds `date` and has the focus, entered with Tab as a user does.
struct DatePickerForm {
    // Builds, shows and activates the form, then enters the picker. A failure here is recorded by
    // qFail() but does not stop the constructor or the test that called it.
    explicit DatePickerForm(const QDate& date)
    {
        // Widgets join the tab order as they are created under the dialog, so this sequence puts
        // the picker between the two edit boxes.
        before = new QLineEdit(&dialog);
        picker = new DateEdit(&dialog);
        after = new QLineEdit(&dialog);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        picker->setDate(date);
        before->move(0, 0);
        picker->move(0, 30);
        after->move(0, 60);
        ok->move(0, 90);
        dialog.show();
        dialog.activateWindow();
        // Keyboard focus needs an active window; without this wait the focus checks would depend
        // on the window system's timing.
        if (!QTest::qWaitForWindowActive(&dialog))
            QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
        // The focus starts one box earlier and moves on with a real Tab, because a direct
        // setFocus() on the picker would give it another focus reason than the keyboard does.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        if (!picker->hasFocus())
            QTest::qFail("Tab did not reach the date picker", __FILE__, __LINE__);
    }

    // Parent of the four widgets below, which it deletes; the pointers are valid only as long as
    // the form lives.
    QDialog dialog;
    QLineEdit* before;
    DateEdit* picker;
    QLineEdit* after;
    QPushButton* ok;
};

// The grid, combo and date picker tests work on widgets alone, while the dataSource tests also
// need a database connection. Each test builds its own objects, so none depends on what another
// left behind.
class TestGuiWidgets : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before the first test. Fixing the default locale keeps results that depend
    // on it from varying with the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void labeledEditCarriesItsCaption()
    {
        QWidget window;
        auto* edit = new LabeledEdit(QStringLiteral("Username"), &window);
        QCOMPARE(edit->labelText(), QStringLiteral("Username"));
        QCOMPARE(edit->label()->buddy(), edit);
        // The label is a sibling of the edit box, not its child, so Qt does not hide or disable it
        // along with the box. The checks below cover LabeledEdit passing those changes on.
        QCOMPARE(edit->label()->parentWidget(), &window);

        // isVisible() is true only when the window is shown as well, so the window has to come
        // first.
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
        // QPointer turns null when its object is destroyed. With no parent window to delete the
        // label, it would outlive the edit box unless the box takes care of it.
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
        // The qualified call reaches the base class count, which leaves out the title row: 4 grid
        // rows are 3 table rows.
        QCOMPARE(grid.QTableWidget::rowCount(), 3);
        QCOMPARE(grid.colCount(), 3);
        QCOMPARE(grid.fixedRows(), 1);

        // setCell() and cell() take the column first and count the title as row 0, while item()
        // takes the row first and starts below the title. So setCell(2, 3) lands in item(2, 2),
        // since row 3 - 1 = 2.
        grid.setCell(1, 0, QStringLiteral("Object"));
        grid.setCell(2, 3, QStringLiteral("last row"));
        grid.setCell(0, 1, QStringLiteral("first row"));
        QCOMPARE(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Object"));
        QCOMPARE(grid.item(2, 2)->text(), QStringLiteral("last row"));
        QCOMPARE(grid.item(0, 0)->text(), QStringLiteral("first row"));
        QCOMPARE(grid.cell(1, 0), QStringLiteral("Object"));
        QCOMPARE(grid.cell(2, 3), QStringLiteral("last row"));
        // A cell that was never set reads as an empty string.
        QCOMPARE(grid.cell(2, 2), QString());

        // Outside the grid nothing is stored.
        grid.setCell(3, 1, QStringLiteral("x"));
        // With 3 columns and 4 rows, column 3 and row 4 are the first ones past the end; writing
        // there must not make the grid grow.
        grid.setCell(0, 4, QStringLiteral("x"));
        QCOMPARE(grid.colCount(), 3);
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.cell(0, 4), QString());

        // Clears the body only: the title row keeps its text and the grid its size.
        grid.clearCells();
        QCOMPARE(grid.cell(2, 3), QString());
        QCOMPARE(grid.cell(1, 0), QStringLiteral("Object"));
        QCOMPARE(grid.rowCount(), 4);
    }

    void stringGridNewColumnsHaveBlankTitlesAndTheDefaultWidth()
    {
        StringGrid grid;
        grid.setColCount(2);
        // The default width is set while there are two columns, and has to reach both the existing
        // column 0 and the later column 3. The 120 given to column 1 by itself has to survive the
        // adding of columns.
        grid.setDefaultColWidth(90);
        grid.setColWidth(1, 120);
        grid.setColCount(4);
        QCOMPARE(grid.colWidth(0), 90);
        QCOMPARE(grid.colWidth(1), 120);
        QCOMPARE(grid.colWidth(3), 90);
        // A QTableWidget column without a header item shows its number, here 4, so a blank title
        // has to be set up for new columns.
        QCOMPARE(grid.model()->headerData(3, Qt::Horizontal).toString(), QString());
    }

    void stringGridCurrentCellUsesGridRows()
    {
        StringGrid grid;
        grid.setColCount(3);
        grid.setRowCount(5);
        // With no current cell the base class reports -1. Adding one for the title row would turn
        // that into 0, which is the title row itself, so -1 has to be kept as it is.
        QCOMPARE(grid.currentCellRow(), -1);
        grid.moveToCell(2, 4);
        QCOMPARE(grid.currentCellCol(), 2);
        QCOMPARE(grid.currentCellRow(), 4);
        // The base class still counts without the title row, so grid row 4 is its row 3.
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

        // An open cell editor is a QLineEdit inside the viewport, so counting those tells whether
        // edit() opened one.
        const auto editors = [&] { return grid.viewport()->findChildren<QLineEdit*>().size(); };
        // Column 0 is fixed and must refuse the editor even when edit() is called directly; column
        // 1, in the same row, accepts it.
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
            // Records the signal's text next to what the cell holds at that moment. Equal halves,
            // as in "2,2:a|a", show that the cell is updated before the signal goes out, so a
            // receiver may read the grid.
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
        // The text was "ac" with the cursor at 1 after Left; "b" makes it "abc" with the cursor at
        // 2. Writing the cell's text back into the editor would have put the cursor at the end, 3.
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
        // Columns 0 and 1 are fixed, so column 2 is the leftmost one that can be current.
        grid.setFixedCols(2);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        grid.moveToCell(3, 2);
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(grid.currentCellCol(), 2);
        // Already at column 2, so the second Left and then Home must leave the current cell where
        // it is.
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(grid.currentCellCol(), 2);
        QTest::keyClick(&grid, Qt::Key_Home);
        QCOMPARE(grid.currentCellCol(), 2);
        // A click on a fixed cell is ignored completely: neither the column nor the row follows
        // it, so the current cell stays at column 2, row 2.
        const QRect fixedCell = grid.visualRect(grid.model()->index(0, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixedCell.center());
        QCOMPARE(grid.currentCellCol(), 2);
        QCOMPARE(grid.currentCellRow(), 2);
        // Model row 0 is grid row 1, which is what currentCellRow() has to report after the click.
        const QRect typedCell = grid.visualRect(grid.model()->index(0, 3));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, typedCell.center());
        QCOMPARE(grid.currentCellCol(), 3);
        QCOMPARE(grid.currentCellRow(), 1);
    }

    void stringGridEscapeTakesBackTheCellsText()
    {
        StringGrid grid;
        grid.setColCount(3);
        grid.setRowCount(3);
        grid.setFixedCols(1);
        grid.setCell(2, 1, QStringLiteral("100"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QStringList told;
        connect(&grid, &StringGrid::editTextChanged, &grid,
                [&](int, int, const QString& text) { told << text; });
        grid.setFocus();
        grid.moveToCell(2, 1);
        grid.edit(grid.currentIndex());
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, "45");
        // Typing is stored key by key, so the cell already holds 10045 before Escape. Taking the
        // edit back therefore means restoring the cell as well as the editor's text.
        QCOMPARE(grid.cell(2, 1), QStringLiteral("10045"));

        // Twice, as a user does who sees nothing happen.
        for (int press = 1; press <= 2; ++press) {
            // Escape would normally close the editor of an item view. Here it stays open with
            // "100" restored, the cursor at the end and nothing selected, and a second press has
            // to find and leave the same state.
            QTest::keyClick(editor, Qt::Key_Escape);
            QCOMPARE(grid.cell(2, 1), QStringLiteral("100"));
            QCOMPARE(editor->text(), QStringLiteral("100"));
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->cursorPosition(), 3);
            QVERIFY(!editor->hasSelectedText());
        }
        QCOMPARE(told.last(), QStringLiteral("100"));   // the window recomputes what follows the cell
        QTest::keyClicks(editor, "7");   // the next key adds to the text instead of replacing it
        QCOMPARE(grid.cell(2, 1), QStringLiteral("1007"));
    }

    // Each row gives the date held at first, the keys typed, the text before the picker is left
    // and the date after it. The last two differ in form: "1/2/2026" stays as typed until Tab
    // rewrites it as 01/02/2026.
    void dateTyped_data()
    {
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");   // while the picker still has the focus
        QTest::addColumn<QDate>("date");      // once it is left
        const QDate december(2026, 12, 16);
        QTest::newRow("day and month in full, with separators") << december << "15/11/2026" << "15/11/2026"
                                                                << QDate(2026, 11, 15);
        QTest::newRow("leading zeros, with separators") << december << "01/01/2026" << "01/01/2026"
                                                        << QDate(2026, 1, 1);
        QTest::newRow("digits only") << december << "15112026" << "15/11/2026" << QDate(2026, 11, 15);
        QTest::newRow("one-digit day and month") << december << "1/2/2026" << "1/2/2026" << QDate(2026, 2, 1);
        // No day starts with 4 and has two digits, so the 4 completes the day and the cursor moves
        // on by itself; the "/" that follows must not skip the month. The 5 does the same for the
        // month.
        QTest::newRow("separators after parts that moved on by themselves")
            << december << "4/5/2026" << "4/5/2026" << QDate(2026, 5, 4);
        QTest::newRow("dots as separators") << december << "15.11.2026" << "15/11/2026" << QDate(2026, 11, 15);
        // April has no 31st, so the day cannot be judged against the month still held; the parts
        // are checked together once the picker is left.
        QTest::newRow("31/12 typed over an April date") << QDate(2026, 4, 5) << "31/12/2026" << "31/12/2026"
                                                        << QDate(2026, 12, 31);
        QTest::newRow("30/01 typed over a February date") << QDate(2026, 2, 5) << "30/01/2026" << "30/01/2026"
                                                          << QDate(2026, 1, 30);
        // 29/02 does not exist in 2026, the year still held while the day and month are typed; it
        // becomes a date only with 2028.
        QTest::newRow("29/02 of a leap year typed over 2026") << QDate(2026, 3, 5) << "29/02/2028" << "29/02/2028"
                                                              << QDate(2028, 2, 29);
        // Parts that were not typed keep their old values, so only the day changes from 16 to 7.
        QTest::newRow("only the day") << december << "7" << "7/12/2026" << QDate(2026, 12, 7);
        // "15" completes the day, the first "/" is passed over, and the second leaves the month
        // untouched at 12 and goes to the year.
        QTest::newRow("a second separator moves on from the month") << december << "15//2027" << "15/12/2027"
                                                                    << QDate(2027, 12, 15);
        // After the 3, the 2 would make 32 and is dropped; the 0 then makes 30, which completes
        // the day.
        QTest::newRow("day 32 is not taken") << december << "320/5/2026" << "30/5/2026" << QDate(2026, 5, 30);
        // Not dates: shown as typed, and the picker keeps the date it had.
        QTest::newRow("31/02 is refused") << QDate(2026, 3, 5) << "31/02/2026" << "31/02/2026" << QDate(2026, 3, 5);
        QTest::newRow("digits only, 31/02 is refused") << QDate(2026, 3, 5) << "31022026" << "31/02/2026"
                                                       << QDate(2026, 3, 5);
        QTest::newRow("29/02 of a common year is refused") << december << "29/02/2027" << "29/02/2027" << december;
        // Two digits are not completed to a year of this century: 26 stays 26 and the old date is
        // kept.
        QTest::newRow("a year of two digits is refused") << december << "15/11/26" << "15/11/26" << december;
    }

    // Typed with real key presses into a picker that the keyboard entered, then left with Tab.
    void dateTyped()
    {
        QFETCH(QDate, before);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, date);
        DatePickerForm form(before);
        // Each key goes to whichever widget has the focus at that moment, as on a real keyboard,
        // so a picker that gave the focus away too early would lose the rest of the text.
        for (QChar c : typed)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QCOMPARE(form.picker->text(), shown);
        QVERIFY(form.picker->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(form.after->hasFocus());
        // Leaving the picker settles the typing: a real date is taken, otherwise the old one
        // returns. The text is compared too, because a refused entry must not stay on show.
        QCOMPARE(form.picker->date(), date);
        QCOMPARE(form.picker->text(), date.toString(QStringLiteral("dd/MM/yyyy")));
    }

    void enterOnATypedDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("pressedOk");
        QTest::newRow("a date") << "15/11/2026" << QDate(2026, 11, 15) << true;
        QTest::newRow("not a date") << "31/02/2026" << QDate(2026, 3, 5) << false;
    }

    // Enter presses the dialog's default button with the typed date; on a refused date it only
    // shows the date kept, so nothing goes on with a date nobody typed.
    void enterOnATypedDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(bool, pressedOk);
        DatePickerForm form(QDate(2026, 3, 5));
        // Stays invalid unless the button is clicked, so it records both whether OK was pressed
        // and which date the picker gave at that moment. The typed date has to be taken over
        // before the click is sent.
        QDate dateWhenPressed;
        connect(form.ok, &QPushButton::clicked, form.picker, [&] { dateWhenPressed = form.picker->date(); });
        QTest::keyClicks(form.picker, typed);
        QTest::keyClick(form.picker, Qt::Key_Return);
        QCOMPARE(dateWhenPressed.isValid(), pressedOk);
        if (pressedOk)
            QCOMPARE(dateWhenPressed, date);
        QCOMPARE(form.picker->date(), date);
        QCOMPARE(form.picker->text(), date.toString(QStringLiteral("dd/MM/yyyy")));
    }

    void tabAndShiftTabLeaveTheDatePickerAtOnce_data()
    {
        QTest::addColumn<int>("part");   // where the cursor is when the key is pressed
        QTest::newRow("day") << 0;
        QTest::newRow("month") << 1;
        QTest::newRow("year") << 2;
    }

    void tabAndShiftTabLeaveTheDatePickerAtOnce()
    {
        QFETCH(int, part);
        DatePickerForm form(QDate(2026, 3, 5));
        // The part numbers are the picker's section indexes. From the day and month too, Tab has
        // to leave the picker instead of going to its next part.
        form.picker->setCurrentSectionIndex(part);
        QTest::keyClick(form.picker, Qt::Key_Tab);
        QVERIFY(form.after->hasFocus());
        // Shift+Tab can arrive as Key_Tab with Shift, as here, or as Key_Backtab, as below.
        QTest::keyClick(form.after, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(form.picker->hasFocus());
        // Set once more, because coming back into the picker may have put the cursor in another
        // part.
        form.picker->setCurrentSectionIndex(part);
        QTest::keyClick(form.picker, Qt::Key_Backtab);
        QVERIFY(form.before->hasFocus());
        QCOMPARE(form.picker->date(), QDate(2026, 3, 5));
    }

    // The arrow keys still walk the parts and step the one the cursor is in, after typing too.
    void arrowKeysMoveBetweenAndStepTheParts()
    {
        DatePickerForm form(QDate(2026, 3, 5));
        // Entering with Tab puts the cursor in the day, so Up makes the 5th the 6th.
        QTest::keyClick(form.picker, Qt::Key_Up);
        QCOMPARE(form.picker->date(), QDate(2026, 3, 6));
        QTest::keyClicks(form.picker, "15/11/2026");
        // Typing ended in the year, so this Up steps 2026 to 2027 and leaves the day and month
        // alone.
        QTest::keyClick(form.picker, Qt::Key_Up);
        QCOMPARE(form.picker->date(), QDate(2027, 11, 15));
        // Left may need several presses to get from the year to the month; the limit of 8 lets a
        // key that does nothing fail the check below instead of looping for good.
        for (int press = 0; press < 8 && form.picker->currentSectionIndex() != 1; ++press)
            QTest::keyClick(form.picker, Qt::Key_Left);
        QCOMPARE(form.picker->currentSectionIndex(), 1);
        QTest::keyClick(form.picker, Qt::Key_Down);
        QCOMPARE(form.picker->date(), QDate(2027, 10, 15));
    }

    // Covers the typing rules without a widget: the text shown, the part the cursor is in (0 day,
    // 1 month, 2 year) and the date the parts make, starting from 05/03/2026.
    void dateTypingAlone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("part");
        QTest::addColumn<QDate>("date");   // invalid: the parts make no date
        QTest::newRow("nothing typed") << "" << "05/03/2026" << 0 << QDate(2026, 3, 5);
        // A 3 could still become 30 or 31, so the cursor stays in the day. The typed part is shown
        // without a leading zero while the others keep theirs.
        QTest::newRow("a day that may grow") << "3" << "3/03/2026" << 0 << QDate(2026, 3, 3);
        QTest::newRow("a day that cannot grow") << "4" << "4/03/2026" << 1 << QDate(2026, 3, 4);
        QTest::newRow("its separator is passed over") << "4/" << "4/03/2026" << 1 << QDate(2026, 3, 4);
        QTest::newRow("then the next one moves on") << "4//" << "4/03/2026" << 2 << QDate(2026, 3, 4);
        // "01" completes the day, 1 starts the month, and the 3 is dropped because 13 is no month.
        // The month stays at 1 and can still take 0, 1 or 2.
        QTest::newRow("month 13 is not taken") << "0113" << "01/1/2026" << 1 << QDate(2026, 1, 1);
        // A single 0 is accepted because 01 to 09 start with it; the second 0 is dropped, and a
        // month of 0 makes no date.
        QTest::newRow("month 00 is not taken") << "0100" << "01/0/2026" << 1 << QDate();
        QTest::newRow("a fifth year digit is not taken") << "0101202612" << "01/01/2026" << 2 << QDate(2026, 1, 1);
        // The year is at 20 and unfinished, so there is no date yet, although the day and month
        // are complete.
        QTest::newRow("a part of the year") << "010120" << "01/01/20" << 2 << QDate();
        QTest::newRow("letters are not taken") << "1a5" << "15/03/2026" << 1 << QDate(2026, 3, 15);
    }

    void dateTypingAlone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, part);
        QFETCH(QDate, date);
        // TypeIntoDate() returns the next state, so each result is fed into the next call,
        // starting in the day part.
        DateTyping typing = StartDateTyping(QDate(2026, 3, 5), 0);
        for (QChar c : typed)
            typing = TypeIntoDate(typing, c);
        QCOMPARE(DateTypingText(typing), text);
        QCOMPARE(typing.part, part);
        // TypedDate() gives no value when the parts make no date; value_or() turns that into the
        // invalid QDate of the data rows.
        QCOMPARE(TypedDate(typing).value_or(QDate()), date);
    }

    void comboIdsAndSilentSelection()
    {
        QComboBox combo;
        QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
        // An empty list has no current item, which has to be told apart from an item whose id is
        // 0.
        QCOMPARE(comboId(&combo), NoComboId);

        combo.addItem(QStringLiteral("All"), 0);
        combo.addItem(QStringLiteral("Alpha"), 7);
        combo.addItem(QStringLiteral("Beta"), 9);
        // Adding the first item to an empty combo box selects it and emits the signal, so the
        // count starts again before the selections under test.
        changes.clear();

        QVERIFY(selectComboId(&combo, 9));
        QCOMPARE(combo.currentText(), QStringLiteral("Beta"));
        QCOMPARE(comboId(&combo), 9);
        QVERIFY(selectComboId(&combo, 0));
        QCOMPARE(comboId(&combo), 0);
        // An unknown id clears the selection instead of leaving the old one, which would pass for
        // the id asked for.
        QVERIFY(!selectComboId(&combo, 8));
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(comboId(&combo), NoComboId);
        // None of the three selectComboId() calls may emit the signal, not even the one that ended
        // at index -1.
        QCOMPARE(changes.count(), 0);
    }

    void dataSourceShowsTheQueryRows()
    {
        // Declared before the query and the source, so it is destroyed after them; both depend on
        // what was built before them.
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
        // The field is DECIMAL(15,4), but the grid shows 12.5 without the trailing zeros.
        QCOMPARE(source.data(source.index(0, 3)).toString(), QStringLiteral("12.5"));
        QCOMPARE(source.data(source.index(1, 3)).toString(), QStringLiteral("-1500"));
        QCOMPARE(source.data(source.index(2, 3)).toString(), QString());   // NULL
        const auto alignment = [&](int column) {
            // The role returns horizontal and vertical flags in one number; the mask leaves only
            // the horizontal part for the comparison.
            return Qt::Alignment(source.data(source.index(0, column), Qt::TextAlignmentRole).toInt())
                & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(alignment(3), Qt::AlignRight);
        QCOMPARE(alignment(1), Qt::AlignLeft);

        // The source is refreshed after the query is closed, and has to show no rows then instead
        // of the old three.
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
        // Both widths come from sampleColumns(); these titles are meant to fit, so the designed
        // widths stand.
        QCOMPARE(view.columnWidth(0), 40);
        QCOMPARE(view.columnWidth(1), 130);
        QCOMPARE(view.currentIndex().row(), 0);

        view.setCurrentIndex(source.index(2, 1));
        // From view to query: recNo() counts from 0 like the view's rows, so the third row is
        // record 2.
        QCOMPARE(query.recNo(), 2);

        // From query to view: id 2 is the second record. locate() moves only the query, and
        // showCurrentRecord() brings the view to row 1.
        QVERIFY(query.locate(QStringLiteral("id"), {2}));
        source.showCurrentRecord();
        QCOMPARE(view.currentIndex().row(), 1);

        // The new result has one row, so the old current row 1 is gone and refresh() has to start
        // again at row 0.
        openSample(query, 1);
        source.refresh();
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(view.currentIndex().row(), 0);
    }

    void dataSourceRefusesAResultWithoutItsField()
    {
        auto connection = testsupport::connect(testsupport::serverSettings());
        db::Query query(*connection);
        // The result has the field id but none of the other three columns the source is set up to
        // show.
        query.sql() << "SELECT 1 AS id";
        query.open();
        DataSource source(query, sampleColumns());
        try {
            source.refresh();
            QFAIL("refresh() accepted a result without the shown fields");
        } catch (const db::DbError& error) {
            // The message has to name a missing field, so that the faulty query can be found from
            // the error alone.
            QVERIFY2(error.message().contains(QStringLiteral("company name")),
                     qPrintable(error.message()));
        }
        QCOMPARE(source.rowCount(), 1);
        // After the exception the model can still be asked for data: the row is counted, and the
        // column without a field gives an empty QVariant.
        QCOMPARE(source.data(source.index(0, 1)), QVariant());
    }

    // A column designed narrower than its title shows the title whole, at the view's font and
    // at a larger one given later; one designed wider keeps its width.
    void dataSourceColumnsAreNoNarrowerThanTheirTitles()
    {
        auto connection = testsupport::connect(testsupport::serverSettings());
        db::Query query(*connection);
        openSample(query, 1);
        // The first column is designed far wider than its title and the second, at 20, far
        // narrower, so one has to keep its width and the other has to grow.
        DataSource source(query, {{QStringLiteral("id"), QStringLiteral("Id"), 150, {}},
                                  {QStringLiteral("company name"), QStringLiteral("Name of the company"), 20, {}}});
        QTableView view;
        const QFontMetrics design(view.font());
        source.attach(&view);
        source.refresh();
        QCOMPARE(view.columnWidth(0), 150);
        // Strictly wider than the text, because a header section also needs room for its margins.
        QVERIFY(view.columnWidth(1) > design.horizontalAdvance(QStringLiteral("Name of the company")));
        const int before = view.columnWidth(1);

        QFont larger = view.font();
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        // There is no refresh() between this and the checks, so the source has to react to the
        // view's change of font by itself.
        view.setFont(larger);
        QVERIFY(view.columnWidth(1) > QFontMetrics(larger).horizontalAdvance(QStringLiteral("Name of the company")));
        QVERIFY(view.columnWidth(1) > before);
        QCOMPARE(view.columnWidth(0), 150);
    }

    // A view closed while the source shown in it lives on: the view's title row is hidden and
    // destroyed after the view itself has stopped being a table view, and the source hears of
    // both. The source then goes on without a view, and shown again in a new one it widens the
    // columns at that view's font.
    void dataSourceOutlivesItsView_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("view on the screen") << true;
        QTest::newRow("view never shown") << false;
    }

    void dataSourceOutlivesItsView()
    {
        QFETCH(bool, shown);
        auto connection = testsupport::connect(testsupport::serverSettings());
        db::Query query(*connection);
        openSample(query, 3);
        DataSource source(query, {{QStringLiteral("id"), QStringLiteral("Id"), 40, {}},
                                  {QStringLiteral("company name"), QStringLiteral("Name of the company"), 20, {}}});
        // Made with new so that it can be deleted while the source lives; a local declared after
        // the source would go only at the end of the test.
        auto* first = new QTableView;
        source.attach(first);
        source.refresh();
        if (shown)
            first->show();
        delete first;
        // The source has to drop its pointer, as the calls below would otherwise work on a deleted
        // view.
        QVERIFY(!source.view());

        // Moving, showing the record, reopening and refreshing all have to work without a view;
        // the model itself still follows the query and reports 2 rows.
        QVERIFY(query.locate(QStringLiteral("id"), {3}));
        source.showCurrentRecord();
        openSample(query, 2);
        source.refresh();
        QCOMPARE(source.rowCount(), 2);

        QTableView second;
        source.attach(&second);
        source.refresh();
        QCOMPARE(second.currentIndex().row(), 0);
        QFont larger = second.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        // Widening at this font shows that the source follows the second view's title row and not
        // just the first one's.
        second.setFont(larger);
        QVERIFY(second.columnWidth(1) > QFontMetrics(larger).horizontalAdvance(QStringLiteral("Name of the company")));
    }

private:
    // The order gives the column numbers used in the tests, and the field names have to match the
    // aliases in openSample().
    static QVector<DataColumn> sampleColumns()
    {
        return {
            {QStringLiteral("id"), QStringLiteral("Id"), 40, {}},
            {QStringLiteral("company name"), QStringLiteral("Company Name"), 130, {}},
            {QStringLiteral("transaction date"), QStringLiteral("Journal Entry Date"), 108, {}},
            {QStringLiteral("debit amount"), QStringLiteral("Debit Amount"), 78, {}},
        };
    }

    // Up to three rows of literal values of the kinds a grid shows.
    static void openSample(db::Query& query, int rows)
    {
        // Only the first SELECT names the fields; the others are matched to it by position. Any
        // selection of rows therefore has to begin with it.
        const QStringList all = {
            "SELECT 1 AS id, 'Alpha' AS `company name`, CAST('2021-03-05' AS DATE) AS "
            "`transaction date`, CAST(12.5 AS DECIMAL(15,4)) AS `debit amount`",
            "SELECT 2, 'Beta', CAST('2021-12-25' AS DATE), CAST(-1500 AS DECIMAL(15,4))",
            "SELECT 3, 'Gamma', NULL, NULL",
        };
        query.close();
        // Takes the first `rows` statements, so 2 gives Alpha and Beta. It has to be at least 1,
        // since 0 would leave no statement to open.
        query.setSql({all.mid(0, rows).join(QStringLiteral(" UNION ALL "))});
        query.open();
    }
};

// Supplies main() with a QApplication for the widgets. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestGuiWidgets)
#include "tst_gui_widgets.moc"
