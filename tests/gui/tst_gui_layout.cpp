// Window set-up and the layout files, with real widgets and real files in a private layout
// folder.

#include "platform/data/Query.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/Tag.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Gives the full path of a layout file: the layout folder, then the name, then ".txt". The name is
// the object name of the grid or window the file belongs to, so "sgTB" leads to sgTB.txt.
QString layoutFile(const QString& name)
{
    return LayoutFilePath(name);
}

// Puts a layout file in place before the code under test reads it. A failed QVERIFY in here marks
// the test as failed but returns from this helper alone, so the calling test still runs on.
void writeLayoutFile(const QString& name, const QByteArray& bytes)
{
    // QFile does not create folders, and a fresh private data folder has no layout folder yet.
    QDir().mkpath(LayoutFolder());
    QFile file(layoutFile(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Opened without QIODevice::Text, so carriage returns and line feeds reach the disk exactly as
    // the test gave them. The file is flushed and closed when it goes out of scope.
    file.write(bytes);
}

// Returns the raw bytes, line ends included. A file that cannot be opened and an empty file both
// compare equal to an empty array, so tests that care about absence ask QFileInfo::exists instead.
QByteArray readLayoutFile(const QString& name)
{
    QFile file(layoutFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds file content in the form the layout files have: one number to a line, with CR LF after
// the last one too. {100, 20} becomes "100\r\n20\r\n".
QByteArray lines(const QList<int>& values)
{
    QByteArray text;
    for (int v : values)
        text += QByteArray::number(v) + "\r\n";
    return text;
}

// Reads the widths through the common base class, so a StringGrid and a plain QTableView can be
// compared alike. The grid needs a model by then, as the column count comes from it.
QList<int> widthsOf(const QTableView& grid)
{
    QList<int> widths;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        widths << grid.columnWidth(c);
    return widths;
}

// The object name decides which layout file belongs to the grid, so it has to match the name the
// test writes or reads.
StringGrid* makeGrid(QWidget* parent, const QString& name, const QList<int>& designedWidths)
{
    auto* grid = new StringGrid(parent);
    grid->setObjectName(name);
    // Columns added later take this width, which is where the 90 of a fourth, never sized column
    // comes from.
    grid->setDefaultColWidth(90);
    // The columns must exist before the loop below can give them their designed widths.
    grid->setColCount(int(designedWidths.size()));
    grid->setRowCount(2);
    for (int c = 0; c < designedWidths.size(); ++c)
        grid->setColWidth(c, designedWidths[c]);
    return grid;
}

// A dialog made with the shared window helpers, as the program's dialogs are: a labelled edit
// box, a "Calculate" button and, when asked for, an "OK" button. It notes the buttons pressed.
class EnterForm : public QDialog {
public:
    explicit EnterForm(bool withOk)
    {
        edtName = AddLabeledEdit(this, "edtName", QStringLiteral("Name"), 8, 24, 120);
        AddButton(this, "btnCalculate", QStringLiteral("Calculate"), {8, 56, 75, 25}, &EnterForm::btnCalculateClick);
        if (withOk)
            AddButton(this, "btnOk", QStringLiteral("OK"), {90, 56, 75, 25}, &EnterForm::btnOkClick);
        // Comes last, because IniForm works on the controls that exist when it is called: it looks
        // among the buttons for the default one and empties the edit box.
        IniForm(this, true);
    }

    void btnCalculateClick() { pressed << QStringLiteral("Calculate"); }
    void btnOkClick() { pressed << QStringLiteral("OK"); }

    LabeledEdit* edtName = nullptr;
    // Captions in the order of the clicks. Tests compare the whole list, so a button pressed twice
    // or a second button pressed along with it shows up.
    QStringList pressed;
};

// A main window as the program makes one: its layout restored when it is made, written when the
// user closes it with the close box.
class RestoredWindow : public QMainWindow {
public:
    RestoredWindow()
    {
        // The window file is found by this name, so it must be set before LoadForm runs.
        setObjectName(QStringLiteral("frmMain"));
        setMenuBar(new QMenuBar(this));
        menuBar()->addMenu(QStringLiteral("User"));
        // The designed place and size, which hold on a first start, when there is no window file
        // to restore from.
        move(200, 150);
        resize(640, 400);
        LoadForm(this);
    }

protected:
    // QWidget::close() delivers this event before it returns, so a test can read the window file
    // straight after closing. Saving comes before the event is accepted, while the window is still
    // shown and has its frame.
    void closeEvent(QCloseEvent* event) override
    {
        SaveForm(this);
        event->accept();
    }
};

// A window manager frames, places and maximises a window a little after it is shown: waits
// until the window's outer rectangle has stayed the same for a quarter of a second.
void waitUntilSettled(const QWidget& window)
{
    QRect last = window.frameGeometry();
    // Five equal readings in a row, 50 ms apart, end the wait, and a change sets the count back to
    // 0. After 100 readings, about five seconds, it gives up without reporting a failure and
    // leaves the verdict to the caller's comparison.
    for (int steady = 0, tries = 0; steady < 5 && tries < 100; ++tries) {
        QTest::qWait(50);
        steady = window.frameGeometry() == last ? steady + 1 : 0;
        last = window.frameGeometry();
    }
}

// Turns the first four lines of a window file, left, top, width and height, back into a rectangle.
// The fifth line, the maximised flag, is left out. With fewer than four pieces the result is a
// null rectangle.
QRect savedBounds(const QByteArray& windowFile)
{
    // Splitting at the line feed leaves a carriage return on the end of each piece, which
    // trimmed() takes off.
    const QList<QByteArray> values = windowFile.split('\n');
    return values.size() < 4 ? QRect()
                             : QRect(values[0].trimmed().toInt(), values[1].trimmed().toInt(),
                                     values[2].trimmed().toInt(), values[3].trimmed().toInt());
}

} // namespace

// Qt Test calls the slots one by one, and a slot with a "_data" partner once for each row. The
// tests open with a TemporaryLayoutFolder, which must exist before a layout file is touched,
// because the layout folder lies under its data folder. Grid files are tried through LoadSG and
// SaveSG, window files through LoadForm and SaveForm, and the set-up of controls through IniForm,
// which restores grids as well. Files are mostly prepared or checked as raw bytes, so a change of
// format shows up here.
class TestGuiLayout : public QObject {
    Q_OBJECT

private slots:
    void layoutFolderIsNamedAfterTheApplication()
    {
        TemporaryLayoutFolder folder;
        // The folder path ends in a slash, so a file name can be appended to it directly.
        QCOMPARE(LayoutFolder(), folder.dataFolder() + QStringLiteral("/Orvane Accounting/"));
        QCOMPARE(LayoutFilePath(QStringLiteral("sgTB")),
                 folder.dataFolder() + QStringLiteral("/Orvane Accounting/sgTB.txt"));
        QCOMPARE(LocalDrive().size(), 1);
    }

    // Each row gives the designed widths, the bytes of the grid's file and the widths expected
    // after LoadSG. The rows pin down two stages: numbers are read into the columns from the left,
    // then all columns are bounded to 50..400.
    void gridWidthsAreRestoredAndBounded_data()
    {
        QTest::addColumn<QList<int>>("designed");
        QTest::addColumn<QByteArray>("file");   // null: no file
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("fails");

        const QList<int> designed{90, 120, 150};
        QTest::newRow("no file, designed widths kept")
            << designed << QByteArray() << designed << false;
        // Bounding does not depend on a file: the designed 30 becomes 50 and 500 becomes 400.
        QTest::newRow("no file, designed widths bounded")
            << QList<int>{30, 120, 500} << QByteArray() << QList<int>{50, 120, 400} << false;
        QTest::newRow("every column") << designed << lines({60, 70, 80}) << QList<int>{60, 70, 80} << false;
        QTest::newRow("short file restores the first columns")
            << designed << lines({200}) << QList<int>{200, 120, 150} << false;
        QTest::newRow("surplus lines ignored")
            << designed << lines({60, 70, 80, 90, 100}) << QList<int>{60, 70, 80} << false;
        QTest::newRow("20 becomes 50, 900 becomes 400")
            << designed << lines({20, 900, 51}) << QList<int>{50, 400, 51} << false;
        QTest::newRow("bounds themselves stay")
            << designed << lines({50, 400, 399}) << QList<int>{50, 400, 399} << false;
        // Blank lines and spaces ahead of a number are passed over, so 80 goes to the second
        // column. The third has no number left and keeps 150.
        QTest::newRow("line feeds and blanks")
            << designed << QByteArray("  70 \n\n 80\n") << QList<int>{70, 80, 150} << false;
        // One number is taken from a line, so 999 is dropped and does not become the second width.
        QTest::newRow("rest of a line skipped")
            << designed << QByteArray("70 999\r\n80\r\n") << QList<int>{70, 80, 150} << false;
        // After 70 the file is not at its end yet, so a second number is read. Nothing but white
        // space follows, which counts as 0 and is then bounded to 50. The third column finds the
        // end of the file and keeps 150.
        QTest::newRow("blank line before the end reads 0")
            << designed << QByteArray("70\r\n\r\n") << QList<int>{70, 50, 150} << false;
        // 45 is already in the first column when "1x0" throws. Bounding is never reached, so 45
        // stays below 50 and the designed 500 stays above 400; the 130 is not read.
        QTest::newRow("non-number stops restoring, earlier values stay unbounded")
            << QList<int>{90, 120, 500} << QByteArray("45\r\n1x0\r\n130\r\n")
            << QList<int>{45, 120, 500} << true;
    }

    void gridWidthsAreRestoredAndBounded()
    {
        QFETCH(QList<int>, designed);
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, expected);
        QFETCH(bool, fails);

        TemporaryLayoutFolder folder;
        // Null means no file at all, which differs from a file that is there but empty.
        if (!file.isNull())
            writeLayoutFile(QStringLiteral("sgTest"), file);
        QWidget window;
        StringGrid* grid = makeGrid(&window, QStringLiteral("sgTest"), designed);

        try {
            LoadSG(grid);
            QVERIFY(!fails);
        } catch (const LayoutFileError& error) {
            QVERIFY2(fails, error.what());
            // The message has to name the file and quote the text that could not be read, so that
            // a user can find and mend the line.
            QVERIFY2(error.message().contains(QStringLiteral("sgTest.txt")), error.what());
            QVERIFY2(error.message().contains(QStringLiteral("1x0")), error.what());
        }
        // Checked after a failure as well, since the widths restored before the exception must
        // remain.
        QCOMPARE(widthsOf(*grid), expected);
    }

    // Covers a StringGrid and a database grid in one window. For sgTB the file gives 100 and 20,
    // so the result is 100, 50 and the designed 90. For the database grid 900 becomes 400, and the
    // fourth column, which has no line in the file, keeps the 63 of its column definition.
    void iniFormRestoresBothKindsOfGrid()
    {
        TemporaryLayoutFolder folder;
        writeLayoutFile(QStringLiteral("sgTB"), lines({100, 20}));
        writeLayoutFile(QStringLiteral("dbgJournalEntries"), lines({95, 900, 117}));
        auto connection = testsupport::connect(testsupport::serverSettings());
        db::Query query(*connection);
        DataSource source(query, {{QStringLiteral("company name"), QStringLiteral("Company Name"), 60, {}},
                                  {QStringLiteral("transaction number"), QStringLiteral("Number"), 60, {}},
                                  {QStringLiteral("posted"), QStringLiteral("Posted"), 30, {}},
                                  {QStringLiteral("created by"), QStringLiteral("By"), 63, {}}});
        QWidget window;
        window.setObjectName(QStringLiteral("frmMain"));
        StringGrid* sgTB = makeGrid(&window, QStringLiteral("sgTB"), {90, 90, 90});
        auto* dbg = new QTableView(&window);
        dbg->setObjectName(QStringLiteral("dbgJournalEntries"));
        // Attaching gives the view its columns and their designed widths, so it must come before
        // IniForm restores the file. The query is never opened here; the column definitions are
        // enough.
        source.attach(dbg);
        auto* dateEdit = new QDateEdit(&window);   // its calendar is a table view of its own
        // With the pop-up switched on, the window holds a further table view that is not one of
        // its grids. IniForm has to cope with it.
        dateEdit->setCalendarPopup(true);

        IniForm(&window, false);

        QCOMPARE(widthsOf(*sgTB), (QList<int>{100, 50, 90}));
        QCOMPARE(widthsOf(*dbg), (QList<int>{95, 400, 117, 63}));
        // The false passed to IniForm asks for an ordinary window, which keeps a border that can
        // be resized.
        QVERIFY(!HasFixedDialogBorder(&window));
    }

    // 30 and 700 lie outside 50..400 and are still written as they are, because the bounds belong
    // to loading and not to saving.
    void savedWidthsAreWrittenUnboundedWithCrLf()
    {
        TemporaryLayoutFolder folder;
        QWidget window;
        StringGrid* grid = makeGrid(&window, QStringLiteral("sgTB"), {90, 90, 90});
        grid->setColWidth(0, 30);
        grid->setColWidth(1, 700);
        grid->setColCount(4);   // a grid that grew at run time writes every column

        // Makes sure that SaveSG has to create the layout folder itself.
        QVERIFY(!QFileInfo::exists(LayoutFolder()));
        SaveSG(grid);

        QCOMPARE(readLayoutFile(QStringLiteral("sgTB")), QByteArray("30\r\n700\r\n90\r\n90\r\n"));
    }

    // These rows also serve restartsGiveBackTheSavedWindow.
    void windowFileRoundTrip_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }

    // Saves one window and restores the file into a second one. The inner block destroys the first
    // window before the second is made, so the file alone carries the bounds across.
    void windowFileRoundTrip()
    {
        QFETCH(bool, maximised);
        TemporaryLayoutFolder folder;

        QRect saved;
        {
            QWidget window;
            window.setObjectName(QStringLiteral("frmMain"));
            window.move(120, 80);
            window.resize(640, 480);
            if (maximised)
                window.showMaximized();
            else
                window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Taken right before SaveForm, so that the file can be compared with the very
            // rectangle the window had. It is the outer rectangle, frame included, also when the
            // window is maximised.
            saved = window.frameGeometry();
            SaveForm(&window);
        }
        QCOMPARE(readLayoutFile(QStringLiteral("frmMain")),
                 lines({saved.x(), saved.y(), saved.width(), saved.height(), maximised ? 1 : 0}));
        // move() places the frame's corner, so a normal window must be saved at 120, 80. A
        // maximised one lies where the window manager puts it.
        if (!maximised)
            QCOMPARE(saved.topLeft(), QPoint(120, 80));

        QWidget restored;
        restored.setObjectName(QStringLiteral("frmMain"));
        // Place and size differ from those of the saved window, so a match at the end can come
        // only from the file.
        restored.move(411, 309);
        restored.resize(300, 200);
        LoadForm(&restored);
        // Asked before show(): LoadForm itself sets the maximised state from the flag in the fifth
        // line.
        QCOMPARE(restored.isMaximized(), maximised);
        restored.show();
        QVERIFY(QTest::qWaitForWindowExposed(&restored));
        waitUntilSettled(restored);
        QCOMPARE(restored.frameGeometry(), saved);
    }

    // Closed with the close box and started again, the window comes back exactly where and as
    // large as it was: the outer rectangle that was saved, not a client area of that size.
    void restartsGiveBackTheSavedWindow_data() { windowFileRoundTrip_data(); }

    // Runs five starts in a row, each with a new window that loads the file the previous one wrote
    // when it was closed. An error of a frame's width in saving or restoring would add up from
    // start to start.
    void restartsGiveBackTheSavedWindow()
    {
        QFETCH(bool, maximised);
        TemporaryLayoutFolder folder;
        QByteArray previousFile;
        for (int start = 1; start <= 5; ++start) {
            RestoredWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The state is set by hand on the first start alone. Later starts must get it from the
            // file.
            if (start == 1 && maximised) {
                window.setWindowState(Qt::WindowMaximized);
                // The window manager may carry out the change later, so the state is polled rather
                // than read once.
                QTRY_VERIFY(window.isMaximized());
            }
            waitUntilSettled(window);
            QCOMPARE(window.isMaximized(), maximised);
            // A window the user maximised may be framed otherwise than one mapped maximised, so
            // its bounds hold from the first start on that restored them.
            const bool restoredBefore = start >= (maximised ? 3 : 2);
            // In the normal case start 2 is compared with the file of start 1. In the maximised
            // case start 2 may still write new bounds, so start 3 is the first to be compared,
            // with the file of start 2.
            if (restoredBefore)
                QCOMPARE(window.frameGeometry(), savedBounds(previousFile));
            window.close();
            const QByteArray file = readLayoutFile(QStringLiteral("frmMain"));
            // The line end in front of the digit makes sure that the last line holds the flag and
            // nothing else.
            QVERIFY2(file.endsWith(maximised ? "\r\n1\r\n" : "\r\n0\r\n"), file.constData());
            if (restoredBefore)
                QCOMPARE(file, previousFile);
            // Set at the end of the pass, so the comparisons above still see the file of the start
            // before.
            previousFile = file;
        }
        if (maximised) {
            // Made normal, the window takes the saved bounds, its title bar on the screen.
            RestoredWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            waitUntilSettled(window);
            // The restored window carries the saved rectangle as its normal bounds too, so leaving
            // the maximised state must not change its outer rectangle.
            window.showNormal();
            waitUntilSettled(window);
            QCOMPARE(window.frameGeometry(), savedBounds(previousFile));
        }
    }

    // Values are applied one at a time as they are read, so a bad line leaves the earlier ones in
    // force.
    void windowFileValuesTakeEffectAsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<bool>("fails");
        QTest::newRow("missing lines read as 0") << lines({100, 200}) << QPoint(100, 200) << false;
        // Only 1 maximises; with a 2 the window stays as it is.
        QTest::newRow("flag other than 1 keeps the state")
            << lines({100, 200, 300, 250, 2}) << QPoint(100, 200) << false;
        // 100 is applied as the left edge, then "2x0" throws. The top stays at the designed 309,
        // the size stays 300 x 200, and the 1 in the last line is never reached.
        QTest::newRow("non-number stops after the left edge")
            << QByteArray("100\r\n2x0\r\n640\r\n480\r\n1\r\n") << QPoint(100, 309) << true;
    }

    void windowFileValuesTakeEffectAsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QPoint, position);
        QFETCH(bool, fails);
        TemporaryLayoutFolder folder;
        writeLayoutFile(QStringLiteral("frmMain"), file);
        QWidget window;
        window.setObjectName(QStringLiteral("frmMain"));
        window.move(411, 309);
        window.resize(300, 200);

        try {
            LoadForm(&window);
            QVERIFY(!fails);
        } catch (const LayoutFileError& error) {
            QVERIFY2(fails, error.what());
            QVERIFY2(error.message().contains(QStringLiteral("frmMain.txt")), error.what());
            // The width and height come after the bad line, so the designed size must still hold.
            QCOMPARE(window.size(), QSize(300, 200));
        }
        QCOMPARE(window.pos(), position);
        QVERIFY(!window.isMaximized());
    }

    // Without a file LoadForm neither throws nor moves the window. The window is never shown, so
    // it has no frame and geometry() gives back exactly what move() and resize() set.
    void missingWindowFileLeavesTheWindowAsDesigned()
    {
        TemporaryLayoutFolder folder;
        QWidget window;
        window.setObjectName(QStringLiteral("frmMain"));
        window.move(411, 309);
        window.resize(1046, 531);
        LoadForm(&window);
        QCOMPARE(window.geometry(), QRect(411, 309, 1046, 531));
    }

    void dialogGetsAFixedBorderAndWritesOnlyItsGrids()
    {
        TemporaryLayoutFolder folder;
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("frmCompanies"));
        // This size becomes both the minimum and the maximum in IniForm, which is what fixes the
        // dialog's size.
        dialog.resize(420, 300);
        makeGrid(&dialog, QStringLiteral("sgDialog"), {90, 90});

        IniForm(&dialog, true);

        QVERIFY(HasFixedDialogBorder(&dialog));
        QCOMPARE(dialog.minimumSize(), QSize(420, 300));
        QCOMPARE(dialog.maximumSize(), QSize(420, 300));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        const QPoint desktopCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Halving widths and heights rounds to whole pixels, so the centres may be a pixel or two
        // apart.
        QVERIFY((dialog.frameGeometry().center() - desktopCentre).manhattanLength() <= 2);

        // A dialog is centred when it is set up and has no bounds worth keeping, so SaveForm
        // writes the grid's file but no window file.
        SaveForm(&dialog);
        QVERIFY(!QFileInfo::exists(layoutFile(QStringLiteral("frmCompanies"))));
        QCOMPARE(readLayoutFile(QStringLiteral("sgDialog")), lines({90, 90}));
    }

    // Pairs controls that IniForm resets with controls that it must leave alone. A tag of 1
    // exempts an edit box or a drop-down list, so its text, length limit or entries survive.
    void iniFormPreparesTheControls()
    {
        TemporaryLayoutFolder folder;
        QDialog window;
        auto* edtName = new LabeledEdit(QStringLiteral("Name"), &window);
        edtName->setMaxLength(100);
        edtName->setText(QStringLiteral("designed"));
        auto* edtCostCentreNumber = new LabeledEdit(QStringLiteral("Number"), &window);
        edtCostCentreNumber->setMaxLength(8);
        edtCostCentreNumber->setText(QStringLiteral("123"));
        setTag(edtCostCentreNumber, 1);
        auto* cbCompany = new QComboBox(&window);
        cbCompany->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        cbCompany->setCurrentIndex(1);
        auto* cbTrialBalance = new QComboBox(&window);
        cbTrialBalance->addItems({QStringLiteral("No access"), QStringLiteral("View"),
                                  QStringLiteral("Create"), QStringLiteral("Post")});
        setTag(cbTrialBalance, 1);
        // The caption is compared as a whole without regard to case: "Ok" becomes the default
        // button, while "&OK" and "Okay" do not.
        auto* btnOk = new QPushButton(QStringLiteral("Ok"), &window);
        auto* btnAccelerated = new QPushButton(QStringLiteral("&OK"), &window);
        auto* btnOkay = new QPushButton(QStringLiteral("Okay"), &window);
        auto* date = new QDateEdit(QDate(2001, 1, 1), &window);
        auto* pages = new QTabWidget(&window);
        for (const char* caption : {"Welcome", "Trial Balance", "Journal Entries"})
            pages->addTab(new QWidget, QString::fromLatin1(caption));
        // Starts away from the first page, so that the return to page 0 is a real change.
        pages->setCurrentIndex(2);
        // The spies are made after the set-up above, so they count only what IniForm causes. It
        // empties the list, changes the date and turns the page, and must do so without a signal,
        // or the handlers of a half-prepared form would run.
        QSignalSpy comboChanges(cbCompany, &QComboBox::currentIndexChanged);
        QSignalSpy dateChanges(date, &QDateEdit::dateChanged);
        QSignalSpy pageChanges(pages, &QTabWidget::currentChanged);

        IniForm(&window, true);

        QCOMPARE(edtName->text(), QString());
        // The designed limit of 100 is cut to 50 on an untagged edit box.
        QCOMPARE(edtName->maxLength(), 50);
        QCOMPARE(edtCostCentreNumber->text(), QStringLiteral("123"));
        QCOMPARE(edtCostCentreNumber->maxLength(), 8);
        QCOMPARE(cbCompany->count(), 0);
        QCOMPARE(cbCompany->currentIndex(), -1);
        QCOMPARE(cbCompany->maxVisibleItems(), 100);
        QCOMPARE(cbTrialBalance->count(), 4);
        QVERIFY(btnOk->isDefault());
        QVERIFY(!btnAccelerated->isDefault());
        QVERIFY(!btnOkay->isDefault());
        QCOMPARE(date->date(), QDate::currentDate());
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(comboChanges.count(), 0);
        QCOMPARE(dateChanges.count(), 0);
        QCOMPARE(pageChanges.count(), 0);
    }

    // A focused button takes the key itself, even when there is an OK button. From the edit box
    // the key goes to the default button.
    void enterPressesTheFocusedButtonOrTheDefault_data()
    {
        QTest::addColumn<bool>("withOk");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("pressed");
        const int ret = Qt::Key_Return;
        const int enter = Qt::Key_Enter;
        const int none = Qt::NoModifier;
        const int keypad = Qt::KeypadModifier;
        QTest::newRow("Return on Calculate") << true << "btnCalculate" << ret << none << QStringList{"Calculate"};
        // The Enter key of the keypad has its own key code and arrives with the keypad modifier,
        // so it is tried separately from Return.
        QTest::newRow("keypad Enter on Calculate") << true << "btnCalculate" << enter << keypad
                                                   << QStringList{"Calculate"};
        QTest::newRow("Return on OK") << true << "btnOk" << ret << none << QStringList{"OK"};
        QTest::newRow("Return in the edit box") << true << "edtName" << ret << none << QStringList{"OK"};
        QTest::newRow("keypad Enter in the edit box") << true << "edtName" << enter << keypad << QStringList{"OK"};
        QTest::newRow("no OK: Return on Calculate") << false << "btnCalculate" << ret << none
                                                    << QStringList{"Calculate"};
        // Without an OK button the dialog has no default, and no button stands in for one.
        QTest::newRow("no OK: Return in the edit box") << false << "edtName" << ret << none << QStringList{};
    }

    void enterPressesTheFocusedButtonOrTheDefault()
    {
        QFETCH(bool, withOk);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, pressed);
        TemporaryLayoutFolder folder;
        EnterForm form(withOk);
        // A widget gets the keyboard focus only once its window is shown, so this must come before
        // setFocus().
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* target = form.findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form.pressed, pressed);
    }

    // The window file is written before the grids. When it fails, the exception ends the save and
    // sgTB.txt is never made.
    void failedWriteNamesTheFileAndStopsTheSave()
    {
        TemporaryLayoutFolder folder;
        // A folder where the window file should be: the file cannot be created.
        QVERIFY(QDir().mkpath(layoutFile(QStringLiteral("frmMain"))));
        QWidget window;
        window.setObjectName(QStringLiteral("frmMain"));
        makeGrid(&window, QStringLiteral("sgTB"), {90});

        try {
            SaveForm(&window);
            // Reached only if no exception came; QFAIL then records the failure and leaves the
            // test.
            QFAIL("SaveForm wrote a file over a folder");
        } catch (const LayoutFileError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("frmMain.txt")), error.what());
        }
        QVERIFY(!QFileInfo::exists(layoutFile(QStringLiteral("sgTB"))));
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestGuiLayout)
#include "tst_gui_layout.moc"
