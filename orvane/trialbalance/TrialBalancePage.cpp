// The trial balance page of the main window: every object of the chart in number order, each
// followed by its accounts in the chosen company (or all the user's companies), with an
// opening balance and one column per live period of the chosen year, totalled up the chart.

#include "AccountRows.h"
#include "PeriodColumns.h"
#include "RollUp.h"
#include "Statements.h"
#include "TrialBalanceShading.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/Layout.h"

#include <QComboBox>
#include <QHash>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

struct TBObject {
    QString postingType;
    QString classification;
    int number = 0;
    QString description;
    QString level;
    QString useForAccount;
};

bool isBalanceSheet(const QString& postingType)
{
    // The database compares the posting type without regard to letter case; so does this.
    return postingType.trimmed().compare(QLatin1String("Balance Sheet"), Qt::CaseInsensitive) == 0;
}

int integerCell(const StringGrid* grid, int col, int row)
{
    return row < 1 ? 0 : grid->cell(col, row).trimmed().toInt();
}

} // namespace

int TfrmMain::sgTBTopRow() const
{
    int top = -1;
    for (const QTableWidgetSelectionRange& range : sgTB->selectedRanges())
        top = top < 0 ? range.topRow() : qMin(top, range.topRow());
    if (top < 0)
        top = sgTB->currentRow();
    return top < 0 ? -1 : top + sgTB->fixedRows();
}

void TfrmMain::RefreshFilterstsTrialBalance()
{
    InstallTrialBalanceShading(sgTB);

    // A user who may see no company has nothing to be refused: the page shows the chart alone.
    if (cbCompany->count() > 0 && !TestAccess(QStringLiteral("trial balance"), QStringLiteral("view"))) {
        {
            const QSignalBlocker quiet(pcMain);
            pcMain->setCurrentWidget(tsWelcome);
        }
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to the trial balance."));
        return;
    }

    const int selectedRow = sgTBTopRow();
    const int selectedCol = sgTB->currentCellCol();
    const int ObjectNumber = integerCell(sgTB, TB.ObjectNumber, selectedRow);
    const int CostCentreNumber = integerCell(sgTB, TB.CostCentreNumber, selectedRow);

    const int company = comboId(cbCompany);
    const bool all = company == 0;
    QList<int> companyIds;
    if (company > 0)
        companyIds << company;
    else if (all)
        companyIds = ListedCompanyIds();
    const bool withPeriods = cbFinancialPeriod->currentIndex() >= 0;

    // Periods
    QList<TBPeriod> periods;
    QStringList periodTitles;
    if (withPeriods) {
        qrFinancialPeriods.setSql(PeriodsStatement(comboId(cbFinancialYear)));
        qrFinancialPeriods.open();
        for (qrFinancialPeriods.first(); !qrFinancialPeriods.eof(); qrFinancialPeriods.next()) {
            periods.append({int(qrFinancialPeriods.fieldByName(QStringLiteral("period number")).asInteger()),
                            qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate(),
                            qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate()});
            periodTitles << qrFinancialPeriods.fieldByName(QStringLiteral("period description")).asString();
        }
    }

    // Objects
    qrObjects.setSql(ObjectsStatement());
    qrObjects.open();
    QList<TBObject> objects;
    QHash<int, QString> postingTypeOf;
    for (qrObjects.first(); !qrObjects.eof(); qrObjects.next()) {
        TBObject o;
        o.postingType = qrObjects.fieldByName(QStringLiteral("posting type")).asString();
        o.classification = qrObjects.fieldByName(QStringLiteral("classification")).asString();
        o.number = int(qrObjects.fieldByName(QStringLiteral("object number")).asInteger());
        o.description = qrObjects.fieldByName(QStringLiteral("object description")).asString();
        o.level = qrObjects.fieldByName(QStringLiteral("level")).asString();
        o.useForAccount = qrObjects.fieldByName(QStringLiteral("use for account")).asString();
        postingTypeOf.insert(o.number, o.postingType);
        objects << o;
    }

    // Accounts
    QList<TBAccount> accounts;
    if (!companyIds.isEmpty()) {
        qrAccounts.setSql(AccountsStatement(CompanyConditionLines(QStringLiteral("`companies`.id"), companyIds, all)));
        qrAccounts.open();
        for (qrAccounts.first(); !qrAccounts.eof(); qrAccounts.next()) {
            TBAccount a;
            a.id = int(qrAccounts.fieldByName(QStringLiteral("id")).asInteger());
            a.companyId = int(qrAccounts.fieldByName(QStringLiteral("company id")).asInteger());
            a.companyName = qrAccounts.fieldByName(QStringLiteral("company name")).asString();
            a.costCentreNumber = int(qrAccounts.fieldByName(QStringLiteral("cost centre number")).asInteger());
            a.costCentreDescription = qrAccounts.fieldByName(QStringLiteral("cost centre description")).asString();
            a.objectNumber = int(qrAccounts.fieldByName(QStringLiteral("object number")).asInteger());
            a.accountDescription = qrAccounts.fieldByName(QStringLiteral("account description")).asString();
            accounts << a;
        }
    }
    // With amounts the accounts of one cost centre number on one object form one row.
    const QList<TBAccountRow> accountRows = AccountRowsOf(accounts, withPeriods);

    // Amounts: one statement for every account's sums, one for the result of earlier years.
    const int amountColumns = withPeriods ? int(periods.size()) + 1 : 0;
    QHash<int, QVector<Money>> accountAmounts;
    Money earlierResult;
    if (withPeriods && !periods.isEmpty() && !companyIds.isEmpty()) {
        const PeriodSegments segments = SegmentPeriods(periods);
        qrTransactionDetails.setSql(AmountsStatement(segments, companyIds, all));
        qrTransactionDetails.open();
        // Hundreds of thousands of rows for "All": the fields are found once, not on every row.
        const db::Field accountId = qrTransactionDetails.fieldByName(QStringLiteral("account id"));
        const db::Field segment = qrTransactionDetails.fieldByName(QStringLiteral("segment"));
        const db::Field amount = qrTransactionDetails.fieldByName(QStringLiteral("amount"));
        QList<SegmentSum> sums;
        sums.reserve(qrTransactionDetails.recordCount());
        for (qrTransactionDetails.first(); !qrTransactionDetails.eof(); qrTransactionDetails.next()) {
            if (segment.isNull())
                continue;
            sums.append({int(accountId.asInteger()), int(segment.asInteger()), amount.asMoney()});
        }
        QSet<int> balanceSheetAccounts;
        for (const TBAccount& a : std::as_const(accounts))
            if (isBalanceSheet(postingTypeOf.value(a.objectNumber)))
                balanceSheetAccounts.insert(a.id);
        accountAmounts = PivotIntoColumns(sums, segments, int(periods.size()), balanceSheetAccounts);

        qrTransactions.setSql(EarlierResultStatement(periods.first().start, companyIds, all));
        qrTransactions.open();
        earlierResult = qrTransactions.fieldByName(QStringLiteral("amount")).asMoney();
    }

    // The rows in grid order with what is put on each, then the totals up the chart.
    QHash<int, QList<const TBAccountRow*>> rowsOfObject;
    for (const TBAccountRow& row : accountRows)
        rowsOfObject[row.shown.objectNumber] << &row;
    struct GridRow {
        const TBObject* object = nullptr;
        const TBAccountRow* account = nullptr;
    };
    QVector<GridRow> gridRows;
    QVector<int> levels;
    QVector<QVector<Money>> own;
    for (const TBObject& o : std::as_const(objects)) {
        gridRows.append({&o, nullptr});
        levels << qMax(1, o.level.trimmed().toInt());
        QVector<Money> objectOwn(amountColumns);
        if (amountColumns > 0 && o.number == 38000)
            objectOwn[0] = earlierResult;
        own << objectOwn;
        for (const TBAccountRow* row : rowsOfObject.value(o.number)) {
            gridRows.append({&o, row});
            levels << 0;
            QVector<Money> amounts(amountColumns);
            for (int id : row->accountIds) {
                const QVector<Money> add = accountAmounts.value(id);
                for (int c = 0; c < add.size() && c < amountColumns; ++c)
                    amounts[c] += add[c];
            }
            own << amounts;
        }
    }
    const QVector<QVector<Money>> cells = RollUp(levels, own);

    // Fill the grid, each amount written once from its exact total.
    sgTB->setUpdatesEnabled(false);
    sgTB->setRowCount(1);
    sgTB->setColCount(10 + (withPeriods ? 1 + int(periods.size()) : 0));
    const QStringList titles{QStringLiteral("Posting Type"), QStringLiteral("Classification"),
                             QStringLiteral("Company Name"), QStringLiteral("Cost Centre Number"),
                             QStringLiteral("Object Number"), QStringLiteral("Cost Centre Description"),
                             QStringLiteral("Object Description"), QStringLiteral("Account Description"),
                             QStringLiteral("Level"), QStringLiteral("Use For Account")};
    const int titleCols[] = {TB.PostingType, TB.Classification, TB.CompanyName, TB.CostCentreNumber,
                             TB.ObjectNumber, TB.CostCentreDescription, TB.ObjectDescription,
                             TB.AccountDescription, TB.Level, TB.UseForAccount};
    for (int i = 0; i < 10; ++i)
        sgTB->setCell(titleCols[i], 0, titles[i]);
    if (withPeriods) {
        sgTB->setCell(TB.OpeningBalance, 0, QStringLiteral("Opening balance"));
        for (int p = 0; p < periodTitles.size(); ++p)
            sgTB->setCell(TB.OpeningBalance + 1 + p, 0, periodTitles[p]);
    }
    sgTB->setRowCount(1 + int(gridRows.size()));
    for (int i = 0; i < gridRows.size(); ++i) {
        const int r = i + 1;
        const TBObject& o = *gridRows[i].object;
        const TBAccountRow* a = gridRows[i].account;
        sgTB->setCell(TB.PostingType, r, o.postingType);
        sgTB->setCell(TB.Classification, r, o.classification);
        sgTB->setCell(TB.ObjectNumber, r, QString::number(o.number));
        sgTB->setCell(TB.ObjectDescription, r, o.description);
        sgTB->setCell(TB.UseForAccount, r, o.useForAccount);
        sgTB->setCell(TB.CompanyName, r, a ? a->shown.companyName : QString());
        sgTB->setCell(TB.CostCentreNumber, r, a ? QString::number(a->shown.costCentreNumber) : QString());
        sgTB->setCell(TB.CostCentreDescription, r, a ? a->shown.costCentreDescription : QString());
        sgTB->setCell(TB.AccountDescription, r, a ? a->shown.accountDescription : QString());
        sgTB->setCell(TB.Level, r, a ? QString() : o.level);
        for (int c = 0; c < amountColumns; ++c)
            sgTB->setCell(TB.OpeningBalance + c, r, cells[i][c].toText());
    }
    sgTB->setUpdatesEnabled(true);
    // Titles were written after the widths were restored, and periods bring titles of their own.
    WidenColumnsToTitles(sgTB);
    chkHideRowsWithoutAmountsClick();

    // Back to the row chosen before: the object row, or the account row of the same cost
    // centre number under it.
    int current = gridRows.isEmpty() ? -1 : 1;
    if (ObjectNumber != 0) {
        for (int r = 1; r < sgTB->rowCount(); ++r) {
            if (integerCell(sgTB, TB.ObjectNumber, r) != ObjectNumber)
                continue;
            current = r;
            if (CostCentreNumber != 0) {
                for (int next = r + 1;
                     next < sgTB->rowCount() && !sgTB->cell(TB.CostCentreNumber, next).isEmpty(); ++next) {
                    if (integerCell(sgTB, TB.CostCentreNumber, next) == CostCentreNumber) {
                        current = next;
                        break;
                    }
                }
            }
            break;
        }
    }
    if (current > 0)
        sgTB->moveToCell(qBound(0, selectedCol, sgTB->colCount() - 1), current);
}
