/*
 * Edits a financial year as a description and a grid in which row n holds period n, and stores
 * both together. The periods come from the database through LoadEdit, from the calculation or from
 * typing, and stay text in the grid until OK. OK checks the description, then the grid, and save
 * runs writeYear in one transaction, where opening or closing a period also adds a history entry.
 * The two queries are reused with a new statement at each step, so no step may count on the rows
 * an earlier one left. The main window's period label opens the same dialog directly.
 */
#include "FinancialYear.h"

#include "FinancialYears.h"
#include "orvane/journal/EntryLife.h"
#include "orvane/main/ListWindow.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "base/Dates.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/DialogKeys.h"
#include "shared/gui/EditChecks.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Both queries use the main window's connection, the one save hands to saveWhole, so their writes
// belong to that transaction.
TfrmFinancialYear::TfrmFinancialYear(QWidget* parent)
    : QDialog(parent), qrFinancialYears(*frmMain->fdcMain), qrFinancialPeriods(*frmMain->fdcMain)
{
    setObjectName(QStringLiteral("frmFinancialYear"));
    setWindowTitle(QStringLiteral("New Financial Year"));
    resize(618, 498);

    gbFinancialYearInformation = new QGroupBox(QStringLiteral("Financial Year Information"), this);
    gbFinancialYearInformation->setObjectName(QStringLiteral("gbFinancialYearInformation"));
    gbFinancialYearInformation->setGeometry(8, 8, 201, 65);
    edtFinancialYearDescription = AddLabeledEdit(gbFinancialYearInformation, "edtFinancialYearDescription",
                                                 QStringLiteral("Financial Year Description"), 8, 32, 185);

    GroupBox1 = new QGroupBox(QStringLiteral("Automatic Complete"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(215, 8, 395, 65);
    // A group box paints no background of its own by default; without auto-fill the window colour
    // set below would not show.
    GroupBox1->setAutoFillBackground(true);
    QPalette tooltipYellow = GroupBox1->palette();
    tooltipYellow.setColor(QPalette::Window, tooltipYellow.color(QPalette::ToolTipBase));
    GroupBox1->setPalette(tooltipYellow);
    lblFirstDayOfFinancialYear = new QLabel(QStringLiteral("First day of financial year"), GroupBox1);
    lblFirstDayOfFinancialYear->setObjectName(QStringLiteral("lblFirstDayOfFinancialYear"));
    lblFirstDayOfFinancialYear->move(8, 16);
    dtpStartDate = new DateEdit(GroupBox1);
    dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    dtpStartDate->setGeometry(8, 32, 186, dtpStartDate->sizeHint().height());
    btnCalculate = AddButton(GroupBox1, "btnCalculate", QStringLiteral("Calculate"), {200, 31, 75, 25}, this,
                             &TfrmFinancialYear::btnCalculateClick);

    gbFinancialPeriods = new QGroupBox(QStringLiteral("Financial Periods"), this);
    gbFinancialPeriods->setObjectName(QStringLiteral("gbFinancialPeriods"));
    gbFinancialPeriods->setGeometry(8, 79, 601, 378);
    sg = new StringGrid(gbFinancialPeriods);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setGeometry(8, 17, 585, 353);
    sg->setColCount(5);
    // One row more than the periods, because row 0 holds the titles.
    sg->setRowCount(MaxPeriods + 1);
    sg->setFixedCols(1);
    sg->setDefaultColWidth(110);
    sg->setDefaultRowHeight(20);
    sg->setEditTriggers(QAbstractItemView::AllEditTriggers);
    sg->setSelectionMode(QAbstractItemView::ContiguousSelection);

    btnOk = AddButton(this, "btnOk", QStringLiteral("OK"), {526, 463, 75, 25}, &TfrmFinancialYear::btnOkClick);

    IniForm(this, true);
    AskBeforeDiscardingChanges(this);
    const QStringList titles = {QStringLiteral("Period Number"), QStringLiteral("Start Date"),
                                QStringLiteral("End Date"), QStringLiteral("Period Description"),
                                QStringLiteral("Period Open")};
    // The designed width first: a title wider than it widens its column.
    sg->setColWidth(0, 80);
    for (int c = 0; c < titles.size(); ++c)
        sg->setCell(c, 0, titles[c]);
    for (int n = 1; n <= MaxPeriods; ++n)
        sg->setCell(0, n, QString::number(n));
}

// Gives all MaxPeriods rows, blank ones included, so that the grid check can decide where the year
// ends. Grid row n is element n - 1 of the result.
QVector<PeriodRow> TfrmFinancialYear::gridRows() const
{
    QVector<PeriodRow> rows;
    for (int n = 1; n <= MaxPeriods; ++n)
        rows.append({sg->cell(1, n), sg->cell(2, n), sg->cell(3, n), sg->cell(4, n)});
    return rows;
}

void TfrmFinancialYear::setGridRow(int n, const PeriodRow& row)
{
    sg->setCell(1, n, row.startDate);
    sg->setCell(2, n, row.endDate);
    sg->setCell(3, n, row.description);
    sg->setCell(4, n, row.open);
}

// FinancialYearID must be set before this call. CompanyID is taken from the stored year, and the
// description check, the unposted-entry count and the history entries depend on it. The grid is
// not cleared first, so a freshly made dialog is expected.
void TfrmFinancialYear::LoadEdit()
{
    const QString yearId = QString::number(FinancialYearID);
    qrFinancialYears.setSql({QStringLiteral("SELECT id, `financial year description`, `company id`"),
                             QStringLiteral("FROM `financial years` WHERE"),
                             QStringLiteral("(id = ") + yearId + QLatin1Char(')')});
    qrFinancialYears.open();
    edtFinancialYearDescription->setText(qrFinancialYears.fieldByName(QStringLiteral("financial year description")).asString());
    CompanyID = int(qrFinancialYears.fieldByName(QStringLiteral("company id")).asInteger());

    qrFinancialPeriods.setSql({QStringLiteral("SELECT * FROM `financial periods` WHERE"),
                               QStringLiteral("(`financial year id` = ") + yearId + QLatin1Char(')'),
                               QStringLiteral(" and (`period deleted` = \"No\")"),
                               QStringLiteral("ORDER BY `period number`")});
    qrFinancialPeriods.open();
    // Each period goes to the row of its stored number, not to the next free row: if number 3 is
    // missing, row 3 stays blank and period 4 still lands in row 4.
    for (; !qrFinancialPeriods.eof(); qrFinancialPeriods.next())
        setGridRow(int(qrFinancialPeriods.fieldByName(QStringLiteral("period number")).asInteger()),
                   {DateToMyString(qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate()),
                    DateToMyString(qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate()),
                    qrFinancialPeriods.fieldByName(QStringLiteral("period description")).asString(),
                    qrFinancialPeriods.fieldByName(QStringLiteral("period open")).asString()});
}

void TfrmFinancialYear::btnCalculateClick()
{
    if (!Boodskap(QStringLiteral("Do you want to overwrite existing values?"), true))
        return;
    // Only as many rows as there are calculated periods are overwritten; text in the rows below
    // them stays and is part of the next check. Nothing is stored until OK.
    const QVector<PeriodRow> periods = TwelveCalendarPeriods(dtpStartDate->date());
    for (int n = 1; n <= periods.size(); ++n)
        setGridRow(n, periods[n - 1]);
}

// The same description may occur in different companies. When editing, the year's own row is left
// out, or an unchanged description would count as taken.
bool TfrmFinancialYear::descriptionUnused()
{
    qrFinancialYears.setSql({QStringLiteral("SELECT id FROM `financial years` WHERE"),
                             QStringLiteral("(`company id` = ") + QString::number(CompanyID) + QLatin1Char(')'),
                             QStringLiteral(" and (`financial year description` = :fydescription)")});
    if (editing())
        qrFinancialYears.sql() << QStringLiteral(" and (id <> ") + QString::number(FinancialYearID) + QLatin1Char(')');
    qrFinancialYears.bind(QStringLiteral("fydescription"), edtFinancialYearDescription->text());
    qrFinancialYears.open();
    return qrFinancialYears.isEmpty();
}

// Sorts the company's years by their last day and reads the final row. A company without years
// gives no date, which tells the caller there is nothing to follow on from.
std::optional<QDate> TfrmFinancialYear::latestYearEnd()
{
    qrFinancialYears.setSql({QStringLiteral("SELECT `id`, `last day of financial year` FROM `financial years` WHERE"),
                             QStringLiteral("(`company id` = ") + QString::number(CompanyID) + QLatin1Char(')'),
                             QStringLiteral("ORDER BY `last day of financial year` ASC")});
    qrFinancialYears.open();
    if (qrFinancialYears.isEmpty())
        return std::nullopt;
    qrFinancialYears.last();
    return qrFinancialYears.fieldByName(QStringLiteral("last day of financial year")).asDate();
}

void TfrmFinancialYear::btnOkClick()
{
    if (!ToetsText(edtFinancialYearDescription, 3, false, false, false))
        return;
    if (!descriptionUnused()) {
        Boodskap(QStringLiteral("Financial year description already exist."));
        edtFinancialYearDescription->setFocus();
        return;
    }
    // Only a new year is chained to the company's latest year: an edited year may be any of them.
    std::function<std::optional<QDate>()> chainedTo;
    if (!editing())
        chainedTo = [this] { return latestYearEnd(); };
    const PeriodGridCheck check = CheckPeriodGrid(gridRows(), chainedTo);
    // The cell is selected before the message appears, so the user sees which one is meant. The
    // column and row of the fault are grid positions, with the titles as row 0.
    if (check.fault) {
        sg->moveToCell(check.fault->col, check.fault->row);
        sg->setFocus();
        Boodskap(check.fault->message);
        return;
    }
    if (!save(check.lastRow))
        return;
    // The dialog can also be opened from the main window's period label without the register
    // window, in which case there is no list to reload.
    if (frmFinancialYears) {
        frmFinancialYears->Load(false);
        LocateInList(*frmFinancialYears->dsFinancialYears, QStringLiteral("financial year description"),
                     {edtFinancialYearDescription->text()});
    }
    accept();
}

// JournalEntryRefused has its own handler ahead of the general one, so that the user reads which
// period could not be closed and why.
bool TfrmFinancialYear::save(int lastRow)
{
    int yearId = 0;
    try {
        db::saveWhole(*frmMain->fdcMain, [&] { yearId = writeYear(lastRow); });
    } catch (const JournalEntryRefused& e) {
        Boodskap(e.message());
        return false;
    } catch (const std::exception&) {
        Boodskap(QStringLiteral("Financial year could not be saved.  Please try again."));
        return false;
    }
    // These change only after the whole save has succeeded. Setting m_stored earlier would turn a
    // failed new year into an edit of a row that was rolled back.
    FinancialYearID = yearId;
    m_stored = true;
    return true;
}

int TfrmFinancialYear::writeYear(int lastRow)
{
    qrFinancialYears.setSql({QStringLiteral("SELECT * FROM `financial years` WHERE id = ")
                             + (editing() ? QString::number(FinancialYearID) : QStringLiteral("-1"))});
    qrFinancialYears.open();
    if (editing()) {
        qrFinancialYears.edit();
    } else {
        // The company is set on a new year only; an edited year keeps the one it has.
        qrFinancialYears.insert();
        qrFinancialYears.fieldByName(QStringLiteral("company id")) = CompanyID;
    }
    qrFinancialYears.fieldByName(QStringLiteral("financial year description")) = edtFinancialYearDescription->text();
    // The year ends where its last period ends: with lastRow 12 this is the end date in grid row
    // 12.
    qrFinancialYears.fieldByName(QStringLiteral("last day of financial year")) = MyStringToDate(sg->cell(2, lastRow));
    qrFinancialYears.post();
    // A new year's id is read back by company and description, a pair descriptionUnused found
    // free. editing() still answers as it did above, because m_stored is not set until save is
    // done.
    if (!editing()) {
        qrFinancialYears.setSql({QStringLiteral("SELECT `id`, `last day of financial year` FROM `financial years` WHERE"),
                                 QStringLiteral("(`company id` = ") + QString::number(CompanyID) + QLatin1Char(')'),
                                 QStringLiteral("and (`financial year description` = :fydescription)")});
        qrFinancialYears.bind(QStringLiteral("fydescription"), edtFinancialYearDescription->text());
        qrFinancialYears.open();
    }
    const int yearId = CurrentId(qrFinancialYears);

    // Period rows are never removed: a number beyond the year's last period is flagged
    // deleted, and a later save that uses the number again brings the same row back.
    qrFinancialPeriods.setSql({QStringLiteral("SELECT * FROM `financial periods` WHERE"),
                               QStringLiteral("(`financial year id` = ") + QString::number(yearId) + QLatin1Char(')')});
    // The statement does not filter on the deleted flag, since rows flagged earlier must be found
    // again by number.
    qrFinancialPeriods.open();
    for (int n = 1; n <= lastRow; ++n) {
        const bool found = qrFinancialPeriods.locate(QStringLiteral("period number"), {n});
        // A flagged row counts as closed whatever its open flag says. If a year is cut from 12
        // periods to 11 and later saved with 12 again, row 12 is found with wasOpen false, and
        // storing it as open is recorded as a reopening.
        const bool wasOpen = found
            && qrFinancialPeriods.fieldByName(QStringLiteral("period open")).asString() == QLatin1String("Yes")
            && qrFinancialPeriods.fieldByName(QStringLiteral("period deleted")).asString() == QLatin1String("No");
        if (found)
            qrFinancialPeriods.edit();
        else
            qrFinancialPeriods.insert();
        qrFinancialPeriods.fieldByName(QStringLiteral("financial year id")) = yearId;
        qrFinancialPeriods.fieldByName(QStringLiteral("period number")) = n;
        qrFinancialPeriods.fieldByName(QStringLiteral("start date")) = MyStringToDate(sg->cell(1, n));
        qrFinancialPeriods.fieldByName(QStringLiteral("end date")) = MyStringToDate(sg->cell(2, n));
        qrFinancialPeriods.fieldByName(QStringLiteral("period description")) = sg->cell(3, n);
        qrFinancialPeriods.fieldByName(QStringLiteral("period open")) = StoredOpenFlag(sg->cell(4, n));
        qrFinancialPeriods.fieldByName(QStringLiteral("period deleted")) = QStringLiteral("No");
        qrFinancialPeriods.post();
        // The typed text is compared in its stored form, the same form wasOpen was read in, so a
        // different spelling of the same answer is no change. Newly inserted periods get no
        // history entry.
        const bool open = StoredOpenFlag(sg->cell(4, n)) == QLatin1String("Yes");
        if (found && wasOpen != open)
            recordPeriodOpenChange(CurrentId(qrFinancialPeriods), n, open);
    }
    // Numbers that never had a row are skipped, so shortening a year creates no rows just to flag
    // them.
    for (int n = lastRow + 1; n <= MaxPeriods; ++n) {
        if (!qrFinancialPeriods.locate(QStringLiteral("period number"), {n}))
            continue;
        qrFinancialPeriods.edit();
        qrFinancialPeriods.fieldByName(QStringLiteral("period deleted")) = QStringLiteral("Yes");
        qrFinancialPeriods.post();
    }
    return yearId;
}

// Runs after the period's row has been posted. The exception it throws leaves writeYear and undoes
// the complete save, including the description and the other periods.
void TfrmFinancialYear::recordPeriodOpenChange(qint64 periodId, int n, bool open)
{
    db::Connection& c = *frmMain->fdcMain;
    const QDate start = MyStringToDate(sg->cell(1, n));
    const QDate end = MyStringToDate(sg->cell(2, n));
    if (!open) {
        // The period's row is held by this save's change to it, so a journal save into it waits
        // until this ends and then finds it closed; this count reads what was saved before.
        const int unposted = int(FindUnpostedEntries(c, CompanyID, start, end, true).headerIds.size());
        // For period 3 with one unposted entry the text reads: Period 3 cannot be closed: it holds
        // 1 unposted journal entry.  Post it first. With two it ends in entries and them.
        if (unposted > 0)
            throw JournalEntryRefused(
                QStringLiteral("Period %1 cannot be closed: it holds %2 unposted journal %3.  Post %4 first.")
                    .arg(n)
                    .arg(unposted)
                    .arg(unposted == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
                    .arg(unposted == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    }
    // Written on the connection of the running transaction, so the history entry stays only if the
    // period change does.
    AddHistory(c, {CompanyID, 0, periodId, open ? QStringLiteral("Period reopened") : QStringLiteral("Period closed"),
                   frmMain->userId(), 0,
                   QStringLiteral("period %1, %2 to %3").arg(n).arg(DateToMyString(start), DateToMyString(end))});
}

// Opens the dialog straight on the year chosen in the filter bar; without a choice there is no id
// to load.
void TfrmMain::lblFinancialPeriodClick()
{
    if (cbFinancialYear->currentIndex() < 0) {
        Boodskap(QStringLiteral("Please select a financial year first."));
        return;
    }
    if (!TestSetupAccess())
        return;
    {
        TfrmFinancialYear frmFinancialYear(this);
        // The caption puts the dialog in edit mode, and the id must be set before LoadEdit, which
        // builds its statements from it.
        frmFinancialYear.setWindowTitle(QStringLiteral("Edit Financial Year"));
        frmFinancialYear.FinancialYearID = comboId(cbFinancialYear);
        frmFinancialYear.LoadEdit();
        ExecModal(frmFinancialYear);
    }
    // Runs after the dialog is gone, whether it was accepted or cancelled.
    RefreshFilters();
}
