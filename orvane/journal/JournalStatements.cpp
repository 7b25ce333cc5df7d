/*
 * Builds SQL text as lists of lines; nothing here runs a statement or keeps state. A caller hands
 * a list to a query's setSql and opens it, after binding two values in the case of
 * StoredJournalEntryLines. Two of the statements end in FOR UPDATE and belong inside a
 * transaction, because their row locks last only until it ends.
 */
#include "JournalStatements.h"

namespace {

// The column carries no table name, so this suits statements that read one table with a `company
// id`. For company 7 it gives (`company id` = 7).
QString companyCondition(int companyId)
{
    return QStringLiteral("(`company id` = ") + QString::number(companyId) + QLatin1Char(')');
}

} // namespace

// Accounts are tied to the company only through their cost centre. The joins are inner ones, so an
// account without a matching cost centre or object is left out.
QStringList AccountLookupLines(int companyId)
{
    return {QStringLiteral("SELECT accounts.id, `account description`, `cost centre number`, "
                           "`cost centre description`, `object number`, `object description`"),
            QStringLiteral("FROM accounts, `cost centres`, objects, companies"),
            QStringLiteral("WHERE"),
            QStringLiteral("(`cost centres`.id = accounts.`cost centre id`)"),
            QStringLiteral("and (objects.id = accounts.`object id`)"),
            QStringLiteral("and (companies.id = `cost centres`.`company id`)"),
            QStringLiteral("and (companies.id = ") + QString::number(companyId) + QLatin1Char(')')};
}

QStringList FinancialPeriodLines(int periodId)
{
    return {QStringLiteral("SELECT * FROM `financial periods` where id = ") + QString::number(periodId)};
}

// The company row serves as the lock because it exists even before the company has a first entry
// to lock.
QStringList LockCompanyLines(int companyId)
{
    return {QStringLiteral("SELECT id FROM companies"),
            QStringLiteral("WHERE"),
            QStringLiteral("(id = ") + QString::number(companyId) + QLatin1Char(')'),
            QStringLiteral("FOR UPDATE")};
}

// Sorting downwards and keeping one row gives the maximum: of 4, 9 and 7 it returns 9. Only rows
// of type JE count, and a company without any gives an empty result.
QStringList LastJournalEntryNumberLines(int companyId)
{
    return {QStringLiteral("SELECT `transaction number`"),
            QStringLiteral("FROM transactions"),
            QStringLiteral("WHERE"),
            companyCondition(companyId),
            QStringLiteral(" and (`transaction type` = \"JE\")"),
            QStringLiteral("ORDER BY `transaction number` DESC"),
            QStringLiteral("LIMIT 1"),
            QStringLiteral("FOR UPDATE")};
}

// Sorted by id, not by number: if cost centre 300 was created before 120, the result is 120.
QStringList LastCostCentreLines(int companyId)
{
    return {QStringLiteral("SELECT `cost centre number`"),
            QStringLiteral("FROM `cost centres`"),
            QStringLiteral("WHERE"),
            companyCondition(companyId),
            QStringLiteral("ORDER BY `id` DESC"),
            QStringLiteral("LIMIT 1")};
}

// No row has the id -1, but SELECT * still delivers the columns that an insert then fills by name.
QStringList NewJournalEntryHeaderLines()
{
    return {QStringLiteral("SELECT * FROM transactions WHERE id = -1")};
}

// Rows flagged deleted are included, since there is no condition on that column.
QStringList JournalEntryLineRowsLines(qint64 headerId)
{
    return {QStringLiteral("SELECT * FROM `transaction details` WHERE `transaction id` = ")
            + QString::number(headerId)};
}

// The id alone finds the row; the other conditions confirm that it holds the same entry. Date and
// description are placeholders, so the description's free text needs no quoting here.
QStringList StoredJournalEntryLines(qint64 headerId, int companyId, int number, qint64 createdBy)
{
    return {QStringLiteral("SELECT id FROM transactions WHERE"),
            QStringLiteral("(id = ") + QString::number(headerId) + QLatin1Char(')'),
            QStringLiteral(" and ") + companyCondition(companyId),
            QStringLiteral(" and (`transaction type` = \"JE\")"),
            QStringLiteral(" and (`transaction number` = ") + QString::number(number) + QLatin1Char(')'),
            QStringLiteral(" and (`created by` = ") + QString::number(createdBy) + QLatin1Char(')'),
            QStringLiteral(" and (`transaction date` = :TransactionDate)"),
            QStringLiteral(" and (`transaction description` = :TransactionDescription)")};
}

// Revision 0 selects the lines not flagged deleted, while revision 2 selects the lines written as
// revision 2 whatever their flag is now. The id settles the order of lines that share a line
// number.
QStringList StoredLinesLines(qint64 headerId, int revision)
{
    return {QStringLiteral("SELECT `line nr`, `cost centre description`, `account description`, `cost centre number`,"),
            QStringLiteral("`object number`, `line description`, amount"),
            QStringLiteral("FROM `transaction details`, accounts, `cost centres`, objects"),
            QStringLiteral("WHERE"),
            QStringLiteral("(`transaction details`.`account id` = accounts.id)"),
            QStringLiteral("and (accounts.`cost centre id` = `cost centres`.id)"),
            QStringLiteral("and (accounts.`object id` = objects.id)"),
            QStringLiteral("and (`transaction details`.`transaction id` = ") + QString::number(headerId) + QLatin1Char(')'),
            revision > 0 ? QStringLiteral("and (`transaction details`.revision = ") + QString::number(revision) + QLatin1Char(')')
                         : QStringLiteral("and (`transaction details`.deleted = \"No\")"),
            QStringLiteral("ORDER BY `line nr`, `transaction details`.id")};
}
