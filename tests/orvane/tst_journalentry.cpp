// The journal entry editor against the real server: the account look-up and the running total
// as the user types, moving about the grid, the checks of OK, and the save: numbering, what is
// stored, several programs saving at once, and a connection lost in the middle of a save.

#include "MainWindowFixture.h"

#include "orvane/journal/JournalEntry.h"
#include "orvane/journal/SaveJournalEntry.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "tests/support/CuttingProxy.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <thread>

namespace {

// These three texts are compared word for word with what the program shows. SaveFailed belongs to
// the cases where it is settled that nothing was stored, so the user may simply repeat the save.
const QString SaveFailed = QStringLiteral("Journal entry could not be saved.  Please try again.");
// Expected in two places: in the editor whose request gets no answer within its read timeout, and
// from JournalSaveFailureMessage for a second user whose lock wait ran out.
const QString SaveHeldUp = QStringLiteral("Journal entry could not be saved.  Another save of this company is still "
                                          "in progress, or the database server does not answer.  Please try again.");
// Expected when the answer to the COMMIT is lost and no new connection can be made to ask about
// it. It must differ from SaveFailed, because in that case the entry may already be in the
// database.
const QString SaveOutcomeUnknown =
    QStringLiteral("The connection to the database was lost while the journal entry was being saved, and whether it "
                   "was saved is not known.  Press OK again when the database can be reached: an entry that was "
                   "saved will not be saved twice.");

using Cut = testsupport::CuttingProxy::Cut;

// A typed text in the locale: '.' becomes its decimal separator.
QString inLocale(QString text, const QLocale& locale)
{
    // The text is taken by value, so the caller's string stays as it was. Every full stop is
    // replaced: "12.5" becomes "12,5" for German. That makes it fit for amounts only, since the
    // full stop in an account number such as 100.4000 stays a full stop in every locale.
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}

// The locale of one test row, restored when the row ends.
class LocaleForTest {
public:
    // QLocale::setDefault reaches QLocale objects that are default-constructed afterwards, so a
    // test declares this object before the Journal and the editor. The destructor sets the C
    // locale instead of remembering the previous default, so two of these must not be nested.
    explicit LocaleForTest(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleForTest() { QLocale::setDefault(QLocale::c()); }
};

// Alpha Ltd with cost centre 100 "Head Office" and its accounts 100.4000 "Sales" and
// 100.11111 "Land"; Beta Ltd with cost centre 700 "Beta Branch" and its account 700.4000; both
// with a year whose first period is the current month; "annie" administers both.
class Journal : public MainWindowFixture {
public:
    // The initializers here run in the order in which the members are declared below, after the
    // base class has set up db. The period dates come first and are ready when the body uses them;
    // the account ids need cost centres and are filled in the body.
    Journal()
        : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1")),
          alpha(sample::addCompany(*db, "Alpha Ltd")),
          beta(sample::addCompany(*db, "Beta Ltd"))
    {
        // Both companies are granted because the numbering test switches between them within one
        // login.
        sample::grantAdmin(*db, alpha, user);
        sample::grantAdmin(*db, beta, user);
        db->executeDirect("INSERT INTO objects (`object number`, `object description`, `posting type`, level, "
                          "`use for account`, classification) VALUES (4000, 'Sales', 'Income Statement', 5, "
                          "'Yes', 'Revenue')");
        // The cost centre number matters beyond the look-up: a company's first journal entry is
        // numbered one above its most recently created cost centre. With 100 here the tests expect
        // 101 as Alpha's first entry, and with 700 below they expect 701 for Beta.
        const int headOffice = sample::addCostCentre(*db, alpha, 100, "Head Office");
        sales = sample::addAccount(*db, headOffice, 4000, "Sales");
        land = sample::addAccount(*db, headOffice, 11111, "Land");
        const int betaBranch = sample::addCostCentre(*db, beta, 700, "Beta Branch");
        betaSales = sample::addAccount(*db, betaBranch, 4000, "Beta sales");
        // Both years start on the first day of the current month, so today lies in period 1
        // whenever the tests run. Fixed dates would make the checks on the editor's starting date
        // depend on the calendar.
        sample::addYear(*db, alpha, "FY Alpha", periodStart);
        sample::addYear(*db, beta, "FY Beta", periodStart);
    }

    // Whatever the program must find at its start comes before this call: extra rows, or a proxy
    // set with reachServerWith. The order inside matters too, since a company can be chosen only
    // in an open window with a user logged in.
    TfrmMain& start(int company)
    {
        TfrmMain& w = openWindow();
        loginAs(user);
        choose(company);
        return w;
    }

    // Selects the company and has the filters rebuilt, then confirms that the selected financial
    // period is the one starting at periodStart, on which all later date checks rest. A failing
    // QCOMPARE returns from this helper only; the test is marked as failed but its caller runs on.
    void choose(int company)
    {
        selectComboId(window().cbCompany, company);
        window().RefreshFilters();
        QCOMPARE(rowsOf(*db, "SELECT `start date` FROM `financial periods` WHERE id = "
                                 + QString::number(comboId(window().cbFinancialPeriod))),
                 QStringList{periodStart.toString(Qt::ISODate)});
    }

    // The editor, shown and active, as the list page shows it.
    std::unique_ptr<TfrmJournalEntry> openEditor()
    {
        // The caller owns the editor. Tests declare it after their Journal, so it is destroyed
        // before the main window it was made with.
        auto editor = std::make_unique<TfrmJournalEntry>(&window());
        // QFAIL contains a plain return and cannot stand in a function that returns a value, so
        // qFail is called directly. The failure is recorded and the editor is still handed back,
        // so the caller never gets a null pointer.
        if (!showActive(*editor))
            QTest::qFail("the editor did not become active", __FILE__, __LINE__);
        return editor;
    }

    // The member order is needed: periodEnd is computed from periodStart, so it must be declared
    // after it.
    const QDate periodStart = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // One month on and one day back gives the last day whatever the month's length: 1 February
    // 2026 goes to 1 March and then to 28 February.
    const QDate periodEnd = periodStart.addMonths(1).addDays(-1);
    const int user;
    const int alpha;
    const int beta;
    // These are database ids, not account numbers. They are what `account id` holds in the stored
    // lines, so 100.4000 in the grid has to turn up as the value of sales.
    int sales = 0;
    int land = 0;
    int betaSales = 0;
};

// Types `text` into cell (col, row) the way the user does: the grid takes the focus, the cell
// becomes current, and every character goes to whatever has the focus then. '\b' is Backspace.
void typeInto(TfrmJournalEntry& editor, int col, int row, const QString& text,
              std::function<void()> afterEachKey = {})
{
    // While a cell is being edited the focus is on the cell editor, a descendant of the grid.
    // Giving the grid the focus again at that point would take it away from that editor in the
    // middle of the text, so it is done only when the focus is elsewhere.
    if (!editor.sg->isAncestorOf(editor.focusWidget()))
        editor.sg->setFocus();
    editor.sg->moveToCell(col, row);
    for (QChar c : text) {
        // The target is looked up anew for each character, because a key may open a cell editor or
        // move the focus, and the next key must go where a user's would.
        QWidget* target = editor.focusWidget();
        if (c == u'\b')
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClicks(target, QString(c));
        // Called once per key, Backspace included, so typing "100.4000" gives eight calls. It runs
        // after the key has been handled, which lets a caller see the state that key led to.
        if (afterEachKey)
            afterEachKey();
    }
}

// What a cell holds after `typed` was typed into it, '\b' deleting the character before it.
QString afterBackspaces(const QString& typed)
{
    // Replays the keys on a plain string. chop on an empty string does nothing, so more '\b' than
    // characters still gives an empty text, as Backspace does in an empty field.
    QString text;
    for (QChar c : typed) {
        if (c == u'\b')
            text.chop(1);
        else
            text += c;
    }
    return text;
}

// Sends one key to whatever has the focus inside the editor. In the grid that is normally the cell
// editor, so the key takes the same path as a user's key and the grid has to pick up Enter or the
// arrows from there.
void press(TfrmJournalEntry& editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(editor.focusWidget(), key, modifiers);
}

// Whether the keyboard focus is on the grid's cell editor.
bool editingCell(TfrmJournalEntry& editor)
{
    // The parent check tells a cell editor from line edits elsewhere on the form, because item
    // views place their editors on the viewport. With no focus widget the cast gives null and the
    // answer is false.
    auto* line = qobject_cast<QLineEdit*>(editor.focusWidget());
    return line && line->parent() == editor.sg->viewport() && line->isVisible();
}

// Lines "account|description|amount" into rows 1 and on; an empty text leaves the row empty.
void fillLines(TfrmJournalEntry& editor, const QStringList& lines)
{
    // Row 0 holds the column titles, so lines[0] goes to row 1. The cells are set directly,
    // without key events or focus changes. value() gives an empty text for a missing part, so both
    // "" and "||" clear all three cells.
    for (int row = 1; row <= lines.size(); ++row) {
        const QStringList cells = lines[row - 1].split(QLatin1Char('|'));
        editor.sg->setCell(JE.AccountNumber, row, cells.value(0));
        editor.sg->setCell(JE.LineDescription, row, cells.value(1));
        editor.sg->setCell(JE.Amount, row, cells.value(2));
    }
}

// Test data names columns by text, and this maps the name back to the grid's column. Any name
// other than the first two gives Amount, the empty one too, so callers use the result only when a
// column was really named.
int columnOf(const QString& name)
{
    if (name == QLatin1String("AccountNumber"))
        return JE.AccountNumber;
    if (name == QLatin1String("LineDescription"))
        return JE.LineDescription;
    return JE.Amount;
}

// The order is relied on: runningTotal_data takes index 0 as the locale with a decimal point and
// index 1 as the one with a decimal comma.
const QList<QLocale> testLocales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::German, QLocale::Germany)};

QString localeTag(const QLocale& locale)
{
    return locale.decimalPoint() == QLatin1String(",") ? QStringLiteral("comma") : QStringLiteral("point");
}

} // namespace

// Qt Test runs each private slot as a test, once for each row its matching _data slot adds, and
// the QFETCH names must equal the column names. Each run builds a Journal of its own, which is why
// the first entry of Alpha can be expected as 101 again and again. A failing check returns from
// the slot at once, and the local objects clean up after it.
class TestJournalEntry : public QObject {
    Q_OBJECT

private slots:
    void dateStartsInTheSelectedPeriod_data()
    {
        QTest::addColumn<int>("period");   // the selected period's number; the first is this month
        QTest::newRow("today's period: today") << 1;
        QTest::newRow("a later period: its first day") << 2;
        QTest::newRow("the year's last period: its first day") << 12;
    }

    // The date the editor starts with is one OK accepts; when another is typed, OK refuses it
    // and keeps every typed line, and the entry is saved once the date is mended.
    void dateStartsInTheSelectedPeriod()
    {
        QFETCH(int, period);
        Journal f;
        TfrmMain& w = f.start(f.alpha);
        // rowsOf gives one string per row with the columns joined by '|', here "id|start date",
        // which the section calls below take apart again.
        const QStringList chosen = rowsOf(*f.db, QStringLiteral("SELECT p.id, p.`start date` FROM `financial periods` p "
                                                                "JOIN `financial years` y ON y.id = p.`financial year id` "
                                                                "WHERE y.`company id` = %1 AND p.`period number` = %2")
                                                     .arg(f.alpha).arg(period));
        QCOMPARE(chosen.size(), 1);
        selectComboId(w.cbFinancialPeriod, chosen[0].section(u'|', 0, 0).toInt());
        // QComboBox emits activated only when a user picks an item, not when the index is set by
        // code. The signal is sent by hand so that the main window takes notice of the new period.
        emit w.cbFinancialPeriod->activated(w.cbFinancialPeriod->currentIndex());
        const QDate start = QDate::fromString(chosen[0].section(u'|', 1), Qt::ISODate);
        // Only period 1 contains today, so only there is today kept; for period 2 or 12 the editor
        // has to fall back to the first day of the selected period.
        const QDate expected = period == 1 ? QDate::currentDate() : start;

        auto editor = f.openEditor();
        QCOMPARE(editor->dtpJournalEntryDate->date(), expected);

        // One day before the selected period. For period 2 that day still lies in period 1 of the
        // same year, so the refusal shows that the date is held against the selected period and
        // not against the year.
        editor->dtpJournalEntryDate->setDate(start.addDays(-1));
        editor->edtJournalEntryDescription->setText("Rent");
        const QStringList lines{"100.4000|Rent in|-75.5", "100.11111|Rent out|75.5"};
        fillLines(*editor, lines);
        // The expected text is registered before the click, because the message is shown and
        // answered while click() is still running.
        f.messages.expect("The journal entry date is not within the selected financial period.");
        editor->btnOK->click();
        QVERIFY(editor->isVisible());
        QStringList kept;
        // Three rows are read for two lines, to show that the refused OK also left the row after
        // them empty.
        for (int row = 1; row <= 3; ++row)
            kept << editor->sg->cell(JE.AccountNumber, row) + '|' + editor->sg->cell(JE.LineDescription, row) + '|'
                    + editor->sg->cell(JE.Amount, row);
        QCOMPARE(kept, (QStringList{lines[0], lines[1], "||"}));
        QCOMPARE(editor->edtJournalEntryDescription->text(), QStringLiteral("Rent"));

        editor->dtpJournalEntryDate->setDate(expected);
        editor->btnOK->click();
        QVERIFY(!editor->isVisible());
        QCOMPARE(rowsOf(*f.db, "SELECT `transaction date`, COUNT(*) FROM transactions t "
                               "JOIN `transaction details` d ON d.`transaction id` = t.id GROUP BY t.id"),
                 QStringList{expected.toString(Qt::ISODate) + "|2"});
        QVERIFY(f.messages.allConsumed());
    }

    void editorStartsEmpty()
    {
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        QCOMPARE(editor->windowTitle(), QStringLiteral("New Journal Entry"));
        QCOMPARE(editor->lblJE->text(), QStringLiteral("[To be assigned]"));
        QCOMPARE(editor->lblJournalTotal->text(), QStringLiteral("Journal Total: 0"));
        QCOMPARE(editor->dtpJournalEntryDate->date(), QDate::currentDate());
        QCOMPARE(editor->edtJournalEntryDescription->text(), QString());
        QCOMPARE(editor->edtJournalEntryDescription->maxLength(), 50);
        // One title row and 100 entry lines. The first three columns are fixed, which leaves
        // account number, line description and amount to be typed.
        QCOMPARE(editor->sg->rowCount(), 101);
        QCOMPARE(editor->sg->colCount(), 6);
        QCOMPARE(editor->sg->fixedCols(), 3);
        QStringList titles;
        for (int c = 0; c < 6; ++c)
            titles << editor->sg->cell(c, 0);
        QCOMPARE(titles, (QStringList{"Line nr", "Cost Centre Description", "Account Description",
                                      "Account number", "Line Description", "Amount"}));
        for (int row = 1; row <= 100; ++row)
            QCOMPARE(editor->sg->cell(JE.LineNr, row), QString::number(row));
        // As designed, or as wide as its title where the desktop's font needs more.
        QCOMPARE(editor->sg->colWidth(0), qMax(50, editor->sg->horizontalHeader()->sectionSizeHint(0)));
        QCOMPARE(editor->sg->colWidth(3), 150);
        QVERIFY(editor->btnOK->isDefault());
    }

    void accountLookUp_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        // The cost centre description cell after each key; when empty, only `last` is checked.
        QTest::addColumn<QStringList>("afterEachKey");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("accountDescription");
        const QString invalid = QStringLiteral("Account Number invalid");
        const QString notFound = QStringLiteral("Account Not Found");
        // The rows are the same for both locales, and the typed text does not go through inLocale:
        // the full stop in an account number is part of its format and must work even where the
        // decimal separator is a comma.
        for (const QLocale& locale : testLocales) {
            const QString tag = localeTag(locale);
            // Eight keys give eight samples. "1", "10", "100" and "100." are not complete account
            // numbers yet, "100.4" to "100.400" are well formed but unknown, and "100.4000" is
            // found.
            QTest::addRow("%s: an account of the company", qPrintable(tag))
                << locale << "100.4000"
                << QStringList{invalid, invalid, invalid, invalid, notFound, notFound, notFound, "Head Office"}
                << "Head Office" << "Sales";
            QTest::addRow("%s: no such account", qPrintable(tag)) << locale << "100.9999" << QStringList() << notFound << "";
            // 700.4000 exists, but in Beta. Not finding it from Alpha shows that the look-up is
            // limited to the company selected in the main window.
            QTest::addRow("%s: another company's account", qPrintable(tag))
                << locale << "700.4000" << QStringList() << notFound << "";
            QTest::addRow("%s: no full stop", qPrintable(tag)) << locale << "1004000" << QStringList() << invalid << "";
            QTest::addRow("%s: nothing after the full stop", qPrintable(tag)) << locale << "100." << QStringList() << invalid << "";
            QTest::addRow("%s: nothing before the full stop", qPrintable(tag)) << locale << ".4000" << QStringList() << invalid << "";
            QTest::addRow("%s: two full stops", qPrintable(tag)) << locale << "100.40.00" << QStringList() << invalid << "";
            QTest::addRow("%s: letters", qPrintable(tag)) << locale << "A.1" << QStringList() << invalid << "";
            // Eight backspaces walk the same path back: "100.400" to "100.4" are not found, "100."
            // to "1" are invalid. The empty cell then shows nothing at all instead of an error,
            // because an empty line is no mistake while typing.
            QTest::addRow("%s: deleted again", qPrintable(tag))
                << locale << "100.4000\b\b\b\b\b\b\b\b"
                << QStringList{invalid, invalid, invalid, invalid, notFound, notFound, notFound, "Head Office",
                               notFound, notFound, notFound, invalid, invalid, invalid, invalid, ""}
                << "" << "";
        }
    }

    void accountLookUp()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(QStringList, afterEachKey);
        QFETCH(QString, last);
        QFETCH(QString, accountDescription);
        LocaleForTest inLocale(locale);
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        QStringList seen;
        // Row 2 is used so that there is a line on either side of it; both are checked below to
        // have stayed empty.
        typeInto(*editor, JE.AccountNumber, 2, typed,
                 [&] { seen << editor->sg->cell(JE.CostCentreDescription, 2); });
        if (!afterEachKey.isEmpty())
            QCOMPARE(seen, afterEachKey);
        QCOMPARE(editor->sg->cell(JE.AccountNumber, 2), afterBackspaces(typed));
        QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 2), last);
        QCOMPARE(editor->sg->cell(JE.AccountDescription, 2), accountDescription);
        // The other lines are not touched.
        QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 1), QString());
        QCOMPARE(editor->sg->cell(JE.CostCentreDescription, 3), QString());
    }

    void runningTotal_data()
    {
        QTest::addColumn<QLocale>("locale");
        // "row:typed", typed into the Amount cell of that row after what is there; '\b' is Backspace.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("totals");   // the total after each entry
        // One unreadable amount replaces the whole total, not just its own share of it, so no
        // figure is shown that silently leaves out a line.
        const QString wrong = QStringLiteral("[Amounts not correct]");
        for (const QLocale& locale : testLocales) {
            const QString tag = localeTag(locale);
            // Converts all entries of a row at once. The row number and colon in front contain no
            // full stop, so "1:12.5" becomes "1:12,5" with the prefix intact. The expected totals
            // go through it as well, because the label uses the locale too.
            const auto typed = [&](QStringList entries) {
                for (QString& e : entries)
                    e = inLocale(e, locale);
                return entries;
            };
            QTest::addRow("%s: 12.5 and -12.5 on line 7", qPrintable(tag))
                << locale << typed({"1:12.5", "7:-12.5"}) << typed({"12.5", "0"});
            QTest::addRow("%s: 3.25 and 1.75", qPrintable(tag))
                << locale << typed({"1:3.25", "2:1.75"}) << typed({"3.25", "5"});
            QTest::addRow("%s: 12a, corrected", qPrintable(tag))
                << locale << typed({"1:12a", "2:5", "1:\b"}) << QStringList{wrong, wrong, "17"};
            // Three backspaces empty the cell. An empty amount counts as zero, not as an error, so
            // the total is 0.01 again.
            QTest::addRow("%s: 12a, cleared", qPrintable(tag))
                << locale << typed({"2:0.01", "1:12a", "1:\b\b\b"}) << typed({"0.01", wrong, "0.01"});
        }
        // In German the full stop groups thousands. "12.5" must be refused there, since leaving
        // the separator out would turn it into 125; the next row does the same for a comma in
        // English.
        QTest::newRow("comma: a full stop is not the separator")
            << testLocales[1] << QStringList{"1:12.5"} << QStringList{wrong};
        QTest::newRow("point: a comma is not the separator")
            << testLocales[0] << QStringList{"1:12,5"} << QStringList{wrong};
    }

    void runningTotal()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, totals);
        LocaleForTest inLocale(locale);
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        for (int i = 0; i < entries.size(); ++i) {
            const qsizetype colon = entries[i].indexOf(u':');
            const int row = entries[i].left(colon).toInt();
            // A new cell opens with its text selected: step to its end before adding to it.
            if (!editor->sg->isAncestorOf(editor->focusWidget()))
                editor->sg->setFocus();
            // End is pressed only on entering another cell. In the entry "1:\b" the cell holds
            // "12a" and opens with all of it selected, so Backspace without End would delete the
            // whole text and the total would become 5 instead of 17.
            if (editor->sg->currentCellRow() != row || editor->sg->currentCellCol() != JE.Amount) {
                editor->sg->moveToCell(JE.Amount, row);
                press(*editor, Qt::Key_End);
            }
            typeInto(*editor, JE.Amount, row, entries[i].mid(colon + 1));
            QCOMPARE(editor->lblJournalTotal->text(), QStringLiteral("Journal Total: ") + totals[i]);
        }
    }

    void keyboardMovesBetweenTypedCells()
    {
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        StringGrid* sg = editor->sg;
        // Giving the grid the focus is enough to open an editor in its first cell that can be
        // typed in; no key or click is needed before typing.
        sg->setFocus();
        QCOMPARE(sg->currentCellCol(), JE.AccountNumber);
        QCOMPARE(sg->currentCellRow(), 1);
        QVERIFY(editingCell(*editor));

        // Typing starts editing; Enter goes along the line and on to the next line.
        QTest::keyClicks(editor->focusWidget(), "100.4000");
        QCOMPARE(sg->cell(JE.AccountDescription, 1), QStringLiteral("Sales"));
        press(*editor, Qt::Key_Return);
        QCOMPARE(sg->currentCellCol(), JE.LineDescription);
        QTest::keyClicks(editor->focusWidget(), "Cash sale");
        // Enter on the keypad is a key code of its own, apart from Return, so both are tried along
        // the line.
        press(*editor, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(sg->currentCellCol(), JE.Amount);
        QTest::keyClicks(editor->focusWidget(), "12.5");
        QCOMPARE(editor->lblJournalTotal->text(), QStringLiteral("Journal Total: 12.5"));
        press(*editor, Qt::Key_Return);
        QCOMPARE(sg->currentCellCol(), JE.AccountNumber);
        QCOMPARE(sg->currentCellRow(), 2);
        QVERIFY(editingCell(*editor));
        QVERIFY(editor->isVisible());   // Enter in the grid never presses OK
        QCOMPARE(sg->cell(JE.LineDescription, 1), QStringLiteral("Cash sale"));

        // Up and down keep the column.
        press(*editor, Qt::Key_Up);
        QCOMPARE(sg->currentCellRow(), 1);
        QCOMPARE(sg->currentCellCol(), JE.AccountNumber);
        press(*editor, Qt::Key_Down);
        press(*editor, Qt::Key_Down);
        QCOMPARE(sg->currentCellRow(), 3);
        press(*editor, Qt::Key_Up);
        press(*editor, Qt::Key_Up);
        QCOMPARE(sg->currentCellRow(), 1);

        // Left and right move the text cursor inside a cell and leave it at its edges; left of
        // the account number lie the fixed columns, which never become current.
        QVERIFY(editingCell(*editor));
        // The cell holds "100.4000". After Home, Left finds no cell to go to and stays. Right only
        // moves the caret from 0 to 1. After End, Right has no text left and goes on to the line
        // description, and Home with Left comes back from there.
        press(*editor, Qt::Key_Home);
        press(*editor, Qt::Key_Left);
        QCOMPARE(sg->currentCellCol(), JE.AccountNumber);
        press(*editor, Qt::Key_Right);
        QCOMPARE(sg->currentCellCol(), JE.AccountNumber);
        press(*editor, Qt::Key_End);
        press(*editor, Qt::Key_Right);
        QCOMPARE(sg->currentCellCol(), JE.LineDescription);
        press(*editor, Qt::Key_Home);
        press(*editor, Qt::Key_Left);
        QCOMPARE(sg->currentCellCol(), JE.AccountNumber);

        // Nor does a click make a fixed cell current, and no cell of theirs opens an editor.
        for (int col = 0; col < 3; ++col) {
            // The clicks land in a row other than the current one, so a wrong move would show in
            // the row as well as in the column. A double click is tried separately because item
            // views commonly open an editor on it.
            const QRect cell = sg->visualRect(sg->model()->index(3, col));
            QTest::mouseClick(sg->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(sg->currentCellCol(), JE.AccountNumber);
            QCOMPARE(sg->currentCellRow(), 1);
            QTest::mouseDClick(sg->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(sg->currentCellCol(), JE.AccountNumber);
        }
        QCOMPARE(sg->cell(JE.LineNr, 4), QStringLiteral("4"));

        // Tab leaves the grid, from a cell editor too, and keeps what was typed.
        sg->moveToCell(JE.LineDescription, 2);
        QVERIFY(editingCell(*editor));
        QTest::keyClicks(editor->focusWidget(), "Note");
        press(*editor, Qt::Key_Tab);
        // isAncestorOf is false for the grid itself, so the second comparison is needed to be sure
        // that Tab went past the grid and did not merely close the cell editor.
        QVERIFY(!sg->isAncestorOf(editor->focusWidget()) && editor->focusWidget() != sg);
        QCOMPARE(sg->cell(JE.LineDescription, 2), QStringLiteral("Note"));
        QCOMPARE(sg->currentCellCol(), JE.LineDescription);
        // The grid kept its current cell while the focus was away, and getting the focus back
        // opens the editor in that cell again.
        sg->setFocus();
        QVERIFY(editingCell(*editor));

        // The last line: Down and Enter go no further.
        sg->moveToCell(JE.Amount, 100);
        press(*editor, Qt::Key_Down);
        QCOMPARE(sg->currentCellRow(), 100);
        press(*editor, Qt::Key_Return);
        QCOMPARE(sg->currentCellRow(), 100);
        QCOMPARE(sg->currentCellCol(), JE.Amount);
    }

    void pasteAndCutAreFollowed()
    {
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        StringGrid* sg = editor->sg;
        // The clipboard belongs to the whole desktop, so the text is set right before it is
        // pasted. Paste and cut change a cell without typing characters, and the look-up and the
        // total must follow them all the same.
        QApplication::clipboard()->setText("100.11111");
        sg->setFocus();
        sg->moveToCell(JE.AccountNumber, 3);
        press(*editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(sg->cell(JE.AccountNumber, 3), QStringLiteral("100.11111"));
        QCOMPARE(sg->cell(JE.CostCentreDescription, 3), QStringLiteral("Head Office"));
        QCOMPARE(sg->cell(JE.AccountDescription, 3), QStringLiteral("Land"));

        // Selecting everything and cutting leaves an empty cell, which must clear both
        // descriptions as deleting key by key does. The cut text has to arrive on the clipboard
        // too.
        press(*editor, Qt::Key_A, Qt::ControlModifier);
        press(*editor, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(sg->cell(JE.AccountNumber, 3), QString());
        QCOMPARE(sg->cell(JE.CostCentreDescription, 3), QString());
        QCOMPARE(sg->cell(JE.AccountDescription, 3), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("100.11111"));

        QApplication::clipboard()->setText("-7.25");
        sg->moveToCell(JE.Amount, 5);
        press(*editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->lblJournalTotal->text(), QStringLiteral("Journal Total: -7.25"));
        press(*editor, Qt::Key_A, Qt::ControlModifier);
        press(*editor, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(editor->lblJournalTotal->text(), QStringLiteral("Journal Total: 0"));
    }

    void dateTypedWithItsSeparators_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("with separators") << "15/11/2026" << QDate(2026, 11, 15);
        QTest::newRow("leading zeros") << "01/01/2026" << QDate(2026, 1, 1);
        QTest::newRow("digits only") << "15112026" << QDate(2026, 11, 15);
        // The day comes first: 1/2/2026 is 1 February. The separator has to end a one-digit day,
        // since without it the 2 would be taken as the day's second digit.
        QTest::newRow("one-digit day and month") << "1/2/2026" << QDate(2026, 2, 1);
        // 31 February is dropped as a whole. The date is neither moved to the nearest valid day
        // nor left half typed.
        QTest::newRow("not a date: today stays") << "31/02/2026" << QDate::currentDate();
        QTest::newRow("nothing typed: Tab leaves from the day") << "" << QDate::currentDate();
    }

    // The date comes first; Tab from it goes straight on to the description, Shift+Tab back.
    void dateTypedWithItsSeparators()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        // The focus is given with the reason Tab because a widget can act on how it was reached,
        // for example by choosing which part of the date is selected, and that decides where the
        // first digit goes.
        editor->dtpJournalEntryDate->setFocus(Qt::TabFocusReason);
        // Each character goes to whatever has the focus at that moment. A separator that moved the
        // focus out of the date too early would send the rest of the digits elsewhere and show up
        // in the checks below.
        for (QChar c : typed)
            QTest::keyClicks(editor->focusWidget(), QString(c));
        press(*editor, Qt::Key_Tab);
        QCOMPARE(editor->focusWidget(), editor->edtJournalEntryDescription);
        QCOMPARE(editor->dtpJournalEntryDate->date(), date);
        press(*editor, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(editor->focusWidget(), editor->dtpJournalEntryDate);
        QCOMPARE(editor->dtpJournalEntryDate->date(), date);
    }

    void escapeKeepsTheEntry_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("presses");
        QTest::newRow("in the description") << "edtJournalEntryDescription" << 1;
        QTest::newRow("in the date") << "dtpJournalEntryDate" << 1;
        // The first Escape puts the cell's text back and the second finds nothing left to undo.
        // Neither of them may go on to the dialog, where QDialog would take Escape as a reject and
        // close.
        QTest::newRow("twice in a cell") << "sg" << 2;
        QTest::newRow("on OK") << "btnOK" << 1;
    }

    // The editor has no Cancel button: only its close box abandons an entry.
    void escapeKeepsTheEntry()
    {
        QFETCH(QString, where);
        QFETCH(int, presses);
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        editor->dtpJournalEntryDate->setDate(f.periodEnd);
        editor->edtJournalEntryDescription->setFocus();
        QTest::keyClicks(editor->edtJournalEntryDescription, "Cash sale");
        typeInto(*editor, JE.AccountNumber, 1, "100.4000");
        typeInto(*editor, JE.Amount, 1, "12.5");
        // For the grid, a third cell is left in the middle of typing, so that Escape has something
        // to undo. The other cases never type there, which is why one check for an empty line
        // description fits all rows.
        if (where == QLatin1String("sg"))
            typeInto(*editor, JE.LineDescription, 1, "Note");
        else
            editor->findChild<QWidget*>(where)->setFocus();
        for (int i = 0; i < presses; ++i)
            press(*editor, Qt::Key_Escape);
        QVERIFY(editor->isVisible());
        // Rejected is also the value a dialog has before it is closed. Together with the editor
        // being visible this says that it has not been accepted.
        QCOMPARE(editor->result(), int(QDialog::Rejected));
        QCOMPARE(editor->edtJournalEntryDescription->text(), QStringLiteral("Cash sale"));
        QCOMPARE(editor->dtpJournalEntryDate->date(), f.periodEnd);
        QCOMPARE(editor->sg->cell(JE.AccountNumber, 1), QStringLiteral("100.4000"));
        QCOMPARE(editor->sg->cell(JE.AccountDescription, 1), QStringLiteral("Sales"));
        QCOMPARE(editor->sg->cell(JE.Amount, 1), QStringLiteral("12.5"));
        QCOMPARE(editor->sg->cell(JE.LineDescription, 1), QString());   // typed in the cell since it was entered
        QCOMPARE(editor->lblJournalTotal->text(), QStringLiteral("Journal Total: 12.5"));
    }

    // Escape in a cell puts back what the cell held when it was entered, and the lookup follows;
    // the cell editor stays, the caret at the end, so the next key adds to the text.
    void escapeInACellPutsBackItsText()
    {
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        StringGrid* sg = editor->sg;
        // After this the cell was entered empty, so Escape would put back an empty text. Return
        // and then Left, which leaves the empty description at its edge, enter the cell a second
        // time, and "100.4000" becomes the text to go back to.
        typeInto(*editor, JE.AccountNumber, 1, "100.4000");
        press(*editor, Qt::Key_Return);
        press(*editor, Qt::Key_Left);   // back into the account number: entered again
        QCOMPARE(sg->currentCellCol(), JE.AccountNumber);
        QVERIFY(editingCell(*editor));
        press(*editor, Qt::Key_End);
        // Makes "100.40005", which no account has, so the descriptions change and it can be seen
        // that Escape brings them back along with the number.
        QTest::keyClicks(editor->focusWidget(), "5");
        QCOMPARE(sg->cell(JE.CostCentreDescription, 1), QStringLiteral("Account Not Found"));
        press(*editor, Qt::Key_Escape);
        QCOMPARE(sg->cell(JE.AccountNumber, 1), QStringLiteral("100.4000"));
        QCOMPARE(sg->cell(JE.CostCentreDescription, 1), QStringLiteral("Head Office"));
        QCOMPARE(sg->cell(JE.AccountDescription, 1), QStringLiteral("Sales"));
        QVERIFY(editingCell(*editor));
        auto* line = qobject_cast<QLineEdit*>(editor->focusWidget());
        QCOMPARE(line->text(), QStringLiteral("100.4000"));
        // "100.4000" has eight characters, so 8 is the caret's place after the last one. With a
        // selection left, the "0" typed below would replace the text instead of making
        // "100.40000".
        QCOMPARE(line->cursorPosition(), 8);
        QVERIFY(!line->hasSelectedText());
        QTest::keyClicks(line, "0");
        QCOMPARE(sg->cell(JE.AccountNumber, 1), QStringLiteral("100.40000"));
        QVERIFY(editor->isVisible());
    }

    void checksOfOk_data()
    {
        QTest::addColumn<QString>("date");   // start, end, before, after
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("lines");   // "account|description|amount", from line 1
        QTest::addColumn<QString>("message");     // empty: the entry is stored
        QTest::addColumn<int>("line");            // the current cell's line after a line fault
        QTest::addColumn<QString>("column");      // the current cell's column after a line fault
        QTest::addColumn<QString>("focused");     // the control with the focus afterwards
        // Two valid lines that sum to zero. The rows below change one thing each where they can,
        // so that the message can be traced to a single cause.
        const QStringList balanced = {"100.4000|Cash sale|12.5", "100.11111|Land bought|-12.5"};
        const QString period = "The journal entry date is not within the selected financial period.";
        const QString shortDescription = "The value you supplied for Journal Entry Description is not valid.\r"
                                         " -  The value must contain at least 3 characters and not any leading "
                                         "zeros or spaces.";
        const QString grid = "sg";
        const QString unchanged = "edtJournalEntryDescription";   // where the focus was before OK
        QTest::newRow("date on the start") << "start" << "Opening" << balanced << "" << 0 << "" << "";
        QTest::newRow("date on the end") << "end" << "Opening" << balanced << "" << 0 << "" << "";
        QTest::newRow("day before the start") << "before" << "Opening" << balanced << period << 0 << ""
                                              << "dtpJournalEntryDate";
        QTest::newRow("day after the end") << "after" << "Opening" << balanced << period << 0 << ""
                                           << "dtpJournalEntryDate";
        QTest::newRow("description of 2") << "start" << "AB" << balanced << shortDescription << 0 << ""
                                          << "edtJournalEntryDescription";
        QTest::newRow("description of 3") << "start" << "ABC" << balanced << "" << 0 << "" << "";
        QTest::newRow("empty grid") << "start" << "Opening" << QStringList()
                                    << "Account number not specified on line nr 1." << 1 << "AccountNumber" << grid;
        QTest::newRow("trailing empty lines ignored")
            << "start" << "Opening" << (balanced + QStringList{"||", "||"}) << "" << 0 << "" << "";
        QTest::newRow("a gap") << "start" << "Opening"
                               << QStringList{balanced[0], balanced[1], "||", "100.4000|Later|1"}
                               << "Account number not specified on line nr 3." << 3 << "AccountNumber" << grid;
        // This line lacks its description as well, and its amount is not balanced either. The
        // message shows that the account number is checked first.
        QTest::newRow("only an amount") << "start" << "Opening" << QStringList{"||12.5"}
                                        << "Account number not specified on line nr 1." << 1 << "AccountNumber"
                                        << grid;
        QTest::newRow("only a description") << "start" << "Opening" << QStringList{balanced[0], "|Rent|"}
                                            << "Account number not specified on line nr 2." << 2
                                            << "AccountNumber" << grid;
        QTest::newRow("nothing after the full stop")
            << "start" << "Opening" << QStringList{"100.|Cash sale|12.5"}
            << "Account number format not correct on line nr 1." << 1 << "AccountNumber" << grid;
        QTest::newRow("another company's account")
            << "start" << "Opening" << QStringList{balanced[0], "700.4000|Sale|-12.5"}
            << "Account not found on line nr 2." << 2 << "AccountNumber" << grid;
        QTest::newRow("line description of 2")
            << "start" << "Opening" << QStringList{balanced[0], "100.11111|La|-12.5"}
            << "Line description not specified on line nr 2." << 2 << "LineDescription" << grid;
        // The cases are zero, more than two decimals, one cent beyond either bound, text that is
        // not a number, and nothing. None of these entries balances either, so the amount of a
        // line is judged before the journal total.
        for (const char* amount : {"0", "1.005", "10.00001", "900000000.01", "-900000000.01", "12a", ""}) {
            QTest::addRow("amount '%s'", amount)
                << "start" << "Opening" << QStringList{balanced[0], QStringLiteral("100.11111|Land|") + amount}
                << "Amount not correct on line nr 2." << 2 << "Amount" << grid;
        }
        // The bounds themselves are allowed, and the two amounts cancel out, so this entry is
        // stored.
        QTest::newRow("amounts on the bounds")
            << "start" << "Opening" << QStringList{"100.4000|Most|900000000", "100.11111|Least|-900000000"}
            << "" << 0 << "" << "";
        // 100 - 99.99 leaves 0.01, the smallest difference two decimals allow. The fault lies in
        // no single line, so no cell is made current and the focus stays where it was.
        QTest::newRow("not balanced")
            << "start" << "Opening" << QStringList{"100.4000|Cash sale|100", "100.11111|Land|-99.99"}
            << "Journal total not 0." << 0 << "" << unchanged;
    }

    void checksOfOk()
    {
        QFETCH(QString, date);
        QFETCH(QString, description);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QFETCH(int, line);
        QFETCH(QString, column);
        QFETCH(QString, focused);
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        // The data names the day by a word because the real dates depend on the month in which the
        // test runs. Anything other than the first three words means the day after the period's
        // end.
        const QDate day = date == "start" ? f.periodStart
            : date == "end"               ? f.periodEnd
            : date == "before"            ? f.periodStart.addDays(-1)
                                          : f.periodEnd.addDays(1);
        editor->dtpJournalEntryDate->setDate(day);
        editor->edtJournalEntryDescription->setText(description);
        fillLines(*editor, lines);
        editor->edtJournalEntryDescription->setFocus();
        // A message is registered only where one is due. Afterwards allConsumed shows that it did
        // appear.
        if (!message.isEmpty())
            f.messages.expect(message);
        editor->btnOK->click();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(editor->isVisible(), !message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(editor->result(), int(QDialog::Accepted));
            QCOMPARE(rowsOf(*f.db, "SELECT `transaction date`, `transaction description` FROM transactions"),
                     QStringList{day.toString(Qt::ISODate) + "|" + description});
            // Two lines are expected in every accepted row, also where two empty lines followed
            // the filled ones: those are not stored.
            QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `transaction details`"),
                     QStringList{QString::number(2)});
            return;
        }
        // A cell editor has no object name. Its parent is the grid's viewport and the parent of
        // that is the grid, so two steps up give "sg". Named controls are compared directly.
        QCOMPARE(editor->focusWidget()->objectName().isEmpty() ? editor->focusWidget()->parent()->parent()->objectName()
                                                               : editor->focusWidget()->objectName(),
                 focused);
        // Only faults of a line carry a line number. For the others the column is empty, and
        // columnOf would answer Amount for it.
        if (line > 0) {
            QCOMPARE(editor->sg->currentCellCol(), columnOf(column));
            QCOMPARE(editor->sg->currentCellRow(), line);
            QVERIFY(editingCell(*editor));
        }
        // Everything typed is still there, and nothing was stored.
        QCOMPARE(editor->edtJournalEntryDescription->text(), description);
        for (int row = 1; row <= lines.size(); ++row)
            QCOMPARE(editor->sg->cell(JE.AccountNumber, row) + "|" + editor->sg->cell(JE.LineDescription, row) + "|"
                         + editor->sg->cell(JE.Amount, row),
                     lines[row - 1]);
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM transactions"), QStringList{"0"});
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `transaction details`"), QStringList{"0"});
    }

    void numbering()
    {
        Journal f;
        // Alpha's most recently created cost centre is 300; Beta's is 700.
        sample::addCostCentre(*f.db, f.alpha, 300, "Stores");
        f.start(f.alpha);
        // The accounts belong to cost centre 100 although the number is expected to follow cost
        // centre 300: numbering depends on the company and not on the accounts used. The QVERIFY
        // inside returns from the lambda only, not from the test.
        const auto save = [&](const QString& description) {
            auto editor = f.openEditor();
            editor->edtJournalEntryDescription->setText(description);
            fillLines(*editor, {"100.4000|Cash sale|5", "100.11111|Land|-5"});
            editor->btnOK->click();
            QVERIFY(!editor->isVisible());
        };
        save("First of Alpha");
        save("Second of Alpha");
        f.choose(f.beta);
        {
            auto editor = f.openEditor();
            editor->edtJournalEntryDescription->setText("First of Beta");
            // The same account may appear on two lines of one entry, here with amounts that cancel
            // out.
            fillLines(*editor, {"700.4000|Beta sale|5", "700.4000|Beta sale back|-5"});
            editor->btnOK->click();
            QVERIFY(!editor->isVisible());
        }
        f.choose(f.alpha);
        save("Third of Alpha");
        // Ordering by id gives the order of saving. Alpha goes 301, 302 and, after Beta's 701,
        // 303, so each company counts on its own and switching away loses no place.
        QCOMPARE(rowsOf(*f.db, "SELECT `company id`, `transaction number`, `transaction description` "
                               "FROM transactions ORDER BY id"),
                 (QStringList{QString::number(f.alpha) + "|301|First of Alpha",
                              QString::number(f.alpha) + "|302|Second of Alpha",
                              QString::number(f.beta) + "|701|First of Beta",
                              QString::number(f.alpha) + "|303|Third of Alpha"}));
    }

    void storedExactly_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const QLocale& locale : testLocales)
            QTest::addRow("%s", qPrintable(localeTag(locale))) << locale;
    }

    void storedExactly()
    {
        QFETCH(QLocale, locale);
        LocaleForTest inLocale(locale);
        Journal f;
        f.start(f.alpha);
        auto editor = f.openEditor();
        // Nine days on is the tenth, which every month has, so the date lies inside the period at
        // any time of the year.
        const QDate day = f.periodStart.addDays(9);
        editor->dtpJournalEntryDate->setDate(day);
        // Both kinds of quotes are in the text because either could end a string in SQL; it must
        // be stored character for character.
        editor->edtJournalEntryDescription->setText("Rent for \"May\" and O'Brien's desk");
        typeInto(*editor, JE.AccountNumber, 1, "100.4000");
        typeInto(*editor, JE.LineDescription, 1, "Cash sale");
        // The local object is also called inLocale and hides the function, so the function is
        // reached with the leading colons.
        typeInto(*editor, JE.Amount, 1, ::inLocale("12.5", locale));
        typeInto(*editor, JE.AccountNumber, 2, "100.11111");
        typeInto(*editor, JE.LineDescription, 2, "Small change");
        typeInto(*editor, JE.Amount, 2, ::inLocale("0.07", locale));
        typeInto(*editor, JE.AccountNumber, 3, "100.4000");
        typeInto(*editor, JE.LineDescription, 3, "Both back");
        typeInto(*editor, JE.Amount, 3, ::inLocale("-12.57", locale));
        // 12.5 + 0.07 - 12.57 has to come to exactly zero, because OK refuses even the smallest
        // remainder.
        QCOMPARE(editor->lblJournalTotal->text(), QStringLiteral("Journal Total: 0"));
        editor->btnOK->click();
        QVERIFY(!editor->isVisible());

        const QStringList headers = rowsOf(*f.db, "SELECT id, `company id`, `transaction type`, `transaction number`, "
                                                  "`transaction date`, `transaction description`, posted, "
                                                  "`created by`, `edited by`, `posted by` FROM transactions");
        QCOMPARE(headers.size(), 1);
        const QString id = headers[0].section('|', 0, 0);
        // The two bars at the end stand for `edited by` and `posted by`, which are still empty on
        // a new entry. 101 is one above cost centre 100.
        QCOMPARE(headers[0].section('|', 1),
                 QString::number(f.alpha) + "|JE|101|" + day.toString(Qt::ISODate)
                     + "|Rent for \"May\" and O'Brien's desk|No|" + QString::number(f.user) + "||");
        // The cast lets the server write the amounts, so the comparison does not depend on the
        // test's locale: what was typed as 12,5 must read 12.50 here as well.
        QCOMPARE(rowsOf(*f.db, "SELECT `transaction id`, `line nr`, `account id`, `line description`, "
                               "CAST(amount AS CHAR), deleted FROM `transaction details` ORDER BY `line nr`"),
                 (QStringList{id + "|1|" + QString::number(f.sales) + "|Cash sale|12.50|No",
                              id + "|2|" + QString::number(f.land) + "|Small change|0.07|No",
                              id + "|3|" + QString::number(f.sales) + "|Both back|-12.57|No"}));
    }

    void severalProgramsSaveAtOnce()
    {
        Journal f;
        sample::addCostCentre(*f.db, f.alpha, 300, "Stores");
        // The saving programs run in processes of their own and need the name of the database this
        // test works in.
        const QString database = rowsOf(*f.db, "SELECT DATABASE()").value(0);
        const int programs = 4;
        const int each = 50;
        std::vector<std::unique_ptr<QProcess>> running;
        for (int p = 1; p <= programs; ++p) {
            auto process = std::make_unique<QProcess>();
            process->setProgram(QCoreApplication::applicationDirPath() + "/journal-save-driver");
            process->setArguments({database, QString::number(f.alpha), QString::number(f.user),
                                   QString::number(f.sales), QString::number(each), "P" + QString::number(p)});
            running.push_back(std::move(process));
        }
        // Started one right after the other, so that their saves overlap.
        for (auto& process : running)
            process->start();
        // waitForFinished counts in milliseconds, so each program gets five minutes. The exit code
        // is checked too, because a program that ended early would otherwise show only as missing
        // numbers.
        for (auto& process : running) {
            QVERIFY2(process->waitForFinished(300000), "a saving program did not finish");
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     process->readAllStandardError().constData());
        }

        QStringList expectedNumbers;
        // 4 programs with 50 entries each give 200 numbers, 301 to 500. Comparing the whole list
        // catches a number given out twice as well as a gap.
        for (int n = 301; n <= 300 + programs * each; ++n)
            expectedNumbers << QString::number(n);
        QCOMPARE(rowsOf(*f.db, "SELECT `transaction number` FROM transactions WHERE `company id` = "
                                   + QString::number(f.alpha) + " ORDER BY `transaction number`"),
                 expectedNumbers);
        // Every header has exactly its own two lines, which sum to zero; no entry is missing.
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(DISTINCT `transaction description`) FROM transactions"),
                 QStringList{QString::number(programs * each)});
        // Counts the headers that break one of three conditions. The third compares texts: the
        // lines are expected to carry the description of their own entry, so lines attached to
        // another program's header are noticed even if they still number two and sum to zero.
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM transactions t WHERE NOT ("
                               " (SELECT COUNT(*) FROM `transaction details` d WHERE d.`transaction id` = t.id) = 2"
                               " AND (SELECT SUM(amount) FROM `transaction details` d WHERE d.`transaction id` = t.id) = 0"
                               " AND (SELECT COUNT(*) FROM `transaction details` d WHERE d.`transaction id` = t.id"
                               "      AND d.`line description` = t.`transaction description`) = 2)"),
                 QStringList{"0"});
        // 400 lines in all. The query above starts from headers, so only this total would reveal
        // lines that belong to no header.
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `transaction details`"),
                 QStringList{QString::number(2 * programs * each)});
    }

    void connectionLostDuringTheSave_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("after the header") << "header";
        QTest::newRow("after the first line") << "line 1";
        QTest::newRow("after the last line") << "line 3";
    }

    void connectionLostDuringTheSave()
    {
        QFETCH(QString, step);
        Journal f;
        TfrmMain& w = f.start(f.alpha);
        auto editor = f.openEditor();
        editor->edtJournalEntryDescription->setText("Cut off");
        fillLines(*editor, {"100.4000|Cash sale|12.5", "100.11111|Land|0.07", "100.4000|Both back|-12.57"});

        // CONNECTION_ID must be asked on the program's own connection, since that is the one to be
        // cut. The KILL is sent over f.db, a separate connection that outlives it.
        db::Query ownId(*w.fdcMain);
        ownId.sql() << "SELECT CONNECTION_ID()";
        ownId.open();
        const QString connectionId = ownId.field(0).asString();
        bool killed = false;
        setJournalSaveStepHook([&](const QString& done) {
            // The flag lets the connection be killed once only. Should the save begin again and
            // reach the same step, it is not cut a second time.
            if (done == step && !killed) {
                f.db->executeDirect("KILL " + connectionId);
                killed = true;
            }
        });
        f.messages.expect(SaveFailed);
        editor->btnOK->click();
        // The hook refers to local variables and would also fire in the second save, so it is
        // taken out as soon as the first one is over.
        setJournalSaveStepHook({});
        QVERIFY(killed);
        QVERIFY(f.messages.allConsumed());
        QVERIFY(editor->isVisible());
        // The server rolls back an open transaction when its connection ends, so neither the
        // header nor the lines written before the cut may be left.
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM transactions"), QStringList{"0"});
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `transaction details`"), QStringList{"0"});
        QCOMPARE(editor->sg->cell(JE.Amount, 3), QStringLiteral("-12.57"));

        // OK again stores the entry, once.
        editor->btnOK->click();
        QVERIFY(!editor->isVisible());
        // The number is still 101: the entry that was rolled back used none up.
        QCOMPARE(rowsOf(*f.db, "SELECT `transaction number`, `transaction description` FROM transactions"),
                 QStringList{"101|Cut off"});
        QCOMPARE(rowsOf(*f.db, "SELECT `line nr`, CAST(amount AS CHAR) FROM `transaction details` ORDER BY `line nr`"),
                 (QStringList{"1|12.50", "2|0.07", "3|-12.57"}));
    }

    // The connection is lost at the save's COMMIT. The server is asked whether the entry arrived
    // before anything is said: stored, the editor closes as after any save; not stored, the usual
    // message, and OK again stores it once.
    void connectionLostAtTheCommit_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("stored");
        // In both rows the program sees the same thing, a COMMIT without an answer. Only the
        // server knows the difference: with AfterReply it has committed, with BeforeServer it has
        // never seen the request.
        QTest::newRow("the answer to the COMMIT lost") << int(Cut::AfterReply) << true;
        QTest::newRow("the COMMIT never reaching the server") << int(Cut::BeforeServer) << false;
    }

    void connectionLostAtTheCommit()
    {
        QFETCH(int, cut);
        QFETCH(bool, stored);
        Journal f;
        testsupport::CuttingProxy proxy;
        // Set before start, so that the program connects through the proxy. f.db keeps its direct
        // connection and can look at the tables whatever the proxy does.
        f.reachServerWith(proxy.through(f.server));
        f.start(f.alpha);
        auto editor = f.openEditor();
        editor->edtJournalEntryDescription->setText("Cut at the commit");
        fillLines(*editor, {"100.4000|Cash sale|12.5", "100.11111|Land|-12.5"});

        // Armed only now, with the editor open and filled, so that the COMMIT it catches is the
        // one of this save.
        proxy.cutAt(Cut(cut), testsupport::CuttingProxy::ComQuery, "COMMIT");
        if (!stored)
            f.messages.expect(SaveFailed);
        editor->btnOK->click();
        // Makes sure that the cut really happened; without it the stored case would pass like any
        // ordinary save.
        QCOMPARE(proxy.connectionsCut(), 1);
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(editor->isVisible(), !stored);
        if (!stored) {
            QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM transactions"), QStringList{"0"});
            editor->btnOK->click();
            QVERIFY(!editor->isVisible());
        }
        QCOMPARE(rowsOf(*f.db, "SELECT `transaction number`, `transaction description` FROM transactions"),
                 QStringList{"101|Cut at the commit"});
        QCOMPARE(rowsOf(*f.db, "SELECT `line nr`, CAST(amount AS CHAR) FROM `transaction details` ORDER BY `line nr`"),
                 (QStringList{"1|12.50", "2|-12.50"}));
    }

    // When the server cannot even be asked after a lost COMMIT, the user is told that nobody
    // knows yet; OK later asks first, and an entry that did arrive is not stored again.
    void commitWhoseOutcomeCannotBeAskedIsSettledByTheNextOk()
    {
        Journal f;
        testsupport::CuttingProxy proxy;
        f.reachServerWith(proxy.through(f.server));
        f.start(f.alpha);
        auto editor = f.openEditor();
        editor->edtJournalEntryDescription->setText("Unknown for a while");
        fillLines(*editor, {"100.4000|Cash sale|7", "100.11111|Land|-7"});

        // The COMMIT arrives and its answer is lost, and no new connection gets through.
        setJournalSaveStepHook([&](const QString& step) {
            if (step == "line 2")
                proxy.refuseConnections(true);
        });
        proxy.cutAt(Cut::AfterReply, testsupport::CuttingProxy::ComQuery, "COMMIT");
        f.messages.expect(SaveOutcomeUnknown);
        editor->btnOK->click();
        setJournalSaveStepHook({});
        QCOMPARE(proxy.connectionsCut(), 1);
        QVERIFY(f.messages.allConsumed());
        QVERIFY(editor->isVisible());
        // The entry is already in the table while the user is told that the outcome is unknown,
        // which is the state the next OK has to recognise.
        QCOMPARE(rowsOf(*f.db, "SELECT `transaction number` FROM transactions"), QStringList{"101"});

        proxy.refuseConnections(false);
        // This OK stores nothing new. It finds the entry, names its number and closes the editor,
        // and the count below stays at one.
        f.messages.expect("The journal entry was saved as JE 101 before the connection was lost.");
        editor->btnOK->click();
        QVERIFY(f.messages.allConsumed());
        QVERIFY(!editor->isVisible());
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM transactions"), QStringList{"1"});
    }

    // Many saves, each cut off at a random request, on its way to the server or on the answer's
    // way back; after every message the user presses OK again, as it says. Every entry ends up
    // stored exactly once.
    void randomCutsNeverStoreAnEntryTwice()
    {
        Journal f;
        testsupport::CuttingProxy proxy;
        f.reachServerWith(proxy.through(f.server));
        f.start(f.alpha);
        QStringList said;
        // Messages cannot be listed in advance here, so each one is collected and answered, and
        // the texts are judged after the loop.
        setMessageResponder([&](const QString&, const QString& text, bool) {
            said << text;
            return true;
        });
        // A fixed seed makes every run cut at the same chosen requests, so a failure can be
        // repeated.
        QRandomGenerator random(20261216);
        const int entries = 60;
        int cuts = 0;
        for (int n = 1; n <= entries; ++n) {
            auto editor = f.openEditor();
            editor->edtJournalEntryDescription->setText(QStringLiteral("Cut entry %1").arg(n));
            // Each entry has amounts of its own, 1.25, 2.25 and so on, and the same figure with a
            // minus sign keeps it balanced.
            const QString amount = QString::number(n) + QStringLiteral(".25");
            fillLines(*editor, {"100.4000|Cash sale|" + amount, "100.11111|Land|-" + amount});
            // The proxy's count runs on over all entries, so the difference tells whether this one
            // was cut. The cut is placed at request 1 to 14, as bounded(14) gives 0 to 13; a save
            // that needs fewer requests goes through untouched.
            const int cutsBefore = proxy.connectionsCut();
            // A save takes about a dozen requests when its statements are prepared already.
            proxy.cutAtCommand(random.bounded(2) ? Cut::AfterReply : Cut::BeforeServer, 1 + int(random.bounded(14)));
            // Stops as soon as the editor closes. One cut is armed per entry, so five presses
            // leave ample room; an entry still open after them fails the test with all messages
            // shown.
            for (int press = 1; press <= 5 && editor->isVisible(); ++press)
                editor->btnOK->click();
            QVERIFY2(!editor->isVisible(), qPrintable(said.join('\n')));
            proxy.disarm();   // a cut this entry's save did not reach is not left for the next
            cuts += proxy.connectionsCut() - cutsBefore;
        }
        for (const QString& text : std::as_const(said))
            QVERIFY2(text == SaveFailed || text == SaveOutcomeUnknown, qPrintable(text));
        // At least 30 of the 60 saves must really have been cut, or the result would say little
        // about lost connections.
        QVERIFY2(cuts >= entries / 2, qPrintable(QString::number(cuts)));
        // Equal totals, "60|60", mean that no entry is missing and none was stored twice, because
        // every description is unique.
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*), COUNT(DISTINCT `transaction description`) FROM transactions"),
                 QStringList{QString::number(entries) + "|" + QString::number(entries)});
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM transactions t WHERE (SELECT COUNT(*) FROM "
                               "`transaction details` d WHERE d.`transaction id` = t.id) <> 2"),
                 QStringList{"0"});
        qInfo("%d entries, %d cut off, %lld messages", entries, cuts, qlonglong(said.size()));
    }

    // A save cut off midway by a network path that swallows bytes holds the company's numbering:
    // it gives up after the read timeout, says so and stores nothing. Another user's save of the
    // company meanwhile waits only the lock wait and says why, instead of being tried again and
    // again. The program's next request ends the cut-off session, and then both save.
    void saveCutOffMidwayHoldsNobodyUpForLong()
    {
        Journal f;
        testsupport::CuttingProxy proxy;
        db::ServerSettings cutOff = proxy.through(f.server);
        // The two limits belong together: the held-up save waits longer for its answer than
        // another session waits for a lock, so the other user's attempt runs out while the
        // numbering is still held.
        cutOff.readTimeout = 3;
        cutOff.lockWaitTimeout = 1;
        f.reachServerWith(cutOff);
        f.start(f.alpha);
        auto editor = f.openEditor();
        editor->edtJournalEntryDescription->setText("Held up");
        fillLines(*editor, {"100.4000|Cash sale|3", "100.11111|Land|-3"});

        // The other user saves on a desktop of their own while this save is held up.
        db::ServerSettings otherUser = f.server;
        otherUser.lockWaitTimeout = 1;
        // The second user connects straight to the server, not through the proxy, so the held
        // request does not touch this session.
        auto other = testsupport::connect(otherUser);
        // These queries are used by the second thread while it runs. The test thread leaves them
        // alone until after the join.
        db::Query transactions(*other), costCentres(*other), details(*other);
        const JournalEntryHeader header{f.alpha, f.user, f.periodStart, QStringLiteral("Other user")};
        const QList<JournalEntryLine> lines{{1, f.sales, "Cash sale", Money::fromWhole(4)},
                                            {2, f.land, "Land", Money::fromWhole(-4)}};
        // An exception that leaves a thread's function ends the whole program, so it is caught
        // there, kept here and examined after the join.
        std::exception_ptr otherSave;
        std::thread otherDesktop;
        setJournalSaveStepHook([&](const QString& step) {
            // Once the header is written, the save's open transaction holds the company's
            // numbering. Starting the other save earlier could let it go first.
            if (step != "header")
                return;
            proxy.cutAtCommand(Cut::Hold, 1);
            // Assigning to a std::thread that is still joinable calls std::terminate, so this
            // relies on the header step being reached only once before the join.
            otherDesktop = std::thread([&] {
                try {
                    SaveJournalEntry(transactions, costCentres, details, header, lines);
                } catch (...) {
                    otherSave = std::current_exception();
                }
            });
        });
        f.messages.expect(SaveHeldUp);
        editor->btnOK->click();
        setJournalSaveStepHook({});
        // Shows that the hook ran and the second save was started. The join must come before
        // otherSave is read, as it is what makes the other thread's result visible here.
        QVERIFY(otherDesktop.joinable());
        otherDesktop.join();
        QVERIFY(f.messages.allConsumed());
        QVERIFY(editor->isVisible());
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM transactions"), QStringList{"0"});
        QVERIFY2(otherSave, "saved past a session that holds the company's numbering");
        QCOMPARE(JournalSaveFailureMessage(otherSave), SaveHeldUp);
        // Rethrowing is the way to get at the type and code of the kept exception. 1205 is the
        // server's error for a lock wait that timed out, as opposed to a lost connection.
        try {
            std::rethrow_exception(otherSave);
        } catch (const db::ServerBusy& e) {
            QCOMPARE(e.code(), 1205);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }

        editor->btnOK->click();
        QVERIFY(!editor->isVisible());
        // The other user's save now returns its number. 102 shows that the first save got 101 on
        // its second attempt and that neither failed attempt left a gap.
        QCOMPARE(SaveJournalEntry(transactions, costCentres, details, header, lines), 102);
        QCOMPARE(rowsOf(*f.db, "SELECT `transaction number`, `transaction description` FROM transactions "
                               "ORDER BY `transaction number`"),
                 (QStringList{"101|Held up", "102|Other user"}));
    }

    // Journal entry numbers are 32-bit: a company whose next number would not fit saves nothing
    // and says so, instead of wrapping round to a negative number.
    void numberThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<QString>("before");   // what the company holds before
        QTest::addColumn<QString>("stored");   // the number stored, or empty
        QTest::addColumn<QString>("tooLarge"); // the number refused, or empty
        // The next number is 2147483646 + 1 = 2147483647, the largest value a signed 32-bit
        // integer holds, and it is still accepted. The row after this starts one higher and must
        // be refused.
        QTest::newRow("after cost centre 2147483646")
            << "INSERT INTO `cost centres` (`company id`, `cost centre number`, `cost centre description`) "
               "VALUES (%1, 2147483646, 'Last')"
            << "2147483647" << "";
        QTest::newRow("after cost centre 2147483647")
            << "INSERT INTO `cost centres` (`company id`, `cost centre number`, `cost centre description`) "
               "VALUES (%1, 2147483647, 'Last')"
            << "" << "2147483648";
        // 4294967295 is the largest unsigned 32-bit value. Adding one in 32 bits would wrap to 0,
        // so the message must name 4294967296, which takes wider arithmetic.
        QTest::newRow("after the largest cost centre number")
            << "INSERT INTO `cost centres` (`company id`, `cost centre number`, `cost centre description`) "
               "VALUES (%1, 4294967295, 'Last')"
            << "" << "4294967296";
        // Here the limit comes from an earlier entry, not from a cost centre: once a company has
        // entries, the next number follows them instead of cost centre 100.
        QTest::newRow("after entry 2147483647")
            << "INSERT INTO transactions (`company id`, `transaction type`, `transaction number`, "
               "`transaction date`, `transaction description`) VALUES (%1, 'JE', 2147483647, '2025-01-01', 'last')"
            << "" << "2147483648";
    }

    void numberThatDoesNotFitIsRefused()
    {
        QFETCH(QString, before);
        QFETCH(QString, stored);
        QFETCH(QString, tooLarge);
        Journal f;
        // Fills the company's id into %1 and inserts the row directly, before the program starts.
        f.db->executeDirect(before.arg(f.alpha));
        f.start(f.alpha);
        auto editor = f.openEditor();
        editor->edtJournalEntryDescription->setText("Large number");
        fillLines(*editor, {"100.4000|Cash sale|1", "100.11111|Land|-1"});
        if (!tooLarge.isEmpty())
            f.messages.expect("Journal entry could not be saved: its number would be " + tooLarge
                              + ", and a journal entry number cannot be larger than 2147483647.");
        editor->btnOK->click();
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(editor->isVisible(), stored.isEmpty());
        // Filtered by description because in one row the company already has an entry of its own.
        // That entry has no lines, so the count of lines below needs no filter.
        const QString numbers = "SELECT `transaction number` FROM transactions WHERE `transaction description` = "
                                "'Large number'";
        QCOMPARE(rowsOf(*f.db, numbers), stored.isEmpty() ? QStringList{} : QStringList{stored});
        QCOMPARE(rowsOf(*f.db, "SELECT COUNT(*) FROM `transaction details`"), QStringList{stored.isEmpty() ? "0" : "2"});
    }
};

// Supplies main with a QApplication, which the widgets need. The include that follows brings in
// the code moc generates for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TestJournalEntry)
#include "tst_journalentry.moc"
