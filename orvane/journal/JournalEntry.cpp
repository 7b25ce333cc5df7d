/*
 * Runs the dialog in which a journal entry is typed, corrected or prefilled, and saves it. The
 * constructor builds the widgets and connects the grid, then lets FormCreate number the columns
 * and read the company's accounts and the period. Text typed into the grid passes through
 * sgSetEditText to the account look-up or the total, while Prefill fills the same cells from code;
 * LoadEdit uses it and must run before the dialog is shown. OK checks date, description, lines and
 * balance in turn before anything is written. The accounts are looked up in the main window's own
 * qrAccounts, so that query must stay open on this company's accounts while the dialog lives.
 */
#include "JournalEntry.h"

#include "AccountNumber.h"
#include "AccountsByName.h"
#include "JournalChecks.h"
#include "JournalStatements.h"
#include "JournalTotal.h"
#include "ReversingEntry.h"
#include "SaveJournalEntry.h"

#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/DialogKeys.h"
#include "shared/gui/EditChecks.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>

// The grid column of each part of a line. FormCreate sets the numbers, so no cell may be addressed
// through them earlier; one set serves every instance of the dialog.
rJE JE;

namespace {

// Row 0 of the grid holds the titles, so line n stands in row n and the rows in use run from 1 to
// LineCount.
constexpr int LineCount = 100;

// The role of an offered account's entry that holds the number typed when it is chosen.
constexpr int AccountNumberRole = Qt::UserRole;

// Copies the accounts out of the open query, so that a search by name on every keystroke reads the
// list and leaves the query's current row alone. A query without rows gives an empty list.
QList<AccountChoice> ReadAccountChoices(db::Query& accounts)
{
    QList<AccountChoice> choices;
    for (accounts.first(); !accounts.eof(); accounts.next())
        choices.append({qint32(accounts.fieldByName(QStringLiteral("cost centre number")).asInteger()),
                        qint32(accounts.fieldByName(QStringLiteral("object number")).asInteger()),
                        accounts.fieldByName(QStringLiteral("cost centre description")).asString(),
                        accounts.fieldByName(QStringLiteral("object description")).asString(),
                        accounts.fieldByName(QStringLiteral("account description")).asString()});
    // The loop ran the shared query to its end; this puts it back on its first row.
    accounts.first();
    return choices;
}

} // namespace

TfrmJournalEntry::TfrmJournalEntry(QWidget* parent)
    : QDialog(parent), qrTransactions(*frmMain->fdcMain)
{
    setObjectName(QStringLiteral("frmJournalEntry"));
    setWindowTitle(QStringLiteral("New Journal Entry"));
    resize(874, 534);

    gbJournalEntryDetails = Named(new QGroupBox(QStringLiteral("Journal Entry Details"), this), "gbJournalEntryDetails");
    gbJournalEntryDetails->setGeometry(8, 8, 401, 105);
    lblTransactionNumber = Named(new QLabel(QStringLiteral("Journal Entry Number:"), gbJournalEntryDetails),
                                 "lblTransactionNumber");
    lblTransactionNumber->move(8, 16);
    // A new entry has no number until SaveJournalEntry returns one; LoadEdit replaces this text
    // with the stored number.
    lblJE = Named(new QLabel(QStringLiteral("[To be assigned]"), gbJournalEntryDetails), "lblJE");
    lblJE->move(16, 35);
    lblJournalEntryDate = Named(new QLabel(QStringLiteral("Journal Entry Date"), gbJournalEntryDetails),
                                "lblJournalEntryDate");
    lblJournalEntryDate->move(200, 16);
    dtpJournalEntryDate = Named(new DateEdit(gbJournalEntryDetails), "dtpJournalEntryDate");
    dtpJournalEntryDate->setGeometry(200, 32, 186, 21);
    edtJournalEntryDescription = AddLabeledEdit(gbJournalEntryDetails, "edtJournalEntryDescription",
                                                QStringLiteral("Journal Entry Description"), 8, 72, 378);

    gbJournalEntryLines = Named(new QGroupBox(QStringLiteral("Journal Entry Lines"), this), "gbJournalEntryLines");
    gbJournalEntryLines->setGeometry(8, 119, 857, 378);
    sg = Named(new StringGrid(gbJournalEntryLines), "sg");
    sg->setGeometry(8, 16, 841, 337);
    sg->setColCount(6);
    // One row more than there are lines, for the titles.
    sg->setRowCount(LineCount + 1);
    // Columns 0 to 2 (line number and the two descriptions) are filled by code. Typing starts at
    // column 3, the account number, and showCellEditor refuses any column before it.
    sg->setFixedCols(3);
    sg->setDefaultColWidth(150);
    sg->setDefaultRowHeight(20);
    // Typing starts editing the current cell; Tab leaves the grid instead of moving in it.
    sg->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                        | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    sg->setTabKeyNavigation(false);
    sg->setSelectionMode(QAbstractItemView::ContiguousSelection);
    lblJournalTotal = Named(new QLabel(QStringLiteral("Journal Total: 0"), gbJournalEntryLines), "lblJournalTotal");
    lblJournalTotal->setGeometry(576, 359, 273, 16);

    btnOK = AddButton(this, "btnOK", QStringLiteral("OK"), {782, 503, 75, 25}, &TfrmJournalEntry::btnOKClick);

    // Only the user's edits need this route: Prefill calls the look-up and the total itself.
    connect(sg, &StringGrid::editTextChanged, this, [this](int col, int row, const QString& text) {
        RunHandler([=, this] { sgSetEditText(col, row, text); });
    });
    // The cell editor is always shown on the current cell while the grid has the focus.
    connect(sg, &QTableWidget::currentCellChanged, this, [this] {
        // The current cell also changes while the focus is elsewhere, as when FormCreate moves to
        // the first cell; no editor may open then. While a cell is being edited its editor has the
        // focus and not the grid, hence the second test.
        if (sg->hasFocus() || sg->isAncestorOf(focusWidget()))
            showCellEditor();
    });
    // The grid reports its keys and its FocusIn, the viewport the editors that are made in it;
    // eventFilter needs both.
    sg->installEventFilter(this);
    sg->viewport()->installEventFilter(this);

    // Comes after the grid and its connections exist, because FormCreate fills the grid.
    RunHandler([this] { FormCreate(); });
    AskBeforeDiscarding(this, QStringLiteral("Discard this journal entry?"), [this] { return holdsTyping(); });
}

TfrmJournalEntry::~TfrmJournalEntry() = default;

void TfrmJournalEntry::FormCreate()
{
    IniForm(this, true);
    // The columns are numbered before the first setCell below, which already uses them.
    JE.LineNr = 0;
    JE.CostCentreDescription = 1;
    JE.AccountDescription = 2;
    JE.AccountNumber = 3;
    JE.LineDescription = 4;
    JE.Amount = 5;
    // The designed width first: a title wider than it widens its column.
    sg->setColWidth(0, 50);
    sg->setCell(JE.LineNr, 0, QStringLiteral("Line nr"));
    sg->setCell(JE.CostCentreDescription, 0, QStringLiteral("Cost Centre Description"));
    sg->setCell(JE.AccountDescription, 0, QStringLiteral("Account Description"));
    sg->setCell(JE.AccountNumber, 0, QStringLiteral("Account number"));
    sg->setCell(JE.LineDescription, 0, QStringLiteral("Line Description"));
    sg->setCell(JE.Amount, 0, QStringLiteral("Amount"));
    for (int row = 1; row <= LineCount; ++row)
        sg->setCell(JE.LineNr, row, QString::number(row));
    sg->moveToCell(JE.AccountNumber, 1);

    db::Query& qrAccounts = frmMain->qrAccounts;
    // Replaces whatever the main window last read into qrAccounts. The query is left open on
    // purpose: findAccount searches these rows for as long as the dialog is used.
    qrAccounts.setSql(AccountLookupLines(comboId(frmMain->cbCompany)));
    qrAccounts.open();
    m_accountChoices = ReadAccountChoices(qrAccounts);

    db::Query& qrFinancialPeriods = frmMain->qrFinancialPeriods;
    qrFinancialPeriods.setSql(FinancialPeriodLines(comboId(frmMain->cbFinancialPeriod)));
    qrFinancialPeriods.open();
    // Without a period row there are no bounds to propose a date from, and the date edit keeps the
    // date it started with.
    if (!qrFinancialPeriods.isEmpty())
        dtpJournalEntryDate->setDate(ProposedEntryDate(QDate::currentDate(),
                                                       qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate(),
                                                       qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate()));
}

// Only two of the typed columns have something that follows from them: the account number its
// descriptions, the amount the total. A line description needs nothing more.
void TfrmJournalEntry::sgSetEditText(int ACol, int ARow, const QString& Value)
{
    if (ACol == JE.AccountNumber)
        UpdateAccountDescriptions(ACol, ARow, Value);
    if (ACol == JE.Amount)
        UpdateAmount(ACol, ARow, Value);
}

// Fills the rows from row 1 on in the order of the list. Rows after the last given line are not
// cleared, so it expects a dialog in which nothing has been typed yet.
void TfrmJournalEntry::Prefill(const QDate& date, const QString& description, const QList<TypedJournalLine>& lines)
{
    dtpJournalEntryDate->setDate(date);
    edtJournalEntryDescription->setText(description);
    for (int i = 0; i < lines.size() && i < LineCount; ++i) {
        const int row = i + 1;
        sg->setCell(JE.AccountNumber, row, lines[i].accountNumber);
        UpdateAccountDescriptions(JE.AccountNumber, row, lines[i].accountNumber);
        sg->setCell(JE.LineDescription, row, lines[i].lineDescription);
        sg->setCell(JE.Amount, row, lines[i].amount);
    }
    // Once after the loop is enough, since UpdateAmount adds up all the rows whichever cell it is
    // told of.
    UpdateAmount(JE.Amount, 1, sg->cell(JE.Amount, 1));
}

// Looks only at what a user can type in. The line numbers and descriptions are set by code, and
// the date is proposed at the start, so none of them shows that there is work to lose. Prefilled
// text does count.
bool TfrmJournalEntry::holdsTyping() const
{
    if (!edtJournalEntryDescription->text().isEmpty())
        return true;
    for (int row = 1; row <= LineCount; ++row)
        for (int col : {JE.AccountNumber, JE.LineDescription, JE.Amount})
            if (!sg->cell(col, row).isEmpty())
                return true;
    return false;
}

// Turns the new dialog into one that corrects a stored entry: once EditHeaderId is above 0,
// btnOKClick takes the edit path instead of saving a new entry.
void TfrmJournalEntry::LoadEdit(qint64 headerId)
{
    db::Query qrEntry(*frmMain->fdcMain);
    qrEntry.setSql({QStringLiteral("SELECT `transaction number`, `transaction date`, `transaction description`, revision"),
                    QStringLiteral("FROM transactions WHERE"),
                    QStringLiteral("(id = ") + QString::number(headerId) + QLatin1Char(')')});
    qrEntry.open();
    EditHeaderId = headerId;
    // Kept as it was when the entry was read and handed to SaveJournalEntryEdit with the changes;
    // it is not read again at OK.
    EditRevision = int(qrEntry.fieldByName(QStringLiteral("revision")).asInteger());
    setWindowTitle(QStringLiteral("Edit Journal Entry"));
    lblJE->setText(QStringLiteral("JE ") + qrEntry.fieldByName(QStringLiteral("transaction number")).asString());
    // The label was placed without a layout, so it does not grow by itself when its text changes.
    lblJE->adjustSize();
    // Date and description are copied out now, because the same query is given the statement for
    // the lines next.
    const QDate date = qrEntry.fieldByName(QStringLiteral("transaction date")).asDate();
    const QString description = qrEntry.fieldByName(QStringLiteral("transaction description")).asString();
    qrEntry.setSql(StoredLinesLines(headerId));
    qrEntry.open();
    QList<TypedJournalLine> lines;
    // Cost centre 10 with object 200 becomes "10.200", one text as a user would type it, so that a
    // stored line goes through the same look-up as a typed one.
    for (; !qrEntry.eof(); qrEntry.next())
        lines.append({qrEntry.fieldByName(QStringLiteral("cost centre number")).asString() + QLatin1Char('.')
                          + qrEntry.fieldByName(QStringLiteral("object number")).asString(),
                      qrEntry.fieldByName(QStringLiteral("line description")).asString(),
                      qrEntry.fieldByName(QStringLiteral("amount")).asMoney().toNormalForm()});
    Prefill(date, description, lines);
}

// On success the shared query is left on the row found, and UpdateAccountDescriptions reads the
// descriptions from there. Gives nothing when the company has no such account.
std::optional<qint64> TfrmJournalEntry::findAccount(qint32 CC, qint32 Obj)
{
    db::Query& qrAccounts = frmMain->qrAccounts;
    if (!qrAccounts.locate(QStringLiteral("cost centre number;object number"), {CC, Obj}))
        return std::nullopt;
    return qrAccounts.fieldByName(QStringLiteral("id")).asInteger();
}

void TfrmJournalEntry::UpdateAccountDescriptions(int, int ARow, const QString& Value)
{
    // Cleared first, so that the descriptions of the previous number never stay beside a number
    // that is empty, invalid or unknown.
    sg->setCell(JE.CostCentreDescription, ARow, QString());
    sg->setCell(JE.AccountDescription, ARow, QString());
    if (Value.isEmpty())
        return;
    const std::optional<AccountNumberParts> parts = SplitAccountNumber(Value);
    if (!parts) {
        // The fault is shown in the description column, without a message box, because this also
        // runs on numbers that are only half typed.
        sg->setCell(JE.CostCentreDescription, ARow, QStringLiteral("Account Number invalid"));
        return;
    }
    if (!findAccount(parts->CC, parts->Obj)) {
        sg->setCell(JE.CostCentreDescription, ARow, QStringLiteral("Account Not Found"));
        return;
    }
    // findAccount has just placed the query on the account; no other look-up may come in between.
    db::Query& qrAccounts = frmMain->qrAccounts;
    sg->setCell(JE.CostCentreDescription, ARow,
                qrAccounts.fieldByName(QStringLiteral("cost centre description")).asString());
    sg->setCell(JE.AccountDescription, ARow, qrAccounts.fieldByName(QStringLiteral("account description")).asString());
}

// Adds up from all the rows rather than adjusting the old total, so a changed or emptied amount
// needs no earlier value. It reads the cells and ignores the text passed in, which means the grid
// must hold the new text before it reports the edit.
void TfrmJournalEntry::UpdateAmount(int, int, const QString&)
{
    QStringList amounts;
    for (int row = 1; row <= LineCount; ++row)
        amounts << sg->cell(JE.Amount, row);
    lblJournalTotal->setText(JournalTotalCaption(amounts));
}

// One move can lead here more than once, through FocusIn, currentCellChanged and focusCell, so a
// call that finds an editor already showing does nothing.
void TfrmJournalEntry::showCellEditor()
{
    const QModelIndex current = sg->currentIndex();
    if (!current.isValid() || current.column() < sg->fixedCols())
        return;
    // A closed editor is hidden at once and deleted later.
    for (const QLineEdit* editor : sg->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            return;
    sg->edit(current);
}

void TfrmJournalEntry::focusCell(int col, int row)
{
    // The focus comes first, because the currentCellChanged handler opens an editor only when the
    // grid has it.
    sg->setFocus();
    sg->moveToCell(col, row);
    // Needed when the cell was already the current one, as after a fault in the line just typed:
    // then no cell change is reported to open the editor.
    showCellEditor();
}

// Returns true when the key is used up, which includes a move that stops at the edge of the grid:
// Down in row 100 changes nothing, yet goes no further. `editor` is null when the grid itself has
// the key, and the arrows then move at once.
bool TfrmJournalEntry::moveInGrid(int key, const QLineEdit* editor)
{
    const int col = sg->currentCellCol();
    const int row = sg->currentCellRow();
    // No current cell, or the row of titles: the key is left to the widget.
    if (col < 0 || row < 1)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Along the line, then on to the first typed cell of the next line.
        if (col < JE.Amount)
            focusCell(col + 1, row);
        else if (row < LineCount)
            focusCell(JE.AccountNumber, row + 1);
        // Enter goes from column 3 to 4 to 5 and then to column 3 of the next row. In the last
        // column of row 100 it stays where it is.
        return true;
    case Qt::Key_Up:
        if (row > 1)
            focusCell(col, row - 1);
        return true;
    case Qt::Key_Down:
        if (row < LineCount)
            focusCell(col, row + 1);
        return true;
    case Qt::Key_Left:
        // Inside a cell the arrows move the text cursor; at the cell's edge they leave it.
        if (editor && (editor->hasSelectedText() || editor->cursorPosition() > 0))
            return false;
        // The account number is the leftmost typed column; the fixed ones before it are not
        // entered.
        if (col > JE.AccountNumber)
            focusCell(col - 1, row);
        return true;
    case Qt::Key_Right:
        // With "150" in the cell the cursor must stand at position 3 before Right leaves it. In an
        // empty cell both edges coincide, so either arrow leaves at once.
        if (editor && (editor->hasSelectedText() || editor->cursorPosition() < editor->text().size()))
            return false;
        if (col < JE.Amount)
            focusCell(col + 1, row);
        return true;
    default:
        return false;
    }
}

bool TfrmJournalEntry::eventFilter(QObject* watched, QEvent* event)
{
    // A cell editor is made as a child of the grid's viewport; it reports its keys here first.
    // It is still being constructed when it is added, so it is recognised once it is polished.
    if (watched == sg->viewport() && event->type() == QEvent::ChildPolished) {
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child())) {
            editor->installEventFilter(this);
            // An editor always opens on the current cell.
            if (sg->currentCellCol() == JE.AccountNumber)
                findAccountsByName(editor);
        }
        // Only watched, not used up: the viewport still handles its own event.
        return false;
    }
    if (event->type() == QEvent::FocusIn && watched == sg) {
        showCellEditor();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab leaves the grid, from a cell editor too, instead of moving to the next cell.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && watched != sg) {
        // Shift+Tab normally arrives as Backtab, and Tab with Shift held is taken the same way:
        // both go backwards.
        focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Keys with Shift, Ctrl or Alt stay with the widget, so Shift+Right still selects text. The
    // keypad flag is ignored, or the keypad's Enter would not move on.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (watched == sg)
        return moveInGrid(key->key(), nullptr);
    // The parent test limits this to the editors of cells.
    if (auto* editor = qobject_cast<QLineEdit*>(watched); editor && editor->parent() == sg->viewport())
        return moveInGrid(key->key(), editor);
    return false;
}

void TfrmJournalEntry::findAccountsByName(QLineEdit* editor)
{
    // Completer and model belong to the editor and are deleted with it, so each newly opened
    // editor gets its own pair.
    auto* completer = new QCompleter(new QStandardItemModel(editor), editor);
    // The list is filtered here, by name; the completer only shows it and reports the choice.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // The list shows each entry's caption, while the activated signal carries the text under this
    // role, the account number.
    completer->setCompletionRole(AccountNumberRole);
    // Tied to the editor as its widget only, not as the editor's own completer: that would write
    // each account passed over in the list into the editor, behind the cell's back.
    completer->setWidget(editor);
    // textEdited is not sent for setText, so putting a cell's stored text into its editor brings
    // up no list.
    connect(editor, &QLineEdit::textEdited, completer,
            [this, completer](const QString& typed) { offerAccountsNamed(completer, typed); });
    // Typed over the cell's text, so the grid hears of it as of any other edit and the look-up runs.
    connect(completer, qOverload<const QString&>(&QCompleter::activated), editor, [editor](const QString& number) {
        // Selects what was typed so that the insert replaces it; otherwise the number would be
        // added to the letters at the cursor.
        editor->selectAll();
        editor->insert(number);
    });
}

void TfrmJournalEntry::offerAccountsNamed(QCompleter* completer, const QString& typed)
{
    // The cast relies on findAccountsByName having given the completer this kind of model.
    auto* offered = static_cast<QStandardItemModel*>(completer->model());
    offered->clear();
    // The best fit is expected first: the front entry alone decides below whether Enter may
    // choose.
    const QList<NamedAccount> named = AccountsNamed(m_accountChoices, typed);
    for (const NamedAccount& account : named) {
        auto* entry = new QStandardItem(NamedAccountCaption(account));
        entry->setData(AccountNumberText(account.account), AccountNumberRole);
        offered->appendRow(entry);
    }
    QAbstractItemView* list = completer->popup();
    if (offered->rowCount() == 0) {
        // Leaving here also keeps named.front() below from being read on an empty list.
        list->hide();
        return;
    }
    // As wide as the longest entry, so no account is cut off in the narrow cell.
    QRect under = completer->widget()->rect();
    // A cell 150 wide with a longest entry of 260, a scroll bar of 16 and a frame of 1 gives 260 +
    // 16 + 2 = 278; shorter entries keep the cell's width.
    under.setWidth(std::max(under.width(), list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width()
                                               + 2 * list->frameWidth()));
    completer->complete(under);
    // Enter takes the best account only when the letters begin one of its words; letters found
    // only inside words (the "rent" of "Current account") are offered, never chosen by Enter.
    if (named.front().fit != NamedAccount::Fit::InsideAWord)
        list->setCurrentIndex(completer->completionModel()->index(0, 0));
    else
        list->setCurrentIndex({});
}

// Each check that fails tells the user and returns with the dialog still open and its text kept,
// so the entry can be put right and OK pressed again.
void TfrmJournalEntry::btnOKClick()
{
    // 1. The date lies within the selected period, both bounds included.
    db::Query& qrFinancialPeriods = frmMain->qrFinancialPeriods;
    // Read again here, because the main window's handlers use the same query for other statements.
    qrFinancialPeriods.setSql(FinancialPeriodLines(comboId(frmMain->cbFinancialPeriod)));
    qrFinancialPeriods.open();
    const QDate date = dtpJournalEntryDate->date();
    if (date < qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate()
        || date > qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate()) {
        Boodskap(QStringLiteral("The journal entry date is not within the selected financial period."));
        dtpJournalEntryDate->setFocus();
        return;
    }

    // 2. The description.
    if (!ToetsText(edtJournalEntryDescription, 3, false, false, false))
        return;

    // 3. The lines.
    QVector<JournalLineTexts> texts;
    // Empty rows are passed on too, so that a text's place in the list always gives its row: index
    // 0 is row 1.
    for (int row = 1; row <= LineCount; ++row)
        texts.append({sg->cell(JE.AccountNumber, row), sg->cell(JE.LineDescription, row), sg->cell(JE.Amount, row)});
    const auto checked = CheckJournalLines(texts, [this](qint32 CC, qint32 Obj) { return findAccount(CC, Obj); });
    if (const auto* fault = std::get_if<JournalLineFault>(&checked)) {
        Boodskap(fault->message);
        const int col = fault->column == JournalLineFault::Column::AccountNumber ? JE.AccountNumber
            : fault->column == JournalLineFault::Column::LineDescription       ? JE.LineDescription
                                                                                : JE.Amount;
        // The fault's line number is used as the grid row as it stands, with 1 for the first line.
        focusCell(col, fault->line);
        return;
    }
    // Refers into `checked`, which must therefore live until the save is done. The fault case has
    // returned above, so the list is what it holds.
    const QList<JournalEntryLine>& lines = std::get<QList<JournalEntryLine>>(checked);

    // 4. The balance.
    if (!JournalBalances(lines)) {
        // Debits are positive and credits negative: 150.00 against -100.00 and -50.00 comes to 0
        // and passes.
        Boodskap(QStringLiteral("Journal total not 0."));
        return;
    }

    // 5. The save, whole or not at all; never twice.
    if (!settleEarlierSave())
        return;
    if (EditHeaderId > 0) {
        try {
            SaveJournalEntryEdit(qrTransactions, frmMain->qrTransactionDetails,
                                 {EditHeaderId, EditRevision, frmMain->userId(), date, edtJournalEntryDescription->text(),
                                  comboId(frmMain->cbFinancialPeriod)},
                                 lines);
        } catch (const std::exception&) {
            Boodskap(JournalSaveFailureMessage(std::current_exception()));
            return;
        }
        accept();
        return;
    }
    const JournalEntryHeader header{comboId(frmMain->cbCompany), frmMain->userId(), date,
                                    edtJournalEntryDescription->text(), comboId(frmMain->cbFinancialPeriod),
                                    ReversesId};
    try {
        const int number =
            SaveJournalEntry(qrTransactions, frmMain->qrCostCentres, frmMain->qrTransactionDetails, header, lines);
        if (ReversesId > 0)
            Boodskap(QStringLiteral("The reversal was saved as JE %1.").arg(number));
    } catch (const JournalSaveOutcomeUnknown& unknown) {
        // Caught ahead of the general case because the entry may or may not have been stored.
        // Remembering it makes the next OK ask the database first instead of saving a second time.
        m_unsettledSave = unknown.entry();
        Boodskap(JournalSaveFailureMessage(std::current_exception()));
        return;
    } catch (const std::exception&) {
        Boodskap(JournalSaveFailureMessage(std::current_exception()));
        return;
    }
    accept();
}

// Returns true only when a save may go ahead: nothing is in doubt, or the earlier entry proves not
// to be stored. False means that btnOKClick must stop, either because the entry is already in the
// books or because that could not be found out.
bool TfrmJournalEntry::settleEarlierSave()
{
    if (!m_unsettledSave)
        return true;
    try {
        if (!IsJournalEntryStored(qrTransactions, *m_unsettledSave)) {
            m_unsettledSave.reset();
            return true;
        }
    } catch (const db::DbError&) {
        // The entry stays remembered, so the next OK asks again. The exception is built anew to
        // give the same message as when the outcome first became unknown.
        Boodskap(JournalSaveFailureMessage(std::make_exception_ptr(JournalSaveOutcomeUnknown(*m_unsettledSave))));
        return false;
    }
    Boodskap(QStringLiteral("The journal entry was saved as JE %1 before the connection was lost.")
                 .arg(m_unsettledSave->number));
    // The entry exists, so the dialog closes as after a normal save, and the false below keeps
    // btnOKClick from storing it twice.
    accept();
    return false;
}
