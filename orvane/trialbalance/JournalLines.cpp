// The journal lines behind an amount of the trial balance, and the command that shows them.

#include "JournalLines.h"

#include "JournalLinesStatements.h"
#include "Statements.h"
#include "orvane/journal/JournalEntryView.h"
#include "orvane/main/Main.h"
#include "base/Dates.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/RunHandler.h"
#include "shared/gui/WindowParts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Lets the user see which journal lines make up a selected trial balance amount. The command turns
// the selected grid cell into a TBCell, which picks the lines for both the page statement and the
// total statement. The dialog gives that cell to a model that reads rows page by page, while the
// sum in the foot comes from a query of its own, so it doesn't depend on how far the user
// scrolled. When an entry opened from a line changes the books, the dialog replaces the model and
// reads the sum again. The command refreshes the trial balance after the dialog closes.
JournalLinesModel::JournalLinesModel(db::Connection& connection, const TBCell& cell, int pageSize, QObject* parent)
    : QAbstractTableModel(parent), m_query(connection), m_cell(cell), m_pageSize(qMax(1, pageSize))
{
    // The dialog asks for rowCount() right after construction, so the first page must be in by
    // then. The page size is at least 1 here; with 0 no page would count as short and m_atEnd
    // would stay false.
    fetchMore();
}

int JournalLinesModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JournalLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Amount and Balance are the last two columns, so this test covers both; a text column added
    // after them would be right-aligned too.
    if (role == Qt::TextAlignmentRole && index.column() >= Amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const JournalLineRow& l = m_rows.at(index.row());
    switch (index.column()) {
    case CompanyName: return l.companyName;
    case Number: return QStringLiteral("JE ") + QString::number(l.number);
    case Date: return DateToMyString(l.date);
    case Description: return l.description;
    case LineNr: return QString::number(l.lineNr);
    case AccountNumber: return l.accountNumber;
    case LineDescription: return l.lineDescription;
    case Amount: return l.amount.toText();
    case Balance: return l.balance.toText();
    default: return {};
    }
}

QVariant JournalLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles stand in the order of the Column enum and must be changed along with it. value()
    // gives an empty string for a section outside the list.
    static const QStringList titles{
        QStringLiteral("Company Name"), QStringLiteral("Journal Entry Number"), QStringLiteral("Journal Entry Date"),
        QStringLiteral("Journal Entry Description"), QStringLiteral("Line nr"), QStringLiteral("Account number"),
        QStringLiteral("Line Description"), QStringLiteral("Amount"), QStringLiteral("Balance")};
    return titles.value(section);
}

bool JournalLinesModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void JournalLinesModel::fetchMore(const QModelIndex& parent)
{
    // The constructor calls this without asking canFetchMore(), so the end is tested here as well.
    if (parent.isValid() || m_atEnd)
        return;
    // Stays empty for the first page, which makes the statement start at the cell's first line.
    std::optional<JournalLineKey> after;
    Money balance;
    if (!m_rows.isEmpty()) {
        const JournalLineRow& last = m_rows.last();
        // The key needs all five columns the statement sorts by. The line id comes last and
        // settles ties, so the next page neither repeats nor skips a line when date, number and
        // line nr are equal.
        after = JournalLineKey{last.date, last.number, last.headerId, last.lineNr, last.lineId};
        // Carries the running balance across the page border: after a last balance of 150, a next
        // line of -20 shows 130.
        balance = last.balance;
    }
    m_query.setSql(JournalLinesPageStatement(m_cell, after, m_pageSize));
    m_query.open();
    ++m_pages;
    // A page that isn't full is the last one. With pages of 200, 450 lines come as 200, 200 and
    // 50; exactly 400 lines need a third, empty read before the end is known.
    m_atEnd = m_query.recordCount() < m_pageSize;
    // Must return before beginInsertRows(): without new rows its last row would lie before its
    // first.
    if (m_query.isEmpty()) {
        m_query.close();
        return;
    }
    QList<JournalLineRow> page;
    page.reserve(m_query.recordCount());
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        JournalLineRow l;
        l.companyName = m_query.fieldByName(QStringLiteral("company name")).asString();
        l.headerId = m_query.fieldByName(QStringLiteral("header id")).asInteger();
        l.number = m_query.fieldByName(QStringLiteral("transaction number")).asInteger();
        l.date = m_query.fieldByName(QStringLiteral("transaction date")).asDate();
        l.description = m_query.fieldByName(QStringLiteral("transaction description")).asString();
        l.lineId = m_query.fieldByName(QStringLiteral("line id")).asInteger();
        l.lineNr = m_query.fieldByName(QStringLiteral("line nr")).asInteger();
        // Cost centre 12 and object 4000 give "12.4000".
        l.accountNumber = m_query.fieldByName(QStringLiteral("cost centre number")).asString() + QLatin1Char('.')
                          + m_query.fieldByName(QStringLiteral("object number")).asString();
        l.lineDescription = m_query.fieldByName(QStringLiteral("line description")).asString();
        l.amount = m_query.fieldByName(QStringLiteral("amount")).asMoney();
        balance += l.amount;
        l.balance = balance;
        page << l;
    }
    // The page is kept as rows of our own: the query's buffer is given back at once.
    m_query.close();
    // Both ends are inclusive: 50 rows added to 200 are announced as 200 to 249. The announcement
    // has to come before m_rows grows.
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + page.size()) - 1);
    m_rows << page;
    endInsertRows();
}

TfrmJournalLines::TfrmJournalLines(const TBCell& cell, const QString& what, const QString& cellAmount, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmJournalLines"));
    setWindowTitle(QStringLiteral("Journal Lines"));
    resize(980, 520);

    lblCell = Named(new QLabel(what, this), "lblCell");
    dbgJournalLines = Named(new QTableView(this), "dbgJournalLines");
    dbgJournalLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgJournalLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgJournalLines->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgJournalLines->verticalHeader()->hide();
    // Set before ShowLinesTotal() runs below, which builds its statement from m_cell.
    m_cell = cell;
    model = new JournalLinesModel(*frmMain->fdcMain, cell, 200, this);
    dbgJournalLines->setModel(model);
    dbgJournalLines->setColumnHidden(JournalLinesModel::CompanyName, !cell.all);
    // One width per column in enum order. The loop runs to ColumnCount, so a new column needs a
    // width here or the loop reads past the array.
    const int widths[] = {95, 117, 108, 180, 50, 95, 180, 90, 90};
    for (int c = 0; c < JournalLinesModel::ColumnCount; ++c)
        dbgJournalLines->setColumnWidth(c, widths[c]);
    WidenColumnsToTitles(dbgJournalLines);
    LoadDBG(dbgJournalLines);
    dbgJournalLines->installEventFilter(this);
    connect(dbgJournalLines, &QAbstractItemView::doubleClicked, this,
            [this] { RunHandler([this] { dbgJournalLinesDblClick(); }); });

    lblLinesTotal = Named(new QLabel(this), "lblLinesTotal");
    // Needs lblLinesTotal, which it writes to. The returned sum is compared with the grid's amount
    // below.
    const Money sum = ShowLinesTotal();
    lblCellAmount = Named(new QLabel(QStringLiteral("Trial Balance: ") + cellAmount, this), "lblCellAmount");
    // The message is empty when both agree or the grid's text can't be parsed, and the label then
    // stays hidden; an empty cell counts as zero. Lines adding up to 120 against a shown 100 give
    // a difference of -20.
    lblLinesDiffer = Named(new QLabel(LinesDifferMessage(sum, cellAmount), this), "lblLinesDiffer");
    lblLinesDiffer->setWordWrap(true);
    lblLinesDiffer->setVisible(!lblLinesDiffer->text().isEmpty());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCell);
    layout->addWidget(dbgJournalLines, 1);
    layout->addWidget(lblLinesDiffer);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(lblLinesTotal);
    foot->addSpacing(24);
    foot->addWidget(lblCellAmount);
    foot->addSpacing(24);
    // Nothing here can be lost: Close, and Escape with it, just closes the window.
    btnClose = AddButton(this, "btnClose", QStringLiteral("Close"), {0, 0, 75, 25}, static_cast<QDialog*>(this),
                         &QDialog::reject);
    btnClose->setMinimumSize(75, 25);
    foot->addWidget(btnClose);
    layout->addLayout(foot);

    IniForm(this, false);
    LoadForm(this);
    // Gives Enter a line to open at once. The Number column is used because CompanyName may be
    // hidden.
    if (model->rowCount() > 0)
        dbgJournalLines->setCurrentIndex(model->index(0, JournalLinesModel::Number));
}

TfrmJournalLines::~TfrmJournalLines() = default;

// Accepting, rejecting and closing the window by its frame end up here, so the layout is saved
// whichever way the dialog is left.
void TfrmJournalLines::done(int result)
{
    RunHandler([this] {
        SaveForm(this);
        SaveDBG(dbgJournalLines);
    });
    QDialog::done(result);
}

bool TfrmJournalLines::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgJournalLines && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunHandler([this] { dbgJournalLinesDblClick(); });
            // Stops the key here; passed on, it could reach the dialog, where Enter presses the
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

Money TfrmJournalLines::ShowLinesTotal()
{
    // The sum comes from the server over every line of the cell, however few were read yet.
    db::Query qrTotal(*frmMain->fdcMain);
    qrTotal.setSql(JournalLinesTotalStatement(m_cell));
    qrTotal.open();
    // COUNT and SUM without GROUP BY return exactly one row, even for a cell without lines, so the
    // fields are read without testing for an empty result.
    const qint64 count = qrTotal.fieldByName(QStringLiteral("lines")).asInteger();
    const Money sum = qrTotal.fieldByName(QStringLiteral("amount")).asMoney();
    lblLinesTotal->setText(QStringLiteral("Sum of the lines: %1 (%2 lines)").arg(sum.toText()).arg(count));
    return sum;
}

void TfrmJournalLines::dbgJournalLinesDblClick()
{
    const QModelIndex current = dbgJournalLines->currentIndex();
    if (!current.isValid())
        return;
    bool changed = false;
    {
        // The entry window lives only in this block, so it is gone before the lines are read
        // again; its answer is copied out first.
        TfrmJournalEntryView frmJournalEntryView(model->line(current.row()).headerId, this);
        ExecModal(frmJournalEntryView);
        changed = frmJournalEntryView.booksChanged();
    }
    if (!changed)
        return;
    // A reversal saved from the entry may lie among these lines: they are read again.
    const int row = current.row();
    auto* stale = model;
    // The new model reads its first page before the view lets go of the old one. The old model is
    // deleted only after setModel(), so the view never points to a deleted model.
    model = new JournalLinesModel(*frmMain->fdcMain, m_cell, 200, this);
    dbgJournalLines->setModel(model);
    delete stale;
    ShowLinesTotal();
    // The trial balance's figure beside the sum was read before the books changed here: it and
    // the comparison with it no longer hold.
    lblCellAmount->hide();
    lblLinesDiffer->hide();
    if (model->rowCount() > 0)
        dbgJournalLines->setCurrentIndex(model->index(std::min(row, model->rowCount() - 1), JournalLinesModel::Number));
}

namespace {

int objectLevel(const QString& levelText)
{
    // As the totals are rolled up: an object without a usable level counts as a top object.
    return qMax(1, levelText.trimmed().toInt());
}

} // namespace

void TfrmMain::btnJournalLinesClick()
{
    if (!TestAccess(QStringLiteral("trial balance"), QStringLiteral("view"))) {
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to the trial balance."));
        return;
    }
    const int row = sgTB->currentCellRow();
    const int col = sgTB->currentCellCol();
    // Row 0 holds the column titles, and the columns before OpeningBalance hold no amounts.
    if (row < 1 || row >= sgTB->rowCount() || col < TB.OpeningBalance || col >= sgTB->colCount()) {
        Boodskap(QStringLiteral("Please select an amount of the trial balance first."));
        return;
    }

    TBCell cell;
    const int company = comboId(cbCompany);
    // Id 0 stands for all companies. A negative id leaves companyIds empty, and the statements
    // then ask only for transaction id -1.
    cell.all = company == 0;
    if (company > 0)
        cell.companyIds << company;
    else if (cell.all)
        cell.companyIds = ListedCompanyIds();

    // The periods as the grid's columns were made from them.
    QList<TBPeriod> periods;
    qrFinancialPeriods.setSql(PeriodsStatement(comboId(cbFinancialYear)));
    qrFinancialPeriods.open();
    for (qrFinancialPeriods.first(); !qrFinancialPeriods.eof(); qrFinancialPeriods.next())
        periods.append({int(qrFinancialPeriods.fieldByName(QStringLiteral("period number")).asInteger()),
                        qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate(),
                        qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate()});
    // The opening balance column gives -1 and the first period 0. If OpeningBalance were column 4,
    // column 6 would be the second period, index 1.
    const int period = col - TB.OpeningBalance - 1;
    // The empty list needs its own test: for the opening balance, -1 >= 0 is false, and first()
    // below would be called on nothing.
    if (periods.isEmpty() || period >= periods.size()) {
        Boodskap(QStringLiteral("Please select an amount of the trial balance first."));
        return;
    }
    cell.yearStart = periods.first().start;
    cell.openingBalance = period < 0;
    // For an opening balance the period dates stay invalid; its lines are picked by yearStart, up
    // to the day before it.
    if (!cell.openingBalance) {
        cell.periodStart = periods[period].start;
        cell.periodEnd = periods[period].end;
    }

    // The chart as the grid shows it: the object rows in order with their levels.
    QList<int> chartNumbers;
    QList<int> chartLevels;
    for (int r = 1; r < sgTB->rowCount(); ++r) {
        // Rows without a level are account rows. Leaving them out keeps both lists in step, as
        // ObjectsUnder() pairs numbers and levels by position.
        if (sgTB->cell(TB.Level, r).isEmpty())
            continue;
        chartNumbers << sgTB->cell(TB.ObjectNumber, r).trimmed().toInt();
        chartLevels << objectLevel(sgTB->cell(TB.Level, r));
    }
    const int objectNumber = sgTB->cell(TB.ObjectNumber, row).trimmed().toInt();
    const bool objectRow = !sgTB->cell(TB.Level, row).isEmpty();
    QString what = QStringLiteral("Object ") + QString::number(objectNumber) + QLatin1Char(' ')
                   + sgTB->cell(TB.ObjectDescription, row);
    if (objectRow) {
        // With objects 100, 110, 111, 120 at levels 1, 2, 3, 2, choosing 110 gives 110 and 111.
        cell.objectNumbers = ObjectsUnder(chartNumbers, chartLevels, objectNumber);
        // Takes effect only together with openingBalance; on a period column the statements ignore
        // it.
        cell.earlierResult = cell.objectNumbers.contains(38000);
    } else {
        // An account row covers this one object within one cost centre, so nothing under the
        // object is added.
        cell.objectNumbers << objectNumber;
        cell.costCentreNumber = sgTB->cell(TB.CostCentreNumber, row).trimmed().toInt();
        what += QStringLiteral(", cost centre ") + QString::number(cell.costCentreNumber) + QLatin1Char(' ')
                + sgTB->cell(TB.CostCentreDescription, row);
    }
    what += QStringLiteral(": ") + sgTB->cell(col, 0) + QStringLiteral(", ") + cbCompany->currentText();

    {
        // The amount is passed as the grid's text, because the dialog both shows it and parses it
        // for the comparison.
        TfrmJournalLines frmJournalLines(cell, what, sgTB->cell(col, row), this);
        ExecModal(frmJournalLines);
    }
    // A reversing entry made from it changes the figures.
    RefreshFilters();
}
