// The edit-box forms of the value checks: the exact message, the page switch and where the
// focus lands; and the e-mail pattern on its own.

#include "platform/ui/LabeledEdit.h"
#include "shared/gui/EditChecks.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The expected messages are put together from these pieces and compared as whole texts. Each extra
// line brings its own leading carriage return, so the pieces are simply added in the order length,
// numbers, invalid words.
const QString NotValid = QStringLiteral("The value you supplied for Username is not valid.");
const QString LengthLine = QStringLiteral(
    "\r -  The value must contain at least 3 characters and not any leading zeros or spaces.");
const QString NumbersLine = QStringLiteral("\r -  The value must contain only numbers.");
// Ends in a colon and a blank; the rows add the words found, separated by a comma and a blank.
const QString InvalidsLine =
    QStringLiteral("\r -  The value contains the following invalid words/characters: ");

// A window with an edit box "Name" above two pages; the box under test is on the second page.
struct CheckForm {
    // Owns the other widgets through Qt's parent links, so the plain pointers below need no delete
    // and are valid only as long as the form lives.
    QWidget window;
    LabeledEdit* other;
    QTabWidget* pages;
    QWidget* firstSheet;
    QWidget* secondSheet;
    LabeledEdit* edit;

    explicit CheckForm(const QString& caption)
    {
        other = new LabeledEdit(QStringLiteral("Name"), &window);
        pages = new QTabWidget(&window);
        firstSheet = new QWidget;
        secondSheet = new QWidget;
        // `addTab` takes over the parentless sheets. The first page added becomes the current one,
        // so a new form stands on index 0 and the box under test, on index 1, is hidden until
        // something switches.
        pages->addTab(firstSheet, QStringLiteral("First"));
        pages->addTab(secondSheet, QStringLiteral("Second"));
        edit = new LabeledEdit(caption, secondSheet);
        auto* sheetLayout = new QVBoxLayout(secondSheet);
        sheetLayout->addWidget(edit->label());
        sheetLayout->addWidget(edit);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other->label());
        layout->addWidget(other);
        layout->addWidget(pages);
        window.resize(300, 240);
        window.show();
        window.activateWindow();
    }

    // Gives every test the same start: the window active and the focus on `other`, so that a later
    // focus on `edit` can only come from the check. Without the active window
    // `QApplication::focusWidget()` would not report the box, hence the wait first. Call it after
    // any page switch the test makes itself.
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        other->setFocus();
        return QApplication::focusWidget() == other;
    }
};

} // namespace

// Runs the checks against a real, shown form with the message box scripted. For a slot with a
// `_data` partner, Qt Test runs the slot once per row. Each slot that needs a form builds its own,
// so page, focus and text do not carry over between rows.
class TestGuiEditChecks : public QObject {
    Q_OBJECT

private slots:
    void toetsTextMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onlyNumbers");
        QTest::addColumn<bool>("invalids");
        QTest::addColumn<bool>("deadSpace");
        QTest::addColumn<QString>("message");   // empty: the text passes

        QTest::newRow("long enough") << "abc" << false << false << false << QString();
        QTest::newRow("too short") << "ab" << false << false << false << NotValid + LengthLine;
        // The numbers line depends on the option, not on the text: "12" holds only digits and is
        // refused for its two characters, yet the line is expected.
        QTest::newRow("too short, digits only asked")
            << "12" << true << false << false << NotValid + LengthLine + NumbersLine;
        QTest::newRow("digits") << "12345" << true << false << false << QString();
        QTest::newRow("letter among digits")
            << "12a45" << true << false << false << NotValid + LengthLine + NumbersLine;
        // In the text "Clear" stands before the angle brackets, but the words are expected in the
        // order of the list and in its spelling.
        QTest::newRow("invalid words in list order, length sufficient")
            << "Clear<x>" << false << true << false
            << NotValid + LengthLine + InvalidsLine + "<, >, clear";
        // Found twice, in two letter cases, and still expected once.
        QTest::newRow("invalid word once whatever its case")
            << "CLEARclear" << false << true << false << NotValid + LengthLine + InvalidsLine + "clear";
        QTest::newRow("too short and an invalid character")
            << "a|" << false << true << false << NotValid + LengthLine + InvalidsLine + "|";
        // Eight characters are enough for the minimum of 3, so the refusal comes from the blank
        // alone; the length line covers that case too.
        QTest::newRow("blank inside") << "jan smit" << false << false << true << NotValid + LengthLine;
        QTest::newRow("leading zero") << "0jan" << false << false << true << NotValid + LengthLine;
        // A zero is refused only at the start of the text.
        QTest::newRow("trailing zero") << "jan0" << false << false << true << QString();
        QTest::newRow("blank without the test") << "jan smit" << false << false << false << QString();
    }

    void toetsTextMessage()
    {
        QFETCH(QString, text);
        QFETCH(bool, onlyNumbers);
        QFETCH(bool, invalids);
        QFETCH(bool, deadSpace);
        QFETCH(QString, message);

        CheckForm form(QStringLiteral("Username"));
        // This call passes no page to switch to, so the second page must be in front beforehand: a
        // box on a hidden page could not take the focus that is compared at the end.
        form.pages->setCurrentWidget(form.secondSheet);
        QVERIFY(form.ready());
        form.edit->setText(text);
        ScriptedMessages msgs;
        // With nothing queued, a message for a passing text fails the test as unexpected.
        if (!message.isEmpty())
            msgs.expect(message);

        const bool passed = ToetsText(form.edit, 3, onlyNumbers, invalids, deadSpace);

        QCOMPARE(passed, message.isEmpty());
        QVERIFY(msgs.allConsumed());
        QCOMPARE(QApplication::focusWidget(), passed ? form.other : form.edit);
    }

    void toetsTextBringsTheSheetToTheFrontBeforeTheMessage()
    {
        CheckForm form(QStringLiteral("Username"));
        QVERIFY(form.ready());
        form.edit->setText(QStringLiteral("ab"));
        // Starts at -1, which is no page index, so a callback that did not run cannot be mistaken
        // for page 0.
        int pageDuringMessage = -1;
        ScriptedMessages msgs;
        // Reads the page while the message is up; looking only afterwards could not tell a switch
        // before the message from one after it.
        msgs.expect(NotValid + LengthLine, true, [&] { pageDuringMessage = form.pages->currentIndex(); });

        QVERIFY(!ToetsText(form.edit, 3, false, false, false, form.pages, form.secondSheet));

        QCOMPARE(pageDuringMessage, 1);
        QCOMPARE(form.pages->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), form.edit);
    }

    // The pages are passed in, but a check that succeeds must use neither them nor the focus. No
    // message is queued, so any that appears fails the test.
    void passingCheckLeavesThePageAlone()
    {
        CheckForm form(QStringLiteral("Username"));
        QVERIFY(form.ready());
        form.edit->setText(QStringLiteral("jan@example.com"));
        ScriptedMessages msgs;

        QVERIFY(ToetsText(form.edit, 3, false, false, false, form.pages, form.secondSheet));
        QVERIFY(ToetsEmail(form.edit, 3, false, false, false, form.pages, form.secondSheet));
        // The e-mail address is no whole number, so the box needs a new text before the third
        // check.
        form.edit->setText(QStringLiteral("12"));
        QVERIFY(ToetsGetal(form.edit, false, false, form.pages, form.secondSheet));

        QCOMPARE(form.pages->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), form.other);
    }

    void toetsGetal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowNul");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<bool>("passes");

        QTest::newRow("positive") << "42" << false << false << true;
        QTest::newRow("zero refused") << "0" << false << false << false;
        QTest::newRow("zero allowed") << "0" << true << false << true;
        QTest::newRow("negative refused") << "-5" << false << false << false;
        QTest::newRow("negative allowed") << "-5" << false << true << true;
        // Both allowances are on, so the refusal is because the text is no number, not because of
        // its sign or value.
        QTest::newRow("empty") << "" << true << true << false;
        QTest::newRow("letter") << "12a" << true << true << false;
        // One more than 2147483647, the largest 32-bit signed number.
        QTest::newRow("out of range") << "2147483648" << true << true << false;
    }

    void toetsGetal()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowNul);
        QFETCH(bool, allowNegative);
        QFETCH(bool, passes);

        CheckForm form(QStringLiteral("Cost Centre Number"));
        QVERIFY(form.ready());
        form.edit->setText(text);
        int pageDuringMessage = -1;
        ScriptedMessages msgs;
        // The message is queued only for a refused row, and its callback notes the page. A refusal
        // must thus show page 1 already during the message and leave the focus on the box; a pass
        // leaves page 0 and the focus on `other`.
        if (!passes) {
            msgs.expect(QStringLiteral("The value you supplied for Cost Centre Number is not valid."),
                        true, [&] { pageDuringMessage = form.pages->currentIndex(); });
        }

        QCOMPARE(ToetsGetal(form.edit, allowNul, allowNegative, form.pages, form.secondSheet),
                 passes);

        QVERIFY(msgs.allConsumed());
        QCOMPARE(form.pages->currentIndex(), passes ? 0 : 1);
        QCOMPARE(QApplication::focusWidget(), passes ? form.other : form.edit);
        if (!passes)
            QCOMPARE(pageDuringMessage, 1);
    }

    // "a@" has two characters where 3 are required, so the length message is expected and not the
    // one about the address. Although the pages are passed in, the form is expected to stay on
    // page 0.
    void toetsEmailFailsOnTheTextChecksWithoutSwitchingPages()
    {
        CheckForm form(QStringLiteral("Email"));
        QVERIFY(form.ready());
        form.edit->setText(QStringLiteral("a@"));
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("The value you supplied for Email is not valid.") + LengthLine);

        QVERIFY(!ToetsEmail(form.edit, 3, false, false, false, form.pages, form.secondSheet));

        QCOMPARE(form.pages->currentIndex(), 0);
        // Asks the window, not the application: the box is still on the hidden page, so it cannot
        // have the real focus, but the window remembers it as the child that last asked for it.
        QCOMPARE(form.window.focusWidget(), form.edit);
    }

    // "jan@example" is long enough to get past the text checks and fails on the pattern, having no
    // dot after the @. Here the message comes first, with page 0 still in front, and the switch
    // follows; `ToetsText` and `ToetsGetal` switch before their message.
    void toetsEmailShowsThePatternMessageThenTheSheet()
    {
        CheckForm form(QStringLiteral("Email"));
        QVERIFY(form.ready());
        form.edit->setText(QStringLiteral("jan@example"));
        int pageDuringMessage = -1;
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Email address supplied invalid."), true,
                    [&] { pageDuringMessage = form.pages->currentIndex(); });

        QVERIFY(!ToetsEmail(form.edit, 3, false, false, false, form.pages, form.secondSheet));

        QCOMPARE(pageDuringMessage, 0);
        QCOMPARE(form.pages->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), form.edit);
    }

    void emailPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");

        QTest::newRow("upper case") << "JAN@EXAMPLE.COM" << true;
        QTest::newRow("lower case") << "jan@example.com" << true;
        QTest::newRow("dots, plus, percent, hyphen")
            << "jan.smit+orders%1@mail-1.example.co.za" << true;
        // This row and the next three mark the bounds of the last part: one letter fails, two and
        // six pass, seven fail.
        QTest::newRow("one letter after the last dot") << "jan@example.c" << false;
        QTest::newRow("two letters") << "jan@example.za" << true;
        QTest::newRow("six letters") << "jan@example.museum" << true;
        QTest::newRow("seven letters") << "jan@example.abcdefg" << false;
        QTest::newRow("digit after the last dot") << "jan@example.c0m" << false;
        QTest::newRow("no @") << "jan.example.com" << false;
        QTest::newRow("two @") << "jan@@example.com" << false;
        QTest::newRow("nothing before @") << "@example.com" << false;
        QTest::newRow("blank inside") << "jan smit@example.com" << false;
        // The o with two dots is a letter by Unicode, but the pattern takes A to Z in either case
        // and no others.
        QTest::newRow("letter outside A to Z") << QStringLiteral("j\u00f6rg@example.com") << false;
        QTest::newRow("empty") << "" << false;
        // The whole text must be the address: a line break never passes, wherever it stands.
        QTest::newRow("address on the second line") << "not an address\njan@example.com" << false;
        QTest::newRow("address on the first line") << "jan@example.com\nnot an address" << false;
        // A pattern that merely ended in a dollar sign would let this through, because it also
        // matches just before a final line break.
        QTest::newRow("line break after the address") << "jan@example.com\n" << false;
        QTest::newRow("line break before the address") << "\njan@example.com" << false;
        QTest::newRow("carriage return and line feed") << "junk\r\njan@example.com" << false;
        // Neither line is an address, but the two would read as one if the break were skipped.
        QTest::newRow("no line an address") << "jan@example\nexample.com" << false;
    }

    // Calls the pattern test directly, with no form or message, so a failing row points at the
    // pattern itself and not at the edit-box code around it.
    void emailPattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(IsEmailAddress(text), matches);
    }
};

// Supplies `main` with the application object that must exist before a form's widgets are made.
// The include after it brings in the moc code for the `Q_OBJECT` class, which is needed because
// the class is declared in a source file.
QTEST_MAIN(TestGuiEditChecks)
#include "tst_gui_editchecks.moc"
