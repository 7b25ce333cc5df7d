/*
 * Turns a computed trial balance into a balance sheet or an income statement. StatementYearOf
 * keeps the object rows, OwnLines makes the lines of one year, and MakeStatement runs OwnLines for
 * the current and the previous year and sets them side by side. Amounts stay as booked, credits
 * negative, until a line is made, where credit-natured ones are negated. In each vector of cells
 * index 0 is the opening balance, so period p stands at p + 1.
 */
#include "FinancialStatements.h"

#include "RollUp.h"
#include "TrialBalanceData.h"

#include <QHash>

StatementYear StatementYearOf(const TrialBalance& tb, int period)
{
    StatementYear year;
    // An index outside the live periods becomes -1, for which OwnLines gives default amounts and
    // MakeStatement leaves the comparison empty.
    year.period = tb.withPeriods && period >= 0 && period < tb.periods.size() ? period : -1;
    for (int r = 0; r < tb.rows.size(); ++r) {
        // Account rows are left out, as the object rows hold their amounts rolled up. The index r
        // runs over rows, levels and cells alike, so those three must stay parallel.
        if (tb.rows[r].account >= 0)
            continue;
        const TBObject& o = tb.objects[tb.rows[r].object];
        year.objects.append({o.number, o.description, o.postingType, o.classification, tb.levels[r], tb.cells[r]});
    }
    return year;
}

bool CreditNatured(const QString& sectionClassification)
{
    const QString c = sectionClassification.trimmed();
    // The whole trimmed text must match in any letter case: " equity " does, "Other income" does
    // not.
    for (const char* credit : {"Liabilities", "Equity", "Income"})
        if (c.compare(QLatin1String(credit), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Money ThroughPeriod(const QVector<Money>& cells, int period)
{
    Money sum;
    // With cells 100, 10, 20, 30 and period 1 this adds 100 + 10 + 20 = 130; WithinPeriod gives 20
    // and YearToDate 10 + 20 = 30.
    for (int c = 0; c <= period + 1 && c < cells.size(); ++c)
        sum += cells[c];
    return sum;
}

Money WithinPeriod(const QVector<Money>& cells, int period)
{
    return period + 1 < cells.size() ? cells[period + 1] : Money();
}

Money YearToDate(const QVector<Money>& cells, int period)
{
    Money sum;
    for (int c = 1; c <= period + 1 && c < cells.size(); ++c)
        sum += cells[c];
    return sum;
}

namespace {

// A statement of one year alone: its lines with their amounts as shown, one column per amount
// the kind shows (balance sheet: the balance; income statement: the period, the year to date).
struct OwnLine {
    StatementLine::Kind kind;
    int objectNumber;
    QString description;
    int level;
    QVector<Money> amounts;
    bool negated = false;
};

QList<OwnLine> OwnLines(StatementKind kind, const StatementYear& year)
{
    const bool balanceSheet = kind == StatementKind::BalanceSheet;
    const int columns = balanceSheet ? 1 : 2;
    QVector<int> levels;
    for (const StatementObject& o : year.objects)
        levels << o.level;
    const QVector<int> parents = ParentRows(levels);

    // Each object's section: the top of its chain of parents.
    QVector<int> section(year.objects.size());
    // One pass is enough because a parent stands above its children, so its section is already
    // known. Levels 1, 2, 3, 2 all end up in section 0.
    for (int r = 0; r < year.objects.size(); ++r)
        section[r] = parents[r] < 0 ? r : section[parents[r]];
    auto credit = [&](int r) { return CreditNatured(year.objects[section[r]].classification); };
    auto sign = [&](int r, const Money& m) { return credit(r) ? -m : m; };
    auto own = [&](const QVector<Money>& cells) -> QVector<Money> {
        // Has to come first: with period -1 the helpers would read index 0, the opening balance,
        // as if it were a period's amount.
        if (year.period < 0)
            return QVector<Money>(columns);
        if (balanceSheet)
            return {ThroughPeriod(cells, year.period)};
        return {WithinPeriod(cells, year.period), YearToDate(cells, year.period)};
    };

    // The income statement's result, as booked: the income statement objects at the top of the
    // chart (or right under a balance sheet object) hold everything of their kind.
    QVector<Money> result(2);
    for (int r = 0; r < year.objects.size(); ++r) {
        const StatementObject& o = year.objects[r];
        // Skips an income statement object under another one, whose rolled-up amount includes it
        // already: a top object of 500 with a child of 200 adds 500, not 700.
        if (IsBalanceSheet(o.postingType) || (parents[r] >= 0 && !IsBalanceSheet(year.objects[parents[r]].postingType)))
            continue;
        const QVector<Money> amounts = year.period < 0 ? QVector<Money>(2)
                                                       : QVector<Money>{WithinPeriod(o.cells, year.period),
                                                                        YearToDate(o.cells, year.period)};
        result[0] += amounts[0];
        result[1] += amounts[1];
    }

    QList<OwnLine> lines;
    if (!balanceSheet) {
        for (int r = 0; r < year.objects.size(); ++r) {
            const StatementObject& o = year.objects[r];
            if (IsBalanceSheet(o.postingType))
                continue;
            QVector<Money> amounts = own(o.cells);
            for (Money& m : amounts)
                m = sign(r, m);
            lines.append({StatementLine::Object, o.number, o.description, o.level, amounts, credit(r)});
        }
        // A profit is booked as a credit: income of -1000 and costs of 600 give -400, shown as
        // 400.
        lines.append({StatementLine::Total, 0, QStringLiteral("Result"), 1, {-result[0], -result[1]}, true});
        return lines;
    }

    // The current year's result stands after object 38000 (the result of earlier years) and
    // counts in every total above it; without that object, at the end of the balance sheet.
    const Money currentResult = result[1];
    int resultAfter = -1;
    for (int r = 0; r < year.objects.size(); ++r)
        if (year.objects[r].number == 38000 && IsBalanceSheet(year.objects[r].postingType))
            resultAfter = r;
    QVector<bool> holdsResult(year.objects.size());
    // Walks up from object 38000 and marks the objects above it, but not the object itself, as the
    // result gets its own line after it. At -1 the loop does not run and nothing is marked.
    for (int up = resultAfter; up >= 0; up = parents[up])
        holdsResult[up] = up != resultAfter;

    Money assets;
    Money liabilitiesAndEquity;
    bool resultPlaced = false;
    for (int r = 0; r < year.objects.size(); ++r) {
        const StatementObject& o = year.objects[r];
        if (!IsBalanceSheet(o.postingType))
            continue;
        Money booked = own(o.cells)[0];
        if (holdsResult[r])
            booked += currentResult;
        lines.append({StatementLine::Object, o.number, o.description, o.level, {sign(r, booked)}, credit(r)});
        // Only top objects go into the totals, since their amounts include those below them.
        // `booked` still has its booked sign here, hence the subtraction for credit-natured
        // sections.
        if (parents[r] < 0) {
            if (CreditNatured(o.classification))
                liabilitiesAndEquity -= booked;
            else
                assets += booked;
        }
        if (r == resultAfter) {
            lines.append({StatementLine::CurrentResult, 0, QStringLiteral("Result of the current year"), o.level,
                          {sign(r, currentResult)}, credit(r)});
            resultPlaced = true;
        }
    }
    // With no object 38000 no total has taken the result in, so it is shown as a credit on the
    // last line before the totals and added to the liabilities and equity here.
    if (!resultPlaced) {
        lines.append({StatementLine::CurrentResult, 0, QStringLiteral("Result of the current year"), 1,
                      {-currentResult}, true});
        liabilitiesAndEquity -= currentResult;
    }
    lines.append({StatementLine::Total, 0, QStringLiteral("Liabilities + Equity"), 1, {liabilitiesAndEquity}, true});
    // With assets of 1000, equity booked at -900 and a result of -100, liabilities and equity come
    // to 1000 and the check shows 0.
    lines.append({StatementLine::Check, 0, QStringLiteral("Assets = Liabilities + Equity"), 1,
                  {assets - liabilitiesAndEquity}});
    return lines;
}

} // namespace

Statement MakeStatement(StatementKind kind, const StatementYear& current, const std::optional<StatementYear>& previous)
{
    Statement statement;
    statement.kind = kind;
    const bool balanceSheet = kind == StatementKind::BalanceSheet;
    statement.columnTitles = balanceSheet
                                 ? QStringList{QStringLiteral("Balance"), QStringLiteral("Previous year"),
                                               QStringLiteral("Difference")}
                                 : QStringList{QStringLiteral("Period"), QStringLiteral("Year to date"),
                                               QStringLiteral("Previous year: period"),
                                               QStringLiteral("Previous year: year to date"),
                                               QStringLiteral("Difference: period"),
                                               QStringLiteral("Difference: year to date")};
    const int own = balanceSheet ? 1 : 2;

    // The previous year's own statement, its lines found by what they are.
    QHash<QPair<int, int>, QVector<Money>> before;
    const bool compared = previous && previous->period >= 0;
    if (compared)
        for (const OwnLine& l : OwnLines(kind, *previous))
            before.insert({int(l.kind), l.objectNumber}, l.amounts);

    // The current year decides which lines there are: an object found only in the previous year
    // gets none, though that year's totals still include it.
    for (const OwnLine& l : OwnLines(kind, current)) {
        StatementLine line{l.kind, l.objectNumber, l.description, l.level, l.negated, {}};
        for (const Money& m : l.amounts)
            line.amounts << m;
        const auto found = before.constFind({int(l.kind), l.objectNumber});
        // The order must follow columnTitles: the year's own amounts, the previous year's, then
        // the differences.
        for (int c = 0; c < own; ++c)
            line.amounts << (found == before.constEnd() || current.period < 0 ? std::optional<Money>()
                                                                               : std::optional<Money>(found->at(c)));
        // Tests whether there is a previous amount, not whether it is zero. Both amounts are as
        // shown, so income rising from 100 to 120 gives 20.
        for (int c = 0; c < own; ++c)
            line.amounts << (line.amounts[own + c] ? std::optional<Money>(l.amounts[c] - *line.amounts[own + c])
                                                   : std::optional<Money>());
        statement.lines << line;
    }
    return statement;
}
