/*
 * Shows one stored journal entry in a window that cannot change its cells, and starts the
 * correcting, posting or reversing of it. The constructor builds the widgets and then calls Load,
 * which reads the header row, sets the buttons from it and goes on to the lines and the history.
 * Choosing a version replaces only the lines and switches the buttons; an edit, a posting or a
 * reversal that succeeds marks the books as changed and runs Load again. The handlers work from
 * the fields that Load and LoadLines left behind, so these must always describe the entry and
 * version on screen.
 */
#include "JournalEntryView.h"

#include "EntryLife.h"
#include "JournalEntry.h"
#include "JournalStatements.h"

#include "orvane/main/Conditions.h"
#include "orvane/main/Main.h"
#include "base/Dates.h"
#include "shared/gui/Boodskap.h"
#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/RunHandler.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Builds the query for the single header row. The user names and the two reversal numbers come
// from scalar subqueries, so a missing one gives NULL and the entry's row is still found; Load
// relies on that NULL to tell whether a reversal exists. The link runs one way in the table:
// `reverses` is stored on the reversing entry, and the second subquery searches for it from the
// other side.
QStringList EntryHeaderLines(qint64 headerId)
{
    return {QStringLiteral("SELECT `company name`, `company id`, `transaction number`, `transaction date`,"),
            QStringLiteral("`transaction description`, posted, DATE_FORMAT(`posted at`, \"%d/%m/%Y %H:%i\") AS `posted at`,"),
            QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `created by`) AS `created by`,"),
            QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `posted by`) AS `posted by`,"),
            QStringLiteral("(SELECT r.`transaction number` FROM transactions r WHERE r.id = transactions.reverses)"),
            QStringLiteral("  AS `reverses number`,"),
            QStringLiteral("(SELECT r.`transaction number` FROM transactions r WHERE r.reverses = transactions.id)"),
            QStringLiteral("  AS `reversed by number`, revision"),
            QStringLiteral("FROM transactions, companies"),
            QStringLiteral("WHERE"),
            QStringLiteral("(companies.id = transactions.`company id`)"),
            QStringLiteral("and (transactions.id = ") + QString::number(headerId) + QLatin1Char(')')};
}

// Builds the query for the entry's history, oldest first. It sorts by id because the alias
// `changed at` is formatted text with the day in front: sorted as text, 01/02/2024 would come
// before 15/01/2024.
QStringList EntryHistoryLines(qint64 headerId)
{
    return {QStringLiteral("SELECT DATE_FORMAT(`changed at`, \"%d/%m/%Y %H:%i:%s\") AS `changed at`, action, details,"),
            QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `wp_user id`) AS `user`"),
            QStringLiteral("FROM `journal history`"),
            QStringLiteral("WHERE"),
            QStringLiteral("(`transaction id` = ") + QString::number(headerId) + QLatin1Char(')'),
            QStringLiteral("ORDER BY id")};
}

// The user's level for journal entries in one company, the administrator's counting as the
// highest: the entry's own company, whatever the filter bar shows.
bool JournalLevelInCompany(int companyId, const QString& level)
{
    db::Query q(*frmMain->fdcMain);
    q.setSql({QStringLiteral("SELECT administrator, `journal entries` FROM access WHERE"),
              QStringLiteral("(`wp_user id` = ") + QString::number(frmMain->userId()) + QLatin1Char(')'),
              QStringLiteral("and (`company id` = ") + QString::number(companyId) + QLatin1Char(')'),
              QStringLiteral("and (`access company` = \"Yes\")")});
    q.open();
    // A user without a row for this company, or whose row does not give access to it, has no level
    // at all.
    if (q.isEmpty())
        return false;
    if (q.fieldByName(QStringLiteral("administrator")).asString() == QLatin1String("Yes"))
        return true;
    // Levels are compared by rank and not by name, so a level above the one asked for passes too.
    return AccessLevelNumber(q.fieldByName(QStringLiteral("journal entries")).asString()) >= AccessLevelNumber(level);
}

// The values are the grid's column indexes, counted from 0, and must agree with the column count
// and the headings set in the constructor.
enum HistoryColumn { HistoryTime, HistoryAction, HistoryUser, HistoryDetails };

// The columns of the lines, in the editor's order.
enum ViewColumn { LineNr, CostCentreDescription, AccountDescription, AccountNumber, LineDescription, Amount };

QLabel* AddCaption(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* label = Named(new QLabel(caption, parent), name);
    label->setGeometry(left, top, width, 17);
    return label;
}

} // namespace

// Builds the window in a fixed order: widgets first, then headings and widths, and the entry
// itself last.
TfrmJournalEntryView::TfrmJournalEntryView(qint64 headerId, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmJournalEntryView"));
    setWindowTitle(QStringLiteral("Journal Entry"));
    resize(874, 694);

    gbJournalEntryDetails = Named(new QGroupBox(QStringLiteral("Journal Entry Details"), this), "gbJournalEntryDetails");
    gbJournalEntryDetails->setGeometry(8, 8, 857, 105);
    lblCompany = AddCaption(gbJournalEntryDetails, "lblCompany", QString(), 8, 20, 380);
    lblJE = AddCaption(gbJournalEntryDetails, "lblJE", QString(), 8, 44, 180);
    lblJournalEntryDate = AddCaption(gbJournalEntryDetails, "lblJournalEntryDate", QString(), 200, 44, 190);
    lblJournalEntryDescription = AddCaption(gbJournalEntryDetails, "lblJournalEntryDescription", QString(), 8, 72, 560);
    lblCreatedBy = AddCaption(gbJournalEntryDetails, "lblCreatedBy", QString(), 420, 20, 300);
    lblPosted = AddCaption(gbJournalEntryDetails, "lblPosted", QString(), 420, 44, 430);
    lblReversal = AddCaption(gbJournalEntryDetails, "lblReversal", QString(), 580, 72, 270);

    auto* lines = Named(new QGroupBox(QStringLiteral("Journal Entry Lines"), this), "gbJournalEntryLines");
    lines->setGeometry(8, 119, 857, 378);
    sg = Named(new StringGrid(lines), "sg");
    sg->setGeometry(8, 16, 841, 337);
    sg->setColCount(6);
    sg->setDefaultColWidth(150);
    sg->setDefaultRowHeight(20);
    // Switches off the ways a user can start typing in a cell; LoadLines also takes the editable
    // flag off the cells themselves.
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    lblDebitTotal = AddCaption(lines, "lblDebitTotal", QString(), 420, 359, 200);
    lblCreditTotal = AddCaption(lines, "lblCreditTotal", QString(), 630, 359, 219);

    auto* history = Named(new QGroupBox(QStringLiteral("History"), this), "gbHistory");
    history->setGeometry(8, 503, 857, 150);
    sgHistory = Named(new StringGrid(history), "sgHistory");
    sgHistory->setGeometry(8, 16, 841, 126);
    sgHistory->setColCount(4);
    sgHistory->setDefaultRowHeight(20);
    sgHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgHistory->setSelectionBehavior(QAbstractItemView::SelectRows);

    cbVersion = Named(new QComboBox(lines), "cbVersion");
    cbVersion->setGeometry(8, 356, 200, 20);
    // Qt sends `activated` only when the user picks an item, so filling the list in Load does not
    // come through here. Picking the version already shown does, and simply reads its lines again.
    connect(cbVersion, &QComboBox::activated, this, [this] { RunHandler([this] { cbVersionChange(); }); });
    btnEditEntry = AddButton(this, "btnEditEntry", QStringLiteral("Edit Entry"), {464, 663, 100, 25},
                             &TfrmJournalEntryView::btnEditEntryClick);
    btnPostEntry = AddButton(this, "btnPostEntry", QStringLiteral("Post Entry"), {570, 663, 100, 25},
                             &TfrmJournalEntryView::btnPostEntryClick);
    btnReverseEntry = AddButton(this, "btnReverseEntry", QStringLiteral("Reverse Entry"), {676, 663, 100, 25},
                                &TfrmJournalEntryView::btnReverseEntryClick);
    // Nothing here can be lost: Close, and Escape with it, just closes the window.
    btnClose = AddButton(this, "btnClose", QStringLiteral("Close"), {782, 663, 75, 25},
                         static_cast<QDialog*>(this), &QDialog::reject);

    IniForm(this, true);
    // The designed width first: a title wider than it widens its column.
    sg->setColWidth(LineNr, 50);
    sg->setCell(LineNr, 0, QStringLiteral("Line nr"));
    sg->setCell(CostCentreDescription, 0, QStringLiteral("Cost Centre Description"));
    sg->setCell(AccountDescription, 0, QStringLiteral("Account Description"));
    sg->setCell(AccountNumber, 0, QStringLiteral("Account number"));
    sg->setCell(LineDescription, 0, QStringLiteral("Line Description"));
    sg->setCell(Amount, 0, QStringLiteral("Amount"));
    sgHistory->setColWidth(HistoryTime, 140);
    sgHistory->setColWidth(HistoryAction, 110);
    sgHistory->setColWidth(HistoryUser, 110);
    sgHistory->setColWidth(HistoryDetails, 450);
    sgHistory->setCell(HistoryTime, 0, QStringLiteral("When"));
    sgHistory->setCell(HistoryAction, 0, QStringLiteral("What"));
    sgHistory->setCell(HistoryUser, 0, QStringLiteral("Who"));
    sgHistory->setCell(HistoryDetails, 0, QStringLiteral("Details"));
    // Must stay last, since Load writes to the labels, grids, buttons and version list made above.
    RunHandler([this, headerId] { Load(headerId); });
}

TfrmJournalEntryView::~TfrmJournalEntryView() = default;

// Reads everything about the entry afresh and returns the window to the current version. It serves
// both the first showing and the refresh after a stored change.
void TfrmJournalEntryView::Load(qint64 headerId)
{
    // Set before anything else because LoadLines and LoadHistory take the entry's id from this
    // field.
    m_headerId = headerId;
    m_lines.clear();
    db::Query qrEntry(*frmMain->fdcMain);
    qrEntry.setSql(EntryHeaderLines(headerId));
    qrEntry.open();
    m_number = qrEntry.fieldByName(QStringLiteral("transaction number")).asInteger();
    m_companyId = int(qrEntry.fieldByName(QStringLiteral("company id")).asInteger());
    m_date = qrEntry.fieldByName(QStringLiteral("transaction date")).asDate();
    m_posted = qrEntry.fieldByName(QStringLiteral("posted")).asString() == QLatin1String("Yes");
    lblPosted->setText(
        m_posted ? QStringLiteral("Posted: Yes, by %1 on %2")
                       .arg(qrEntry.fieldByName(QStringLiteral("posted by")).asString(),
                            qrEntry.fieldByName(QStringLiteral("posted at")).asString())
                 : QStringLiteral("Posted: No"));
    btnPostEntry->setEnabled(!m_posted);
    // An entry can be on both sides of a reversal, so the parts are collected and joined, as in
    // "Reverses JE 12; Reversed by JE 15". With neither, the label is left empty.
    QStringList reversal;
    if (!qrEntry.fieldByName(QStringLiteral("reverses number")).isNull())
        reversal << QStringLiteral("Reverses JE ") + qrEntry.fieldByName(QStringLiteral("reverses number")).asString();
    if (!qrEntry.fieldByName(QStringLiteral("reversed by number")).isNull())
        reversal << QStringLiteral("Reversed by JE ")
                        + qrEntry.fieldByName(QStringLiteral("reversed by number")).asString();
    lblReversal->setText(reversal.join(QStringLiteral("; ")));
    // An entry is reversed once; the button says so rather than letting the save refuse it.
    m_reversible = qrEntry.fieldByName(QStringLiteral("reversed by number")).isNull();
    btnReverseEntry->setEnabled(m_reversible);
    lblCompany->setText(QStringLiteral("Company: ") + qrEntry.fieldByName(QStringLiteral("company name")).asString());
    lblJE->setText(QStringLiteral("Journal Entry Number: JE ") + QString::number(m_number));
    lblJournalEntryDate->setText(QStringLiteral("Journal Entry Date: ")
                                 + DateToMyString(qrEntry.fieldByName(QStringLiteral("transaction date")).asDate()));
    lblJournalEntryDescription->setText(QStringLiteral("Journal Entry Description: ")
                                        + qrEntry.fieldByName(QStringLiteral("transaction description")).asString());
    lblCreatedBy->setText(QStringLiteral("Created By: ") + qrEntry.fieldByName(QStringLiteral("created by")).asString());

    m_revision = int(qrEntry.fieldByName(QStringLiteral("revision")).asInteger());
    btnEditEntry->setEnabled(!m_posted);
    {
        // Keeps the list from announcing index changes while it is emptied and refilled; the lines
        // are loaded explicitly further down.
        const QSignalBlocker quiet(cbVersion);
        cbVersion->clear();
        // Revisions count from 1 and each item carries its own as data. At revision 3 the list
        // reads "Version 1", "Version 2", "Version 3 (current)", and the current one sits at index
        // 3 - 1 = 2.
        for (int revision = 1; revision <= m_revision; ++revision)
            cbVersion->addItem(revision == m_revision ? QStringLiteral("Version %1 (current)").arg(revision)
                                                      : QStringLiteral("Version %1").arg(revision),
                               revision);
        cbVersion->setCurrentIndex(m_revision - 1);
    }
    // With a single version there is nothing to choose between.
    cbVersion->setEnabled(m_revision > 1);
    LoadLines(0);
    LoadHistory();
}

// Fills the grid, the totals and m_lines from one version. As m_lines follows what is shown, it
// holds old lines while an earlier version is chosen; cbVersionChange therefore disables reversing
// for as long as that lasts.
void TfrmJournalEntryView::LoadLines(int revision)
{
    m_lines.clear();
    db::Query qrEntry(*frmMain->fdcMain);
    qrEntry.setSql(StoredLinesLines(m_headerId, revision));
    qrEntry.open();
    // One row more than there are lines, because row 0 holds the headings; the lines start at row
    // 1.
    sg->setRowCount(1 + qrEntry.recordCount());
    // The sign of an amount decides its side: positive amounts add to the debit total, the rest to
    // the credit total with their sign kept. Lines of 150, -100 and -50 give a debit of 150 and a
    // credit of -150.
    Money debit;
    Money credit;
    int row = 1;
    for (qrEntry.first(); !qrEntry.eof(); qrEntry.next(), ++row) {
        // The account number is put together as cost centre, dot, object: 100 and 2000 become
        // "100.2000".
        StoredJournalLine line{qrEntry.fieldByName(QStringLiteral("cost centre number")).asString() + QLatin1Char('.')
                                   + qrEntry.fieldByName(QStringLiteral("object number")).asString(),
                               qrEntry.fieldByName(QStringLiteral("line description")).asString(),
                               qrEntry.fieldByName(QStringLiteral("amount")).asMoney()};
        sg->setCell(LineNr, row, qrEntry.fieldByName(QStringLiteral("line nr")).asString());
        sg->setCell(CostCentreDescription, row, qrEntry.fieldByName(QStringLiteral("cost centre description")).asString());
        sg->setCell(AccountDescription, row, qrEntry.fieldByName(QStringLiteral("account description")).asString());
        sg->setCell(AccountNumber, row, line.accountNumber);
        sg->setCell(LineDescription, row, line.lineDescription);
        sg->setCell(Amount, row, line.amount.toText());
        (line.amount > Money() ? debit : credit) += line.amount;
        // Kept in grid order, for btnReverseEntryClick to build the reversing lines from.
        m_lines << line;
    }
    // No cell takes an editor, whatever asks for one.
    for (int r = 0; r < sg->QTableWidget::rowCount(); ++r)
        for (int c = 0; c < sg->colCount(); ++c)
            if (QTableWidgetItem* item = sg->item(r, c))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    lblDebitTotal->setText(QStringLiteral("Debit Total: ") + debit.toText());
    lblCreditTotal->setText(QStringLiteral("Credit Total: ") + credit.toText());
}

void TfrmJournalEntryView::cbVersionChange()
{
    const int revision = cbVersion->currentData().toInt();
    // An earlier version is only looked at: nothing can be done to it.
    LoadLines(revision == m_revision ? 0 : revision);
    // With m_revision at 3, choosing 2 loads revision 2 and disables all three buttons; choosing 3
    // loads the live lines and gives each button back only if the posted and reversed states allow
    // it.
    const bool current = revision == m_revision;
    btnEditEntry->setEnabled(current && !m_posted);
    btnPostEntry->setEnabled(current && !m_posted);
    btnReverseEntry->setEnabled(current && m_reversible);
}

void TfrmJournalEntryView::btnEditEntryClick()
{
    if (!frmMain->JournalEntryMayBeCreated())
        return;
    // The editor works on the company selected in the main window's filter bar, so an entry of
    // another company is stopped here before its accounts could be looked up in the wrong one.
    if (comboId(frmMain->cbCompany) != m_companyId) {
        Boodskap(QStringLiteral("Please select/create a spesific company first."));
        return;
    }
    TfrmJournalEntry frmJournalEntry(this);
    frmJournalEntry.LoadEdit(m_headerId);
    if (ExecModal(frmJournalEntry) != QDialog::Accepted)
        return;
    // Never set back to false, so one stored change is enough for booksChanged to report it,
    // whatever is cancelled afterwards.
    m_booksChanged = true;
    // The edit may have raised the revision, so the header, version list, lines and history are
    // all read again.
    Load(m_headerId);
}

// Fills the history grid below its heading row, in the order in which the query returns the
// changes.
void TfrmJournalEntryView::LoadHistory()
{
    db::Query qrHistory(*frmMain->fdcMain);
    qrHistory.setSql(EntryHistoryLines(m_headerId));
    qrHistory.open();
    sgHistory->setRowCount(1 + qrHistory.recordCount());
    int row = 1;
    for (qrHistory.first(); !qrHistory.eof(); qrHistory.next(), ++row) {
        sgHistory->setCell(HistoryTime, row, qrHistory.fieldByName(QStringLiteral("changed at")).asString());
        sgHistory->setCell(HistoryAction, row, qrHistory.fieldByName(QStringLiteral("action")).asString());
        sgHistory->setCell(HistoryUser, row, qrHistory.fieldByName(QStringLiteral("user")).asString());
        sgHistory->setCell(HistoryDetails, row, qrHistory.fieldByName(QStringLiteral("details")).asString());
    }
}

void TfrmJournalEntryView::btnPostEntryClick()
{
    // Checked against the entry's own company, whichever one the filter bar shows.
    if (!JournalLevelInCompany(m_companyId, QStringLiteral("post"))) {
        Boodskap(QStringLiteral("You must have \"post\" access to journal entries on this company to access this "
                                "function."));
        return;
    }
    try {
        // The call takes a list of entries; here it holds just this one.
        PostJournalEntries(*frmMain->fdcMain, m_companyId, {m_headerId}, frmMain->userId());
    } catch (const JournalEntryRefused& e) {
        // A refusal brings its own explanation, while a database error gets the general posting
        // message below. Either way the method returns before the books are marked as changed and
        // before any reload.
        Boodskap(e.message());
        return;
    } catch (const db::DbError&) {
        Boodskap(JournalPostFailureMessage());
        return;
    }
    m_booksChanged = true;
    Load(m_headerId);
}

void TfrmJournalEntryView::btnReverseEntryClick()
{
    if (!frmMain->JournalEntryMayBeCreated())
        return;
    // This is a reference to the main window's own query object, so its SQL and rows are replaced
    // here, not those of a local copy.
    db::Query& qrFinancialPeriods = frmMain->qrFinancialPeriods;
    qrFinancialPeriods.setSql(FinancialPeriodLines(comboId(frmMain->cbFinancialPeriod)));
    qrFinancialPeriods.open();
    const QDate start = qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate();
    const QDate end = qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate();

    TfrmJournalEntry frmJournalEntry(this);
    // Set before the editor opens, so that the save stores the link to this entry along with the
    // new one.
    frmJournalEntry.ReversesId = m_headerId;
    // The date is worked out from today, the bounds of the selected period and this entry's own
    // date. The description is given the edit box's maximum length to fit into. The lines come
    // from m_lines, which are the current ones because the button is disabled for earlier
    // versions.
    frmJournalEntry.Prefill(ProposedEntryDate(QDate::currentDate(), start, end, m_date),
                            ReversalDescription(m_number, frmJournalEntry.edtJournalEntryDescription->maxLength()),
                            ReversedLines(m_lines));
    if (ExecModal(frmJournalEntry) != QDialog::Accepted)
        return;
    m_booksChanged = true;
    // The header query now finds the new entry through its `reverses` link, so the label names it
    // and the button is disabled.
    Load(m_headerId);
}
