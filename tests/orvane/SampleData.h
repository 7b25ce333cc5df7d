#pragma once

#include "platform/data/Connection.h"
#include "shared/Settings.h"

#include <QDate>
#include <QString>

// Rows put straight into a test database, the way an administrator or an earlier session of
// the program would have left them.
namespace sample {

// The pepper cores every test settings file carries.
PepperCores testPeppers();

int addUser(db::Connection& c, const QString& login, const QString& email, const QString& password);
int addCompany(db::Connection& c, const QString& name);
struct Rights {
    QString accessCompany = QStringLiteral("Yes");
    QString administrator = QStringLiteral("No");
    QString trialBalance = QStringLiteral("No access");
    QString journalEntries = QStringLiteral("No access");
};
int grantAccess(db::Connection& c, int companyId, int userId, const Rights& rights);
inline int grantAdmin(db::Connection& c, int companyId, int userId)
{
    Rights r;
    r.administrator = QStringLiteral("Yes");
    return grantAccess(c, companyId, userId, r);
}
// A year of `months` calendar-month periods starting on `start`, each open ("Yes") and live.
int addYear(db::Connection& c, int companyId, const QString& description, const QDate& start, int months = 12);
int addCostCentre(db::Connection& c, int companyId, int number, const QString& description);
// An account on the object numbered `objectNumber` of the shipped chart.
int addAccount(db::Connection& c, int costCentreId, int objectNumber, const QString& description);
// A journal entry of type JE, not posted, with its lines numbered from 1; amounts in the
// database's decimal form ("-12.50"). Returns the header's id.
struct Line {
    int accountId = 0;
    QString amount;
    QString description = QStringLiteral("Line");
};
int addEntry(db::Connection& c, int companyId, int number, const QDate& date, const QList<Line>& lines,
             const QString& description = QStringLiteral("Entry"));
// Sets a column of one row of a table, for the odd cases (a lower-case flag, a deleted period).
void setValue(db::Connection& c, const QString& table, int id, const QString& column, const QVariant& value);

} // namespace sample
