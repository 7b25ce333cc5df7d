// The one computation of the trial balance's amounts, shared by the trial balance page, the
// statements and their print-outs, so no two reports can disagree.

#include "TrialBalanceData.h"

#include "RollUp.h"
#include "Statements.h"
#include "orvane/main/Main.h"
#include "platform/ui/ComboId.h"

#include <QComboBox>

#include <QHash>
#include <QSet>

// Reads the chart, the accounts and the ledger sums through the main window's queries and turns
// them into one rolled-up grid of amounts per financial year. The periods of every requested year
// are read first, because the segments that the amounts are summed by are cut from all of them
// together. One pass over the sums then fills a single wide row of columns per account, and each
// year copies its own stretch of columns out of it. The queries belong to the window and are
// reused, so results are copied out before the next statement is set.
bool IsBalanceSheet(const QString& postingType)
{
    // Blanks around the text do not count. Any other text, an empty one included, is treated as
    // income statement when the accounts are split below.
    return postingType.trimmed().compare(QLatin1String("Balance Sheet"), Qt::CaseInsensitive) == 0;
}

int ObjectLevel(const QString& levelText)
{
    // toInt gives 0 for empty or unreadable text, so "3" stays 3 while "", "x" and "-2" all become
    // 1. An object must never get 0, which marks an account row in the levels given to RollUp.
    return qMax(1, levelText.trimmed().toInt());
}

TBChoice FilterBarChoice(const TfrmMain& w)
{
    TBChoice choice;
    const int company = comboId(w.cbCompany);
    // Id 0 stands for "All". A negative id is neither a company nor "All" and leaves companyIds
    // empty, which later yields the chart without accounts or amounts.
    choice.all = company == 0;
    if (company > 0)
        choice.companyIds << company;
    else if (choice.all)
        choice.companyIds = w.ListedCompanyIds();
    choice.financialYearId = comboId(w.cbFinancialYear);
    // Only whether a period is selected is kept, not which one.
    choice.withPeriods = w.cbFinancialPeriod->currentIndex() >= 0;
    return choice;
}

TrialBalance ComputeTrialBalance(TfrmMain& w, const TBChoice& choice)
{
    // One id in gives exactly one trial balance out, so first() has an element even when the year
    // has no periods.
    return ComputeTrialBalances(w, choice, {choice.financialYearId}).first();
}

QList<TrialBalance> ComputeTrialBalances(TfrmMain& w, const TBChoice& choice, const QList<int>& financialYearIds)
{
    QList<TrialBalance> years;

    // Periods
    for (int yearId : financialYearIds) {
        TrialBalance tb;
        tb.withPeriods = choice.withPeriods;
        if (choice.withPeriods) {
            w.qrFinancialPeriods.setSql(PeriodsStatement(yearId));
            w.qrFinancialPeriods.open();
            for (w.qrFinancialPeriods.first(); !w.qrFinancialPeriods.eof(); w.qrFinancialPeriods.next()) {
                // periods, periodIds and periodTitles grow together, so one index means the same
                // period in all three.
                tb.periods.append({int(w.qrFinancialPeriods.fieldByName(QStringLiteral("period number")).asInteger()),
                                   w.qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate(),
                                   w.qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate()});
                tb.periodIds << int(w.qrFinancialPeriods.fieldByName(QStringLiteral("id")).asInteger());
                tb.periodTitles << w.qrFinancialPeriods.fieldByName(QStringLiteral("period description")).asString();
            }
        }
        years << tb;
    }

    // Objects
    w.qrObjects.setSql(ObjectsStatement());
    w.qrObjects.open();
    QList<TBObject> objects;
    QHash<int, QString> postingTypeOf;
    for (w.qrObjects.first(); !w.qrObjects.eof(); w.qrObjects.next()) {
        TBObject o;
        o.postingType = w.qrObjects.fieldByName(QStringLiteral("posting type")).asString();
        o.classification = w.qrObjects.fieldByName(QStringLiteral("classification")).asString();
        o.number = int(w.qrObjects.fieldByName(QStringLiteral("object number")).asInteger());
        o.description = w.qrObjects.fieldByName(QStringLiteral("object description")).asString();
        o.level = w.qrObjects.fieldByName(QStringLiteral("level")).asString();
        o.useForAccount = w.qrObjects.fieldByName(QStringLiteral("use for account")).asString();
        postingTypeOf.insert(o.number, o.postingType);
        objects << o;
    }

    // Accounts
    QList<TBAccount> accounts;
    // Without companies there is nothing to put in the condition, so the query is skipped and only
    // object rows result.
    if (!choice.companyIds.isEmpty()) {
        w.qrAccounts.setSql(AccountsStatement(
            CompanyConditionLines(QStringLiteral("`companies`.id"), choice.companyIds, choice.all)));
        w.qrAccounts.open();
        for (w.qrAccounts.first(); !w.qrAccounts.eof(); w.qrAccounts.next()) {
            TBAccount a;
            a.id = int(w.qrAccounts.fieldByName(QStringLiteral("id")).asInteger());
            a.companyId = int(w.qrAccounts.fieldByName(QStringLiteral("company id")).asInteger());
            a.companyName = w.qrAccounts.fieldByName(QStringLiteral("company name")).asString();
            a.costCentreNumber = int(w.qrAccounts.fieldByName(QStringLiteral("cost centre number")).asInteger());
            a.costCentreDescription = w.qrAccounts.fieldByName(QStringLiteral("cost centre description")).asString();
            a.objectNumber = int(w.qrAccounts.fieldByName(QStringLiteral("object number")).asInteger());
            a.accountDescription = w.qrAccounts.fieldByName(QStringLiteral("account description")).asString();
            accounts << a;
        }
    }
    // With amounts the accounts of one cost centre number on one object form one row.
    const QList<TBAccountRow> accountRows = AccountRowsOf(accounts, choice.withPeriods);

    // Amounts: one statement for every account's sums in every year's columns, one for the
    // result of earlier years of the earliest year; a later year's is that and the income
    // statement's sums from the earliest year's start to its own.
    QList<QList<TBPeriod>> periodsOfYears;
    for (const TrialBalance& tb : std::as_const(years))
        periodsOfYears << tb.periods;
    QList<int> firstColumns;
    const PeriodSegments segments = SegmentYears(periodsOfYears, &firstColumns);
    QHash<int, QVector<Money>> accountAmounts;
    QVector<Money> earlierResults(years.size());
    // A year list without live periods has no boundaries, and boundaries.first() below depends on
    // this check.
    if (choice.withPeriods && !segments.boundaries.isEmpty() && !choice.companyIds.isEmpty()) {
        w.qrTransactionDetails.setSql(AmountsStatement(segments, choice.companyIds, choice.all));
        w.qrTransactionDetails.open();
        // Hundreds of thousands of rows for "All": the fields are found once, not on every row.
        const db::Field accountId = w.qrTransactionDetails.fieldByName(QStringLiteral("account id"));
        const db::Field segment = w.qrTransactionDetails.fieldByName(QStringLiteral("segment"));
        const db::Field amount = w.qrTransactionDetails.fieldByName(QStringLiteral("amount"));
        QList<SegmentSum> sums;
        sums.reserve(w.qrTransactionDetails.recordCount());
        for (w.qrTransactionDetails.first(); !w.qrTransactionDetails.eof(); w.qrTransactionDetails.next()) {
            // A row without a segment belongs to no column and is dropped before its null is read
            // as a number.
            if (segment.isNull())
                continue;
            sums.append({int(accountId.asInteger()), int(segment.asInteger()), amount.asMoney()});
        }
        QSet<int> balanceSheetAccounts;
        QSet<int> incomeAccounts;
        // An account whose object is not in the chart gets an empty posting type here and so falls
        // among the income accounts.
        for (const TBAccount& a : std::as_const(accounts))
            (IsBalanceSheet(postingTypeOf.value(a.objectNumber)) ? balanceSheetAccounts : incomeAccounts).insert(a.id);
        QList<int> openingColumns;
        int columns = 0;
        for (int y = 0; y < years.size(); ++y) {
            if (years[y].periods.isEmpty())
                continue;
            openingColumns << firstColumns[y];
            // Overwritten by each year that has periods, so the last one decides: a first column
            // of 13 with 12 periods gives 26, and 25 is passed on below.
            columns = firstColumns[y] + int(years[y].periods.size()) + 1;
        }
        accountAmounts = PivotIntoColumns(sums, segments, columns - 1, balanceSheetAccounts, openingColumns);

        const QDate earliest = segments.boundaries.first();
        w.qrTransactions.setSql(EarlierResultStatement(earliest, choice.companyIds, choice.all));
        w.qrTransactions.open();
        const Money earlierResult = w.qrTransactions.fieldByName(QStringLiteral("amount")).asMoney();
        for (int y = 0; y < years.size(); ++y) {
            if (years[y].periods.isEmpty())
                continue;
            earlierResults[y] = earlierResult;
            const QDate start = years[y].periods.first().start;
            // Segment 0 is left out because the earlier result already covers the time before the
            // first boundary. If the second year starts at boundary 12, segments 1 to 12 are added
            // for it and 13 onwards are not; the earliest year starts at boundary 0 and gets
            // nothing extra.
            for (const SegmentSum& sum : std::as_const(sums))
                if (sum.segment > 0 && segments.boundaries[sum.segment] <= start && incomeAccounts.contains(sum.accountId))
                    earlierResults[y] += sum.amount;
        }
    }

    // Each year's rows in grid order with what is put on each, then the totals up the chart.
    QHash<int, QList<int>> rowsOfObject;
    // Holds indexes into accountRows, which serve every year because each gets the same list. Rows
    // of an object number missing from the chart are never fetched and do not appear.
    for (int i = 0; i < accountRows.size(); ++i)
        rowsOfObject[accountRows[i].shown.objectNumber] << i;
    for (int y = 0; y < years.size(); ++y) {
        TrialBalance& tb = years[y];
        tb.objects = objects;
        tb.accountRows = accountRows;
        const int amountColumns = tb.amountColumns();
        const int offset = firstColumns.value(y);
        QVector<QVector<Money>> own;
        for (int o = 0; o < tb.objects.size(); ++o) {
            const TBObject& object = tb.objects[o];
            // rows, levels and own must grow by one entry each, here and for the accounts below,
            // since cells are matched to rows by position.
            tb.rows.append({o, -1});
            tb.levels << ObjectLevel(object.level);
            QVector<Money> objectOwn(amountColumns);
            // The result of earlier years is put on the object's own amount before the roll-up so
            // that the totals above include it. Without amount columns there is no element 0 to
            // write.
            if (amountColumns > 0 && object.number == 38000)
                objectOwn[0] = earlierResults[y];
            own << objectOwn;
            for (int a : rowsOfObject.value(object.number)) {
                tb.rows.append({o, a});
                tb.levels << 0;
                QVector<Money> amounts(amountColumns);
                for (int id : tb.accountRows[a].accountIds) {
                    const QVector<Money> add = accountAmounts.value(id);
                    // An account without sums yields an empty vector and adds nothing. With an
                    // offset of 13, column 2 of this year is read from add[15]; several accounts
                    // sharing a row are summed into it.
                    for (int c = 0; c < amountColumns && offset + c < add.size(); ++c)
                        amounts[c] += add[offset + c];
                }
                own << amounts;
            }
        }
        tb.cells = RollUp(tb.levels, own);
    }
    // One entry per requested id in the order given, including years without periods.
    return years;
}
