#include "JournalEntryView.h"

#include "JournalEntry.h"
#include "JournalStatements.h"

#include "orvane/main/Main.h"
#include "base/Dates.h"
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

QStringList EntryHeaderLines(qint64 headerId)
{
    return {QStringLiteral("SELECT `company name`, `transaction number`, `transaction date`, `transaction description`,"),
            QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `created by`) AS `created by`"),
            QStringLiteral("FROM transactions, companies"),
            QStringLiteral("WHERE"),
            QStringLiteral("(companies.id = transactions.`company id`)"),
            QStringLiteral("and (transactions.id = ") + QString::number(headerId) + QLatin1Char(')')};
}

QStringList EntryLinesLines(qint64 headerId)
{
    return {QStringLiteral("SELECT `line nr`, `cost centre description`, `account description`, `cost centre number`,"),
            QStringLiteral("`object number`, `line description`, amount"),
            QStringLiteral("FROM `transaction details`, accounts, `cost centres`, objects"),
            QStringLiteral("WHERE"),
            QStringLiteral("(`transaction details`.`account id` = accounts.id)"),
            QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)"),
            QStringLiteral("and (accounts.`object id` = objects.id)"),
            QStringLiteral("and (`transaction details`.`transaction id` = ") + QString::number(headerId) + QLatin1Char(')'),
            QStringLiteral("ORDER BY `line nr`, `transaction details`.id")};
}

// The columns of the lines, in the editor's order.
enum ViewColumn { LineNr, CostCentreDescription, AccountDescription, AccountNumber, LineDescription, Amount };

QLabel* AddCaption(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* label = Named(new QLabel(caption, parent), name);
    label->setGeometry(left, top, width, 17);
    return label;
}

} // namespace

TfrmJournalEntryView::TfrmJournalEntryView(qint64 headerId, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmJournalEntryView"));
    setWindowTitle(QStringLiteral("Journal Entry"));
    resize(874, 534);

    gbJournalEntryDetails = Named(new QGroupBox(QStringLiteral("Journal Entry Details"), this), "gbJournalEntryDetails");
    gbJournalEntryDetails->setGeometry(8, 8, 857, 105);
    lblCompany = AddCaption(gbJournalEntryDetails, "lblCompany", QString(), 8, 20, 380);
    lblJE = AddCaption(gbJournalEntryDetails, "lblJE", QString(), 8, 44, 180);
    lblJournalEntryDate = AddCaption(gbJournalEntryDetails, "lblJournalEntryDate", QString(), 200, 44, 190);
    lblJournalEntryDescription = AddCaption(gbJournalEntryDetails, "lblJournalEntryDescription", QString(), 8, 72, 560);
    lblCreatedBy = AddCaption(gbJournalEntryDetails, "lblCreatedBy", QString(), 420, 20, 300);

    auto* lines = Named(new QGroupBox(QStringLiteral("Journal Entry Lines"), this), "gbJournalEntryLines");
    lines->setGeometry(8, 119, 857, 378);
    sg = Named(new StringGrid(lines), "sg");
    sg->setGeometry(8, 16, 841, 337);
    sg->setColCount(6);
    sg->setDefaultColWidth(150);
    sg->setDefaultRowHeight(20);
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    lblDebitTotal = AddCaption(lines, "lblDebitTotal", QString(), 420, 359, 200);
    lblCreditTotal = AddCaption(lines, "lblCreditTotal", QString(), 630, 359, 219);

    btnReverseEntry = AddButton(this, "btnReverseEntry", QStringLiteral("Reverse Entry"), {676, 503, 100, 25},
                                &TfrmJournalEntryView::btnReverseEntryClick);
    // Nothing here can be lost: Close, and Escape with it, just closes the window.
    btnClose = AddButton(this, "btnClose", QStringLiteral("Close"), {782, 503, 75, 25},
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
    RunHandler([this, headerId] { Load(headerId); });
}

TfrmJournalEntryView::~TfrmJournalEntryView() = default;

void TfrmJournalEntryView::Load(qint64 headerId)
{
    db::Query qrEntry(*frmMain->fdcMain);
    qrEntry.setSql(EntryHeaderLines(headerId));
    qrEntry.open();
    m_number = qrEntry.fieldByName(QStringLiteral("transaction number")).asInteger();
    lblCompany->setText(QStringLiteral("Company: ") + qrEntry.fieldByName(QStringLiteral("company name")).asString());
    lblJE->setText(QStringLiteral("Journal Entry Number: JE ") + QString::number(m_number));
    lblJournalEntryDate->setText(QStringLiteral("Journal Entry Date: ")
                                 + DateToMyString(qrEntry.fieldByName(QStringLiteral("transaction date")).asDate()));
    lblJournalEntryDescription->setText(QStringLiteral("Journal Entry Description: ")
                                        + qrEntry.fieldByName(QStringLiteral("transaction description")).asString());
    lblCreatedBy->setText(QStringLiteral("Created By: ") + qrEntry.fieldByName(QStringLiteral("created by")).asString());

    qrEntry.setSql(EntryLinesLines(headerId));
    qrEntry.open();
    sg->setRowCount(1 + qrEntry.recordCount());
    Money debit;
    Money credit;
    int row = 1;
    for (qrEntry.first(); !qrEntry.eof(); qrEntry.next(), ++row) {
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

void TfrmJournalEntryView::btnReverseEntryClick()
{
    if (!frmMain->JournalEntryMayBeCreated())
        return;
    db::Query& qrFinancialPeriods = frmMain->qrFinancialPeriods;
    qrFinancialPeriods.setSql(FinancialPeriodLines(comboId(frmMain->cbFinancialPeriod)));
    qrFinancialPeriods.open();
    const QDate start = qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate();
    const QDate end = qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate();

    TfrmJournalEntry frmJournalEntry(this);
    frmJournalEntry.Prefill(ProposedEntryDate(QDate::currentDate(), start, end),
                            ReversalDescription(m_number, frmJournalEntry.edtJournalEntryDescription->maxLength()),
                            ReversedLines(m_lines));
    ExecModal(frmJournalEntry);
}
