// A journal entry's life after it is saved, through the real windows on the real server:
// posting one entry and a whole period into the company's chain of hashes, the period closed to
// new, reversed-into and posted entries (also when closed by another user a moment before),
// closing refused while a period holds unposted entries, reversals linked and allowed once, the
// history, and orvane-database verify-books finding what was changed behind the program's back.

#include "MainWindowFixture.h"

#include "orvane/db/PostingChain.h"
#include "orvane/journal/EntryLife.h"
#include "orvane/journal/JournalEntry.h"
#include "orvane/journal/JournalEntryView.h"
#include "orvane/journal/ReversingEntry.h"
#include "orvane/journal/SaveJournalEntry.h"
#include "orvane/registers/FinancialYear.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Both texts are compared with what the program shows, so the wording must match the program's
// own. ClosedPeriod is expected from three actions: Post Period, OK on a new entry and OK on an
// edited one.
const QString NoPost =
    QStringLiteral("You must have \"post\" access to journal entries on this company to access this function.");
const QString ClosedPeriod = QStringLiteral(
    "The current selected period is not open for transaction entry.  Please select an open financial period.");

// The parsed result is dereferenced unchecked, so `text` must be a valid decimal amount. The tests
// pass literals and data rows written for the purpose.
Money money(const QString& text)
{
    return *Money::fromDecimalText(text);
}

// The -1 stands until the tool has finished. A tool that never started or ran out of time
// therefore matches neither the 0 expected for intact books nor the 1 expected for faulty ones.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// orvane-database verify-books on the fixture's database, as the server's root.
ToolRun verifyBooks(const db::ServerSettings& server)
{
    QProcess tool;
    // Error output is merged into standard output, so a fault is found in `output` whichever of
    // the two the tool writes it to.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(ORVANE_DATABASE_TOOL),
               {QStringLiteral("--server"), server.server, QStringLiteral("--user"), server.userName,
                QStringLiteral("--password-file"), QStringLiteral("-"), QStringLiteral("--database"), server.database,
                QStringLiteral("verify-books")});
    // "--password-file -" makes the tool read the password from standard input, which keeps it off
    // the command line. The line break ends the password and closing the channel ends the input,
    // so the tool does not wait for more.
    tool.write(server.password.toUtf8() + '\n');
    tool.closeWriteChannel();
    // The limit is two minutes. The wait also fails when the tool could not be started, and both
    // cases return the default ToolRun.
    if (!tool.waitForFinished(120000))
        return {};
    return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
}

// "annie" in Alpha Ltd with the journal level given, a year of twelve open periods from
// January 2025, and two accounts of cost centre 100.
class Books : public MainWindowFixture {
public:
    // The base class has opened the database before these initialisers run. They run in the order
    // the fields are declared, not the order written here, so `alpha` must stay declared before
    // `year`, which is built from it.
    explicit Books(const QString& journalLevel = QStringLiteral("Post"))
        : user(sample::addUser(*db, "annie", "annie@example.com", "Secret#1"))
        , alpha(sample::addCompany(*db, "Alpha Ltd"))
        , year(sample::addYear(*db, alpha, "FY 2025", QDate(2025, 1, 1)))
    {
        sample::Rights rights;
        rights.trialBalance = QStringLiteral("View");
        rights.journalEntries = journalLevel;
        sample::grantAccess(*db, alpha, user, rights);
        const int centre = sample::addCostCentre(*db, alpha, 100, "Head Office");
        // Both accounts belong to cost centre 100, so the editor names them "100.11111" and
        // "100.41110". What is kept here is the row ids, which the stored lines and the totals
        // refer to.
        bank = sample::addAccount(*db, centre, 11111, "Bank");
        income = sample::addAccount(*db, centre, 41110, "Fees");
    }

    int period(int number)
    {
        // Returns the row id of the period, not its number in the year. A number the year does not
        // have finds no row and gives 0.
        return rowsOf(*db, QStringLiteral("SELECT id FROM `financial periods` WHERE `financial year id` = %1 "
                                          "AND `period number` = %2").arg(year).arg(number)).value(0).toInt();
    }

    // An unposted entry of two lines, `amount` to the bank and back from the fees.
    int entry(int number, const QDate& date, const QString& amount)
    {
        // The second line gets "-" put before `amount`, so `amount` must be given without a sign;
        // the two lines then add up to zero. The result is the row id, which posting and reversing
        // take, while `number` is what the windows show as "JE 5". The date alone decides which
        // period the entry falls in.
        return sample::addEntry(*db, alpha, number, date,
                                {{bank, amount, QStringLiteral("Paid in")}, {income, "-" + amount, QStringLiteral("Paid out")}},
                                QStringLiteral("Entry %1").arg(number));
    }

    // The window logged in on Alpha Ltd and `periodNumber`, showing the journal entries.
    TfrmMain& start(int periodNumber)
    {
        // The steps follow a user's order: log in, choose the company, refresh the filters, then
        // choose the period. Qt emits activated() only when a user picks an item, so after a
        // choice made by code it is emitted by hand for the window to react to the new period.
        TfrmMain& w = openWindow();
        loginAs(user);
        selectComboId(w.cbCompany, alpha);
        w.RefreshFilters();
        selectComboId(w.cbFinancialPeriod, period(periodNumber));
        emit w.cbFinancialPeriod->activated(w.cbFinancialPeriod->currentIndex());
        w.pcMain->setCurrentWidget(w.tsJournalEntries);
        return w;
    }

    // Per header in number order: number, posted, posted by, posting number, whether its previous
    // hash is the hash of the entry posted before it.
    QStringList chain()
    {
        // Joins each posted entry to the one numbered one lower in the same company. The first has
        // no such partner, so the comparison gives NULL and the inner test takes over: it gives 1
        // only for posting number 1 without a previous hash. After a gap, number 3 without a
        // number 2 gives 0. A sound third entry reads "7|Yes|<user>|3|1", an unposted one
        // "8|No|||".
        return rowsOf(*db, QStringLiteral(
            "SELECT t.`transaction number`, t.posted, IFNULL(t.`posted by`, ''), IFNULL(t.`posting number`, ''), "
            "IF(t.`posting number` IS NULL, '', IFNULL(t.`previous hash` = p.`posting hash`, "
            "   t.`previous hash` IS NULL AND t.`posting number` = 1)) "
            "FROM transactions t LEFT JOIN transactions p ON p.`company id` = t.`company id` "
            "  AND p.`posting number` = t.`posting number` - 1 "
            "ORDER BY t.`transaction number`"));
    }

    // The entries' history, oldest first: number (or period id), action, user, details.
    QStringList history()
    {
        // The left join keeps the rows for closing and reopening a period, which belong to no
        // entry. These show "period " and the period's row id, so a test must build its expected
        // text from period(), not from the period's number.
        return rowsOf(*db, QStringLiteral(
            "SELECT IFNULL(t.`transaction number`, CONCAT('period ', h.`financial period id`)), h.action, "
            "h.`wp_user id`, h.details FROM `journal history` h "
            "LEFT JOIN transactions t ON t.id = h.`transaction id` ORDER BY h.id"));
    }

    // The order of these three matters, as `year` is initialised from `alpha`.
    const int user;
    const int alpha;
    const int year;
    // Row ids of the accounts, not the account numbers. They are set in the constructor's body
    // because the cost centre has to exist first.
    int bank = 0;
    int income = 0;
};

} // namespace

// Each test builds its own Books, stores entries directly, and then works the real windows. The
// handler for a window and the answer to a message are registered before the click that brings
// them up, because the click returns only after the window has closed. Afterwards allConsumed()
// proves that what was expected did appear, and chain(), history() or a query shows what was
// stored.
class TestEntryLife : public QObject {
    Q_OBJECT

private slots:
    // The C locale keeps number texts such as "12.5" the same whatever the machine's own settings
    // are.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // ---- the hash, as README.md lays out its bytes -----------------------------------------------

    void amountWithTwoDecimals_data()
    {
        // The rows cover the places where a written amount can go astray: the sign of -0.01, whose
        // whole part is zero, the padding of 12.5 to 12.50 and of 1200 to 1200.00, and a large
        // credit that must come out without thousands separators.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("a cent") << "0.01" << QByteArray("0.01");
        QTest::newRow("a credit cent") << "-0.01" << QByteArray("-0.01");
        QTest::newRow("one decimal") << "12.5" << QByteArray("12.50");
        QTest::newRow("whole") << "1200" << QByteArray("1200.00");
        QTest::newRow("the largest credit") << "-900000000" << QByteArray("-900000000.00");
    }

    // The posting hash is taken over these bytes, so equal amounts must have one spelling. Were
    // 12.5 written once as "12.5" and once as "12.50", an untouched entry would no longer match
    // its hash.
    void amountWithTwoDecimals()
    {
        QFETCH(QString, amount);
        QFETCH(QByteArray, written);
        QCOMPARE(AmountWithTwoDecimals(money(amount)), written);
    }

    // The digests were worked out apart from the program, from the layout in README.md (with
    // Python's hashlib): the program and the README agree on every byte.
    void postingHashFollowsTheReadme()
    {
        // The contents are company, number, date, description and lines; each line holds its
        // number, account id, amount and description. The dash and the umlaut are there because
        // they take more than one byte in UTF-8.
        PostedContent first{3, 17, QDate(2025, 2, 10), QStringLiteral("Fee \u2013 M\u00e4rz"),
                            {{1, 41, money("250.75"), QStringLiteral("Fee")},
                             {2, 42, money("-250.75"), QStringLiteral("Fee back")}}};
        // The number before each description counts UTF-8 bytes, not characters. "Fee – März" has
        // ten characters, but the dash takes three bytes and the ä two, which makes 13. An empty
        // previous hash is written as "previous none", as for a company's first posted entry.
        QCOMPARE(PostingBytes(first, {}),
                 QByteArray("orvane posted journal entry 1\ncompany 3\nnumber 17\ndate 2025-02-10\n"
                            "description 13 Fee \xe2\x80\x93 M\xc3\xa4rz\n"
                            "line 1 account 41 amount 250.75 description 3 Fee\n"
                            "line 2 account 42 amount -250.75 description 8 Fee back\nprevious none\n"));
        const QByteArray firstHash = PostingHash(first, {});
        QCOMPARE(firstHash, QByteArray("fe53861cba36e5e7fcf51cfc8ff043b33d3f6c2ed09d07ceb36095fa3b8431e3"));
        // The second entry is hashed together with the digest of the first. A change to the first
        // entry's digest therefore changes this one as well, and that is what makes the postings a
        // chain.
        PostedContent second{3, 18, QDate(2025, 2, 11), QStringLiteral("Rent"),
                             {{1, 41, money("0.01"), QStringLiteral("A cent")},
                              {2, 42, money("-0.01"), QStringLiteral("A cent back")}}};
        QCOMPARE(PostingHash(second, firstHash),
                 QByteArray("dcb9a071cb9106dd5d11b2a7ea0111e1cf80f779c400fb011a4df69e77802387"));
        // A cent more on one line, or another hash before it, is another digest.
        second.lines[0].amount = money("0.02");
        // Only the first line's amount differs here, and the previous hash is the same, so the
        // different digest comes from that one cent.
        QVERIFY(PostingHash(second, firstHash) != "dcb9a071cb9106dd5d11b2a7ea0111e1cf80f779c400fb011a4df69e77802387");
    }

    // The rows bear out one rule for the period 1 to 28 February: take today if it lies in the
    // period, otherwise the period's first day, and then move up to the original's date if that is
    // later. With today 1 June and an original of 10 February, 1 February is raised to 10
    // February; with an original of 10 January it stays 1 February.
    void reversalNeverBeforeTheOriginal_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("original");
        QTest::addColumn<QDate>("proposed");
        QTest::newRow("today after the original") << QDate(2025, 2, 20) << QDate(2025, 2, 10) << QDate(2025, 2, 20);
        QTest::newRow("today before the original") << QDate(2025, 2, 5) << QDate(2025, 2, 10) << QDate(2025, 2, 10);
        QTest::newRow("the period's first day before it")
            << QDate(2025, 6, 1) << QDate(2025, 2, 10) << QDate(2025, 2, 10);
        QTest::newRow("an original of an earlier period") << QDate(2025, 6, 1) << QDate(2025, 1, 10) << QDate(2025, 2, 1);
    }

    // The period is the same for all rows, so they differ only in today's date and the date of the
    // original.
    void reversalNeverBeforeTheOriginal()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, original);
        QFETCH(QDate, proposed);
        QCOMPARE(ProposedEntryDate(today, QDate(2025, 2, 1), QDate(2025, 2, 28), original), proposed);
    }

    // ---- posting -------------------------------------------------------------------------------

    // "Post Period" says how many entries and their total and asks; no posts nothing, yes posts
    // the period's unposted entries in number order into the chain, and verify-books agrees.
    void postPeriodAsksThenPostsInNumberOrder()
    {
        // The entries are stored out of number order, so posting them as they were stored would
        // show in chain(). Entries 6 and 7 lie on the first and last day of February, which both
        // belong to the period; entry 8, a day later, does not.
        Books f;
        f.entry(7, QDate(2025, 2, 28), "30");
        f.entry(5, QDate(2025, 2, 10), "10");
        f.entry(6, QDate(2025, 2, 1), "20.5");
        f.entry(8, QDate(2025, 3, 1), "99");
        TfrmMain& w = f.start(2);
        // 30 + 10 + 20.5 = 60.5. The total counts the debit lines alone, since both sides together
        // would give zero, and the 99 of March stays out.
        const QString question = QStringLiteral("Post 3 journal entries of the selected period, with a debit total of "
                                                "60.5?  Posted entries can no longer be changed, only reversed.");
        f.messages.expect(question, false);
        QTest::mouseClick(w.btnPostPeriod, Qt::LeftButton);
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(f.chain(), (QStringList{"5|No|||", "6|No|||", "7|No|||", "8|No|||"}));

        // After a yes two messages follow each other, the question and then the result, so both
        // are expected before the click.
        f.messages.expect(question, true);
        f.messages.expect(QStringLiteral("3 journal entries were posted."));
        QTest::mouseClick(w.btnPostPeriod, Qt::LeftButton);
        QVERIFY(f.messages.allConsumed());
        const QString by = QString::number(f.user);
        // Posting numbers start at 1 in the order of the entry numbers, 5, 6 and 7. The final 1 in
        // each posted row says that it carries the hash of the posting before it, or none in the
        // case of the first.
        QCOMPARE(f.chain(), (QStringList{"5|Yes|" + by + "|1|1", "6|Yes|" + by + "|2|1", "7|Yes|" + by + "|3|1",
                                          "8|No|||"}));
        QCOMPARE(f.history(), (QStringList{"5|Posted|" + by + "|posting number 1", "6|Posted|" + by + "|posting number 2",
                                            "7|Posted|" + by + "|posting number 3"}));
        // The list was read again: it shows them posted.
        QCOMPARE(w.qrTransactions.recordCount(), 3);
        // The count checked just above matters here: on an empty list this loop would check
        // nothing and still pass.
        for (w.qrTransactions.first(); !w.qrTransactions.eof(); w.qrTransactions.next())
            QCOMPARE(w.qrTransactions.fieldByName(QStringLiteral("posted")).asString(), QStringLiteral("Yes"));

        // The tool is a separate program that reads the same database, so its verdict does not
        // rest on anything the window still holds in memory.
        const ToolRun run = verifyBooks(f.server);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.contains(QStringLiteral("company %1 \"Alpha Ltd\": 3 posted entries, chain intact, "
                                                    "numbers 1-3 without gaps").arg(f.alpha)),
                 qPrintable(run.output));

        // Nothing is left to post: the next try says so.
        f.messages.expect(QStringLiteral("The selected period holds no unposted journal entries."));
        // Entry 8 is still unposted, but it lies in March and so does not count for the selected
        // period.
        QTest::mouseClick(w.btnPostPeriod, Qt::LeftButton);
        QVERIFY(f.messages.allConsumed());
    }

    // Each row has one reason for refusal: in the first the right is missing while the period is
    // open, in the second the right is there and the period is closed. A wrong message thus points
    // to the check that failed.
    void postPeriodRefused_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("periodOpen");
        QTest::addColumn<QString>("message");
        QTest::newRow("create is not post") << "Create" << true << NoPost;
        QTest::newRow("a closed period") << "Post" << false << ClosedPeriod;
    }

    // A refusal comes instead of the question, so a single message is expected, and neither the
    // entry nor the history may show a trace of the attempt.
    void postPeriodRefused()
    {
        QFETCH(QString, level);
        QFETCH(bool, periodOpen);
        QFETCH(QString, message);
        Books f(level);
        f.entry(5, QDate(2025, 2, 10), "10");
        // The period is closed before the window opens. The tests named "Meanwhile" close it while
        // an entry is already on screen.
        if (!periodOpen)
            sample::setValue(*f.db, QStringLiteral("financial periods"), f.period(2), QStringLiteral("period open"),
                             QStringLiteral("No"));
        TfrmMain& w = f.start(2);
        f.messages.expect(message);
        QTest::mouseClick(w.btnPostPeriod, Qt::LeftButton);
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(f.chain(), QStringList{"5|No|||"});
        QCOMPARE(f.history(), QStringList{});
    }

    // "Post Entry" in the entry's read-only view, opened from the list: the view then shows it
    // posted, by whom and when, and its history; the button is done with it.
    void postEntryFromItsView()
    {
        Books f;
        f.entry(5, QDate(2025, 2, 10), "10");
        f.entry(6, QDate(2025, 2, 11), "20");
        TfrmMain& w = f.start(2);
        QCOMPARE(w.qrTransactions.recordCount(), 2);
        // Row 1 is the second entry, JE 6. Choosing it rather than the first shows that the button
        // posts the entry in view and not simply the first one of the list.
        w.dbgJournalEntries->setCurrentIndex(w.dbgJournalEntries->model()->index(1, 1));
        // This only registers what to do with the view. It runs during the click on "View Entry"
        // below, and v.close() is what lets that click return.
        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            QCOMPARE(v.lblJE->text(), QStringLiteral("Journal Entry Number: JE 6"));
            QCOMPARE(v.lblPosted->text(), QStringLiteral("Posted: No"));
            QVERIFY(v.btnPostEntry->isEnabled());
            QTest::mouseClick(v.btnPostEntry, Qt::LeftButton);
            QVERIFY(v.lblPosted->text().startsWith(QStringLiteral("Posted: Yes, by annie on ")));
            QVERIFY(!v.btnPostEntry->isEnabled());
            // Two rows are the headings and one line of history. Cells are addressed by column and
            // then row, so (1, 1) is the action and (2, 1) the user of the first history line.
            QCOMPARE(v.sgHistory->rowCount(), 2);
            QCOMPARE(v.sgHistory->cell(1, 1), QStringLiteral("Posted"));
            QCOMPARE(v.sgHistory->cell(2, 1), QStringLiteral("annie"));
            QVERIFY(v.booksChanged());
            v.close();
        });
        QTest::mouseClick(w.btnViewEntry, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());
        // JE 6 gets posting number 1 although JE 5 comes before it: posting numbers count postings
        // in the order they are made, whatever the entries' own numbers.
        QCOMPARE(f.chain(), (QStringList{"5|No|||", "6|Yes|" + QString::number(f.user) + "|1|1"}));
        // The list was read again when the view closed.
        QVERIFY(w.qrTransactions.locate(QStringLiteral("transaction number"), {QStringLiteral("JE 6")}));
        // The list shows the name of the user who posted, where chain() reads the user's id from
        // the table.
        QCOMPARE(w.qrTransactions.fieldByName(QStringLiteral("posted")).asString(), QStringLiteral("Yes"));
        QCOMPARE(w.qrTransactions.fieldByName(QStringLiteral("posted by")).asString(), QStringLiteral("annie"));
    }

    // The period gate is asked again inside the posting's transaction: a period closed while the
    // view was open takes no posted entry.
    void postEntryInAPeriodClosedMeanwhile()
    {
        Books f;
        f.entry(5, QDate(2025, 2, 10), "10");
        TfrmMain& w = f.start(2);
        w.dbgJournalEntries->setCurrentIndex(w.dbgJournalEntries->model()->index(0, 1));
        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            // Closed directly in the database while the view is open. The view was filled when the
            // period was still open, so only a check made at the moment of posting can notice.
            sample::setValue(*f.db, QStringLiteral("financial periods"), f.period(2), QStringLiteral("period open"),
                             QStringLiteral("No"));
            // The message writes the date with the day first: 10/02/2025 is 10 February.
            f.messages.expect(QStringLiteral("JE 5 cannot be posted: its date 10/02/2025 lies in no open financial "
                                             "period."));
            QTest::mouseClick(v.btnPostEntry, Qt::LeftButton);
            QCOMPARE(v.lblPosted->text(), QStringLiteral("Posted: No"));
            v.close();
        });
        w.btnViewEntryClick();
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(f.chain(), QStringList{"5|No|||"});
    }

    // ---- closing a period ----------------------------------------------------------------------

    // A period closed by another user after the editor was opened: its OK is refused, nothing is
    // stored, and the same OK goes through once the period is open again.
    void saveIntoAPeriodClosedMeanwhile()
    {
        Books f;
        TfrmMain& w = f.start(2);
        onDialog<TfrmJournalEntry>(f.dialogs, [&](TfrmJournalEntry& e) {
            // Each line is given as account, description and amount, with the account written as
            // cost centre and number. The amounts balance, so the closed period is the one thing
            // that stands in the way of OK.
            e.Prefill(QDate(2025, 2, 14), QStringLiteral("Bank fee"),
                      {{"100.11111", "Fee", "12.5"}, {"100.41110", "Fee back", "-12.5"}});
            sample::setValue(*f.db, QStringLiteral("financial periods"), f.period(2), QStringLiteral("period open"),
                             QStringLiteral("No"));
            f.messages.expect(ClosedPeriod);
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
            // The editor must stay open with its contents after the refusal, because the second OK
            // below saves the same entry without filling it in again.
            QVERIFY(e.isVisible());
            QCOMPARE(rowsOf(*f.db, QStringLiteral("SELECT COUNT(*) FROM transactions")), QStringList{"0"});
            sample::setValue(*f.db, QStringLiteral("financial periods"), f.period(2), QStringLiteral("period open"),
                             QStringLiteral("Yes"));
            // No message is expected this time. The save goes through and the editor closes, which
            // also ends the click on "New Journal Entry".
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(w.btnNewJournalEntry, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(rowsOf(*f.db, QStringLiteral("SELECT `transaction description`, posted FROM transactions")),
                 QStringList{"Bank fee|No"});
        // The first entry of a company that has none gets the number 101. The details are empty
        // because the entry reverses nothing; a reversal names its original there.
        QCOMPARE(f.history(), QStringList{"101|Created|" + QString::number(f.user) + "|"});
    }

    // The year register refuses to close a period while it holds unposted entries, saying how
    // many; posted, it closes, and closing and reopening are recorded.
    void closingAPeriodWithUnpostedEntries()
    {
        Books f;
        // The year register is its administrators'.
        f.db->executeDirect(QStringLiteral("UPDATE access SET administrator = 'Yes'"));
        // The row ids are kept for posting these two directly later on. Entry 7 lies in March and
        // must not be counted among the entries that keep February open.
        const int five = f.entry(5, QDate(2025, 2, 10), "10");
        const int six = f.entry(6, QDate(2025, 2, 28), "20");
        f.entry(7, QDate(2025, 3, 1), "30");
        TfrmMain& w = f.start(2);
        const QString openFlags = QStringLiteral("SELECT `period number`, `period open` FROM `financial periods` "
                                                 "WHERE `period number` IN (2, 3) ORDER BY 1");
        // Opens the year register, sets the open flag of February and presses OK. Messages must be
        // expected before the call, since the register has come and gone when it returns.
        auto closeFebruary = [&](const QString& flag) {
            onDialog<TfrmFinancialYear>(f.dialogs, [&, flag](TfrmFinancialYear& y) {
                // Column 4 holds the open flag, and row 2 is period 2 because row 0 holds the
                // headings.
                y.sg->setCell(4, 2, flag);
                QTest::mouseClick(y.btnOk, Qt::LeftButton);
                // A refused OK leaves the register open. It has to be ended here, or the call that
                // opened it would never return.
                if (y.isVisible())
                    y.reject();
            });
            w.lblFinancialPeriodClick();
            QVERIFY(f.dialogs.allConsumed());
        };
        f.messages.expect(QStringLiteral("Period 2 cannot be closed: it holds 2 unposted journal entries.  Post them "
                                         "first."));
        closeFebruary(QStringLiteral("No"));
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(rowsOf(*f.db, openFlags), (QStringList{"2|Yes", "3|Yes"}));

        // Posts one of the two directly, without a window, and gets back the number of entries
        // posted. The refusal must then count again and change to the singular, "1 unposted
        // journal entry" and "Post it".
        QCOMPARE(PostJournalEntries(*f.db, f.alpha, {five}, f.user), 1);
        f.messages.expect(QStringLiteral("Period 2 cannot be closed: it holds 1 unposted journal entry.  Post it "
                                         "first."));
        closeFebruary(QStringLiteral("No"));
        QVERIFY(f.messages.allConsumed());

        QCOMPARE(PostJournalEntries(*f.db, f.alpha, {six}, f.user), 1);
        // No message is expected now. Entry 7 is still unposted, but it lies in March and does not
        // hold February back.
        closeFebruary(QStringLiteral("No"));
        QCOMPARE(rowsOf(*f.db, openFlags), (QStringList{"2|No", "3|Yes"}));
        closeFebruary(QStringLiteral("Yes"));
        QCOMPARE(rowsOf(*f.db, openFlags), (QStringList{"2|Yes", "3|Yes"}));
        const QString by = QString::number(f.user);
        const QString february = QStringLiteral("period ") + QString::number(f.period(2));
        // The two refused attempts leave no line in the history. Closing and reopening add one
        // each, with the period's number and its first and last day, and March, which was saved
        // unchanged, adds none.
        QCOMPARE(f.history(), (QStringList{"5|Posted|" + by + "|posting number 1", "6|Posted|" + by + "|posting number 2",
                                            february + "|Period closed|" + by + "|period 2, 01/02/2025 to 28/02/2025",
                                            february + "|Period reopened|" + by + "|period 2, 01/02/2025 to 28/02/2025"}));
    }

    // ---- correcting an unposted entry ----------------------------------------------------------

    // Enter on an unposted entry opens it in the editor; OK keeps its number, keeps the replaced
    // lines as deleted rows of the first version, and the totals follow the live lines. The list
    // shows who edited it, and the view shows both versions and the history.
    void editKeepsTheOldLinesAndTheTotalsFollow()
    {
        Books f;
        f.entry(5, QDate(2025, 2, 10), "10");
        TfrmMain& w = f.start(2);
        w.dbgJournalEntries->setCurrentIndex(w.dbgJournalEntries->model()->index(0, 1));
        onDialog<TfrmJournalEntry>(f.dialogs, [&](TfrmJournalEntry& e) {
            QCOMPARE(e.windowTitle(), QStringLiteral("Edit Journal Entry"));
            QCOMPARE(e.lblJE->text(), QStringLiteral("JE 5"));
            QCOMPARE(e.edtJournalEntryDescription->text(), QStringLiteral("Entry 5"));
            QCOMPARE(e.dtpJournalEntryDate->date(), QDate(2025, 2, 10));
            // The editor shows the amount without padding, "-10", while the table holds -10.00.
            QCOMPARE(e.sg->cell(JE.AccountNumber, 2), QStringLiteral("100.41110"));
            QCOMPARE(e.sg->cell(JE.Amount, 2), QStringLiteral("-10"));
            e.edtJournalEntryDescription->setText(QStringLiteral("Corrected"));
            e.sg->setCell(JE.Amount, 1, QStringLiteral("12.5"));
            // Both lines change together, so that the entry still adds up to zero when OK is
            // pressed.
            e.sg->setCell(JE.Amount, 2, QStringLiteral("-12.5"));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        });
        // Enter opens the editor because this entry is unposted. On a posted one the same key
        // opens the read-only view.
        QTest::keyClick(w.dbgJournalEntries, Qt::Key_Return);
        QVERIFY(f.dialogs.allConsumed());

        const QString by = QString::number(f.user);
        QCOMPARE(rowsOf(*f.db, QStringLiteral("SELECT `transaction number`, `transaction description`, `edited by`, "
                                              "`edited at` IS NOT NULL, revision, posted FROM transactions")),
                 QStringList{"5|Corrected|" + by + "|1|2|No"});
        // In id order the replaced lines come first: they stay in the table with their old
        // amounts, marked deleted, and the new lines are added as revision 2. The first version
        // can be shown later because of these rows.
        QCOMPARE(rowsOf(*f.db, QStringLiteral("SELECT `line nr`, amount, deleted, revision FROM `transaction details` "
                                              "ORDER BY id")),
                 (QStringList{"1|10.00|Yes|1", "2|-10.00|Yes|1", "1|12.50|No|2", "2|-12.50|No|2"}));
        // 12.50, not 22.50: the replaced 10 was taken off the totals before or as the new amount
        // was added. A month is stored under its first day. Rows of zero are left out so that the
        // result does not depend on whether such rows exist.
        QCOMPARE(rowsOf(*f.db, QStringLiteral("SELECT `account id`, month, amount FROM `account month totals` "
                                              "WHERE amount <> 0 ORDER BY 1")),
                 (QStringList{QStringLiteral("%1|2025-02-01|12.50").arg(f.bank),
                              QStringLiteral("%1|2025-02-01|-12.50").arg(f.income)}));
        QCOMPARE(rowsOf(*f.db, QStringLiteral("SELECT `account id`, amount FROM `account year totals` "
                                              "WHERE amount <> 0 ORDER BY 1")),
                 (QStringList{QStringLiteral("%1|12.50").arg(f.bank), QStringLiteral("%1|-12.50").arg(f.income)}));
        QCOMPARE(f.history(), QStringList{"5|Edited|" + by + "|revision 1 replaced by revision 2"});
        QCOMPARE(w.qrTransactions.fieldByName(QStringLiteral("edited by")).asString(), QStringLiteral("annie"));
        QCOMPARE(w.qrTransactions.fieldByName(QStringLiteral("debit amount")).asMoney(), money("12.5"));

        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            // The versions are listed oldest first, and the view opens on the current one. Index 0
            // is therefore the first version, with the amounts from before the correction.
            QCOMPARE(v.cbVersion->count(), 2);
            QCOMPARE(v.cbVersion->currentText(), QStringLiteral("Version 2 (current)"));
            QCOMPARE(v.sg->cell(5, 1), QStringLiteral("12.5"));
            v.cbVersion->setCurrentIndex(0);
            // Choosing an item by code does not emit activated(), so it is emitted here to make
            // the view load the other version.
            emit v.cbVersion->activated(0);
            QCOMPARE(v.sg->cell(5, 1), QStringLiteral("10"));
            QCOMPARE(v.sg->cell(5, 2), QStringLiteral("-10"));
            // An older version offers neither editing nor posting, although the entry itself is
            // unposted and its period open.
            QVERIFY(!v.btnEditEntry->isEnabled());
            QVERIFY(!v.btnPostEntry->isEnabled());
            QCOMPARE(v.sgHistory->cell(1, 1), QStringLiteral("Edited"));
            v.close();
        });
        QTest::mouseClick(w.btnViewEntry, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());
    }

    // Each row lets something else happen while the editor is open, and each has its own message,
    // so the user learns whether to reopen the entry, reverse it or turn to an open period.
    void editRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("corrected by another user")
            << "edited" << "JE 5 was changed by bob after you opened it, and your changes were not saved.  Close it and "
                           "open it again to see theirs.";
        QTest::newRow("posted by another user")
            << "posted" << "JE 5 has been posted meanwhile and can no longer be changed.  It can be reversed.";
        QTest::newRow("its period closed") << "closed" << ClosedPeriod;
    }

    // Another user's correction, posting or closing of the period between opening the entry and
    // OK: OK is refused with what happened, and what the other user stored stays whole.
    void editRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        Books f;
        // A second user is needed because the first message names who made the change.
        const int bob = sample::addUser(*f.db, "bob", "bob@example.com", "Secret#2");
        const int five = f.entry(5, QDate(2025, 2, 10), "10");
        TfrmMain& w = f.start(2);
        const QString lines = QStringLiteral("SELECT `line nr`, amount, deleted, revision FROM `transaction details` "
                                             "ORDER BY id");
        QStringList stored;
        w.dbgJournalEntries->setCurrentIndex(w.dbgJournalEntries->model()->index(0, 1));
        onDialog<TfrmJournalEntry>(f.dialogs, [&](TfrmJournalEntry& e) {
            if (meanwhile == QLatin1String("edited")) {
                db::Query transactions(*f.db), details(*f.db);
                // The 1 is the revision that bob's correction starts from, and saving it makes
                // revision 2. The open editor still shows the entry as it was at revision 1, which
                // is how its OK comes to be out of date.
                SaveJournalEntryEdit(transactions, details, {five, 1, bob, QDate(2025, 2, 11), "Bob's", f.period(2)},
                                     {{1, f.bank, "Bob in", money("7")}, {2, f.income, "Bob out", money("-7")}});
            } else if (meanwhile == QLatin1String("posted")) {
                QCOMPARE(PostJournalEntries(*f.db, f.alpha, {five}, bob), 1);
            } else {
                sample::setValue(*f.db, QStringLiteral("financial periods"), f.period(2), QStringLiteral("period open"),
                                 QStringLiteral("No"));
            }
            // Read after the other user's change and before OK. The comparison at the end thus
            // shows that the refused save altered nothing, bob's lines included.
            stored = rowsOf(*f.db, lines);
            // 99 appears nowhere else in this test, so finding it among the stored lines later
            // could only mean that the refused entry was saved.
            e.sg->setCell(JE.Amount, 1, QStringLiteral("99"));
            e.sg->setCell(JE.Amount, 2, QStringLiteral("-99"));
            f.messages.expect(message);
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
            QVERIFY(e.isVisible());
            // The refused editor stays open and has to be ended here. Calling reject() avoids the
            // question that the close box asks when something has been typed.
            e.reject();
        });
        QTest::mouseClick(w.btnEditEntry, Qt::LeftButton);
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(f.messages.allConsumed());
        QCOMPARE(rowsOf(*f.db, lines), stored);
        QVERIFY(!rowsOf(*f.db, lines).join(' ').contains(QStringLiteral("99")));
    }

    // A posted entry is not opened for correcting: "Edit Entry" says so, Enter shows it read-only.
    void postedEntryIsNotEdited()
    {
        Books f;
        const int five = f.entry(5, QDate(2025, 2, 10), "10");
        // Posted before the window opens, so the list already shows the entry as posted when "Edit
        // Entry" is pressed.
        QCOMPARE(PostJournalEntries(*f.db, f.alpha, {five}, f.user), 1);
        TfrmMain& w = f.start(2);
        w.dbgJournalEntries->setCurrentIndex(w.dbgJournalEntries->model()->index(0, 1));
        // The message takes the place of the editor: no window is registered for this click.
        f.messages.expect(QStringLiteral("JE 5 is posted and can no longer be changed.  Reverse it instead (View "
                                         "Entry, Reverse Entry)."));
        QTest::mouseClick(w.btnEditEntry, Qt::LeftButton);
        QVERIFY(f.messages.allConsumed());
        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            QVERIFY(!v.btnEditEntry->isEnabled());
            QVERIFY(!v.btnPostEntry->isEnabled());
            QVERIFY(v.btnReverseEntry->isEnabled());
            v.close();
        });
        QTest::keyClick(w.dbgJournalEntries, Qt::Key_Return);
        QVERIFY(f.dialogs.allConsumed());
    }

    // ---- reversal made safe --------------------------------------------------------------------

    // The reversal is dated no earlier than its entry, linked to it, its number told; the view
    // then shows the link and no second reversal is offered, and a second one saved anyway (from
    // a view opened before) is refused, while the reversal itself may still be reversed.
    void reversalLinkedAndOnlyOnce()
    {
        Books f;
        const int seven = f.entry(7, QDate(2025, 2, 20), "250.75");
        TfrmMain& w = f.start(2);
        w.dbgJournalEntries->setCurrentIndex(w.dbgJournalEntries->model()->index(0, 1));
        // Two windows open one inside the other: the click on "Reverse Entry" in this view opens
        // the editor handled by the next registration. That click returns once the reversal is
        // saved, so the lines after it see the view brought up to date.
        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            QCOMPARE(v.lblReversal->text(), QString());
            QTest::mouseClick(v.btnReverseEntry, Qt::LeftButton);
            QCOMPARE(v.lblReversal->text(), QStringLiteral("Reversed by JE 8"));
            QVERIFY(!v.btnReverseEntry->isEnabled());
            v.close();
        });
        onDialog<TfrmJournalEntry>(f.dialogs, [&](TfrmJournalEntry& e) {
            // Today lies after February: the period's first day would come before the entry.
            QCOMPARE(e.dtpJournalEntryDate->date(), QDate(2025, 2, 20));
            // Expected from within the editor, just before the OK that saves. The reversal takes
            // the number after 7.
            f.messages.expect(QStringLiteral("The reversal was saved as JE 8."));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        });
        w.btnViewEntryClick();
        QVERIFY(f.dialogs.allConsumed());
        QVERIFY(f.messages.allConsumed());
        // The reversal stores the row id of the entry it reverses, not its number.
        const int eight = rowsOf(*f.db, QStringLiteral("SELECT id FROM transactions WHERE reverses = %1").arg(seven))
                              .value(0).toInt();
        QVERIFY(eight > 0);
        const QString by = QString::number(f.user);
        // One save writes two lines: the creation of the reversal first, then the mark on the
        // original. Each names the other entry.
        QCOMPARE(f.history(), (QStringList{"8|Created|" + by + "|reverses JE 7", "7|Reversed|" + by + "|by JE 8"}));

        // The reversal's view names what it reverses.
        onDialog<TfrmJournalEntryView>(f.dialogs, [&](TfrmJournalEntryView& v) {
            QCOMPARE(v.lblReversal->text(), QStringLiteral("Reverses JE 7"));
            QVERIFY(v.btnReverseEntry->isEnabled());
            v.close();
        });
        // Moves the list to JE 8, the entry that "View Entry" then opens. The list holds the
        // number as the text "JE 8", while the table holds a plain 8.
        QVERIFY(w.qrTransactions.locate(QStringLiteral("transaction number"), {QStringLiteral("JE 8")}));
        w.btnViewEntryClick();
        QVERIFY(f.dialogs.allConsumed());

        // Saves that the windows no longer offer, refused by the save itself.
        db::Query transactions(*f.db), costCentres(*f.db), details(*f.db);
        const QList<JournalEntryLine> lines{{1, f.bank, "Back", money("-1")}, {2, f.income, "Back", money("1")}};
        // Turns both outcomes into a text, the refusal's message or "saved", so that the calls
        // below can all be compared in the same way.
        auto refusal = [&](const JournalEntryHeader& header) {
            try {
                SaveJournalEntry(transactions, costCentres, details, header, lines);
            } catch (const JournalEntryRefused& e) {
                return e.message();
            }
            return QStringLiteral("saved");
        };
        // The date is later than the original's and the lines balance, so the earlier reversal is
        // the one reason left to refuse. The last value of the header is the row id of the entry
        // to be reversed.
        QCOMPARE(refusal({f.alpha, f.user, QDate(2025, 2, 21), "Again", f.period(2), seven}),
                 QStringLiteral("JE 7 has been reversed already, by JE 8.  An entry is reversed only once."));
        // JE 8 is dated 20 February, so the 19th is one day too early.
        QCOMPARE(refusal({f.alpha, f.user, QDate(2025, 2, 19), "Too early", f.period(2), eight}),
                 QStringLiteral("The reversal cannot be dated before 20/02/2025, the date of JE 8."));
        // Two entries are JE 7 and JE 8, so neither refused save left anything behind. This has to
        // be counted before the next call, which does store an entry.
        QCOMPARE(rowsOf(*f.db, QStringLiteral("SELECT COUNT(*) FROM transactions")), QStringList{"2"});
        // The same day as the original is allowed, which shows that the limit includes the date
        // itself.
        QCOMPARE(refusal({f.alpha, f.user, QDate(2025, 2, 20), "Reversal of the reversal", f.period(2), eight}),
                 QStringLiteral("saved"));
    }

    // ---- verify-books --------------------------------------------------------------------------

    void verifyBooksFindsWhatChangedAfterPosting_data()
    {
        // The statements run in the order given, and each text in `named` must then appear in the
        // tool's output for Alpha Ltd. The posted entries are 5, 6 and 7 with posting numbers 1, 2
        // and 3, and each row changes the middle one, so that it has a neighbour on both sides.
        QTest::addColumn<QStringList>("tampering");
        QTest::addColumn<QStringList>("named");
        // A tamperer with the server's root account first takes away the trigger that refuses it.
        QTest::newRow("a cent more on a posted line")
            << QStringList{"DROP TRIGGER `posted journal entry lines kept`",
                           "UPDATE `transaction details` SET amount = amount + 0.01 "
                           "WHERE `transaction id` = (SELECT id FROM transactions WHERE `transaction number` = 6) "
                           "AND `line nr` = 1"}
            << QStringList{"the first entry whose content no longer matches its hash is JE 6 (posting number 2)",
                           "JE 6 (posting number 2) was changed after posting"};
        // The temporary table keeps the id for both deletions. It exists only on the connection
        // that made it, so the statements must all run on the same one. Posting numbers 1 and 3
        // remain, and the gap between them gives the removal away.
        QTest::newRow("a posted entry taken out")
            << QStringList{"CREATE TEMPORARY TABLE gone SELECT id FROM transactions WHERE `transaction number` = 6",
                           "DELETE FROM `transaction details` WHERE `transaction id` = (SELECT id FROM gone)",
                           "DELETE FROM transactions WHERE id = (SELECT id FROM gone)"}
            << QStringList{"posting number 2 is missing: a posted entry was taken out"};
        // The new hash does not hide the change. JE 7 still carries the old hash of JE 6 as its
        // previous one, so the link between them breaks, and the made-up hash does not fit the
        // content of JE 6 either. Both faults are expected.
        QTest::newRow("a posted entry's date and hash rewritten")
            << QStringList{"DROP TRIGGER `posted journal entry kept`",
                           "UPDATE transactions SET `transaction date` = '2025-02-12', "
                           "`posting hash` = REPEAT('a', 64) WHERE `transaction number` = 6"}
            << QStringList{"JE 7 (posting number 3) no longer follows JE 6: the chain was rewritten",
                           "JE 6 (posting number 2) was changed after posting"};
    }

    // The tool is run twice on the same books, before and after the change. The first run must
    // find nothing, so that what the second one reports can only come from the statements in
    // between.
    void verifyBooksFindsWhatChangedAfterPosting()
    {
        QFETCH(QStringList, tampering);
        QFETCH(QStringList, named);
        Books f;
        const QList<qint64> ids{f.entry(5, QDate(2025, 2, 10), "10"), f.entry(6, QDate(2025, 2, 11), "20"),
                                f.entry(7, QDate(2025, 2, 12), "30")};
        QCOMPARE(PostJournalEntries(*f.db, f.alpha, ids, f.user), 3);
        // A second company without entries shows that the chains are checked per company: the
        // faults in Alpha Ltd must not alter the line for Beta Ltd.
        const int beta = sample::addCompany(*f.db, "Beta Ltd");
        ToolRun run = verifyBooks(f.server);
        QCOMPARE(run.exitCode, 0);
        // The whole output is compared, line by line, so an extra warning about intact books would
        // fail the test as well.
        QCOMPARE(run.output.split('\n', Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("company %1 \"Alpha Ltd\": 3 posted entries, chain intact, numbers 1-3 "
                                             "without gaps").arg(f.alpha),
                              QStringLiteral("company %1 \"Beta Ltd\": no posted entries").arg(beta)}));

        for (const QString& statement : tampering)
            f.db->executeDirect(statement);
        run = verifyBooks(f.server);
        // Exactly 1 is required. A tool that did not finish would give -1 and must not pass for
        // one that found the fault.
        QCOMPARE(run.exitCode, 1);
        // The output is searched for each fault rather than compared as a whole, so the tool may
        // report further consequences of the same change.
        for (const QString& fault : named)
            QVERIFY2(run.output.contains(QStringLiteral("company %1 \"Alpha Ltd\": ").arg(f.alpha) + fault),
                     qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("company %1 \"Beta Ltd\": no posted entries").arg(beta)),
                 qPrintable(run.output));
    }
};

// The test class is declared in this source file, so the code that Qt's moc generates for it has
// to be included at the end, after the class is complete.
QTEST_MAIN(TestEntryLife)
#include "tst_entrylife.moc"
