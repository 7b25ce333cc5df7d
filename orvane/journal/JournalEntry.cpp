#include "JournalEntry.h"

#include "orvane/main/Main.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

rJE JE;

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
    lblJE = Named(new QLabel(QStringLiteral("[To be assigned]"), gbJournalEntryDetails), "lblJE");
    lblJE->move(16, 35);
    lblJournalEntryDate = Named(new QLabel(QStringLiteral("Journal Entry Date"), gbJournalEntryDetails),
                                "lblJournalEntryDate");
    lblJournalEntryDate->move(200, 16);
    dtpJournalEntryDate = Named(new QDateEdit(gbJournalEntryDetails), "dtpJournalEntryDate");
    dtpJournalEntryDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpJournalEntryDate->setCalendarPopup(true);
    dtpJournalEntryDate->setGeometry(200, 32, 186, 21);
    edtJournalEntryDescription = AddLabeledEdit(gbJournalEntryDetails, "edtJournalEntryDescription",
                                                QStringLiteral("Journal Entry Description"), 8, 72, 378);

    gbJournalEntryLines = Named(new QGroupBox(QStringLiteral("Journal Entry Lines"), this), "gbJournalEntryLines");
    gbJournalEntryLines->setGeometry(8, 119, 857, 378);
    sg = Named(new StringGrid(gbJournalEntryLines), "sg");
    sg->setGeometry(8, 16, 841, 337);
    sg->setColCount(6);
    sg->setRowCount(101);
    sg->setFixedCols(3);
    sg->setDefaultColWidth(150);
    sg->setDefaultRowHeight(20);
    lblJournalTotal = Named(new QLabel(QStringLiteral("Journal Total: 0"), gbJournalEntryLines), "lblJournalTotal");
    lblJournalTotal->move(576, 359);

    btnOK = AddButton(this, "btnOK", QStringLiteral("OK"), {782, 503, 75, 25}, &TfrmJournalEntry::btnOKClick);

    FormCreate();
}

TfrmJournalEntry::~TfrmJournalEntry() = default;

void TfrmJournalEntry::FormCreate()
{
    IniForm(this, true);
}

void TfrmJournalEntry::sgSetEditText(int, int, const QString&) {}

void TfrmJournalEntry::UpdateAccountDescriptions(int, int, const QString&) {}

void TfrmJournalEntry::UpdateAmount(int, int, const QString&) {}

void TfrmJournalEntry::btnOKClick() {}
