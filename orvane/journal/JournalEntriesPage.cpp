// The journal entry page of the main window: the list of the period's entries and the button
// that starts a new one.

#include "JournalEntriesPage.h"

#include "EntryLife.h"
#include "JournalEntry.h"
#include "JournalEntryView.h"
#include "JournalStatements.h"

#include "orvane/main/Conditions.h"
#include "orvane/main/Main.h"
#include "base/Dates.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>

namespace {

QString quoted(const QDate& date)
{
    return QLatin1Char('"') + DateToMySQLDate(date) + QLatin1Char('"');
}

} // namespace

QStringList JournalEntryListLines(const QDate& start, const QDate& end, int companyId,
                                  const QList<int>& listedCompanies, const QStringList& matching)
{
    // The server is told the way a period's list is read fastest, whatever its estimates: the
    // headers of the period by company and date first, then each header's company and lines
    // (STRAIGHT_JOIN keeps that order, also for "All", where it would otherwise start from the
    // companies). Their joined lines are then grouped by sorting them on the header
    // (SQL_BIG_RESULT) rather than by looking up and rewriting a row of a temporary table for
    // every line. On a period of 10,000 entries of 5 lines the list came 5 % sooner for one
    // company and 29 % sooner for "All" (13,551 entries).
    QStringList lines{
        QStringLiteral("SELECT STRAIGHT_JOIN SQL_BIG_RESULT"),
        QStringLiteral("transactions.id AS `header id`,"),
        QStringLiteral("`company name`,"),
        QStringLiteral("CONCAT(\"JE \", `transaction number`) as `transaction number`,"),
        QStringLiteral("`transaction date`,"),
        QStringLiteral("`transaction description`,"),
        QStringLiteral("posted,"),
        QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `created by`) as `created by`,"),
        QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `edited by`) as `edited by`,"),
        QStringLiteral("(SELECT user_login FROM wp_users WHERE ID = `posted by`) as `posted by`,"),
        QStringLiteral(" SUM(CASE "),
        QStringLiteral("        WHEN amount > 0 THEN amount"),
        QStringLiteral("        ELSE 0 "),
        QStringLiteral("        END) AS `debit amount`,"),
        QStringLiteral("SUM(CASE"),
        QStringLiteral("        WHEN amount < 0 THEN amount"),
        QStringLiteral("        ELSE 0"),
        QStringLiteral("        END) AS `credit amount`"),
        QStringLiteral("FROM"),
        QStringLiteral("transactions, companies, `transaction details`"),
        QStringLiteral("WHERE"),
        QStringLiteral("(transactions.`company id` = companies.id)"),
        QStringLiteral("and (`transaction details`.`transaction id` = transactions.id)"),
        QStringLiteral("and (`transaction details`.deleted = \"No\")"),
    };
    if (!start.isValid()) {
        lines << QStringLiteral("and (`company id` = -1)");
    } else {
        lines << QStringLiteral(" and (`transaction date` >= ") + quoted(start) + QLatin1Char(')')
              << QStringLiteral(" and (`transaction date` <= ") + quoted(end) + QLatin1Char(')');
    }
    if (companyId == 0)
        lines << AnyOfConditionLines(QStringLiteral("`company id`"), listedCompanies, QString());
    else
        lines << QStringLiteral("and (`company id` = ") + QString::number(companyId) + QLatin1Char(')');
    lines << matching;
    // Each company numbers its entries on its own: grouping by the number would fold entries of
    // different companies that share a number into one row under "All". The header's id keeps
    // every entry its own row; the company breaks ties between equal numbers.
    lines << QStringLiteral("GROUP BY transactions.id")
          << QStringLiteral("HAVING (`debit amount` IS NOT NULL)")
          << QStringLiteral("ORDER BY `transaction number`, transactions.`company id`");
    return lines;
}

JournalEntryFind ParseJournalEntryFind(const QString& typed, const QLocale& locale)
{
    JournalEntryFind find;
    find.text = typed.trimmed();
    static const QRegularExpression entryNumber(QStringLiteral("^(?:JE\\s*)?(\\d{1,18})$"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = entryNumber.match(find.text); m.hasMatch())
        find.number = m.captured(1).toLongLong();
    QString amount = find.text;
    if (amount.startsWith(u'-') || amount.startsWith(u'+'))
        amount.remove(0, 1);
    if (const std::optional<Money> read = Money::parse(amount, locale); read && !amount.isEmpty())
        find.amount = *read;
    return find;
}

QString ContainsPattern(const QString& text)
{
    QString pattern = text;
    pattern.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

QStringList JournalEntryFindLines(const JournalEntryFind& find)
{
    // Each kind looks through the entry's own live lines (not those a correction replaced) by the
    // lines' index on the header.
    QStringList lines{
        QStringLiteral("and ((transactions.`transaction description` LIKE :FindText)"),
        QStringLiteral("     or EXISTS (SELECT 1 FROM `transaction details` found"),
        QStringLiteral("                WHERE (found.`transaction id` = transactions.id) and (found.deleted = \"No\")"),
        QStringLiteral("                and (found.`line description` LIKE :FindText))")};
    if (find.number)
        lines << QStringLiteral("     or (transactions.`transaction number` = :FindNumber)");
    if (find.amount)
        lines << QStringLiteral("     or EXISTS (SELECT 1 FROM `transaction details` found")
              << QStringLiteral("                WHERE (found.`transaction id` = transactions.id) and (found.deleted = \"No\")")
              << QStringLiteral("                and ((found.amount = :FindAmount) or (found.amount = -:FindAmount)))");
    lines << QStringLiteral(")");
    return lines;
}

QStringList CompanyAccountsLines(const QString& companyId)
{
    return {QStringLiteral("SELECT `object id`"),
            QStringLiteral("FROM accounts, `cost centres`"),
            QStringLiteral("WHERE"),
            QStringLiteral("(accounts.`cost centre id` = `cost centres`.id)"),
            QStringLiteral("and (`cost centres`.`company id` = ") + companyId + QLatin1Char(')')};
}

void TfrmMain::RefreshFilterstsJournalEntries()
{
    if (!TestAccess(QStringLiteral("journal entries"), QStringLiteral("view"))) {
        // Turning the page from here is not the user's page change: no second refresh.
        {
            const QSignalBlocker quiet(pcMain);
            pcMain->setCurrentWidget(tsWelcome);
        }
        Boodskap(QStringLiteral("The selected company/companies does not all have view access to journal entries."));
        return;
    }

    QDate start;
    QDate end;
    const int period = comboId(cbFinancialPeriod);
    if (period != NoComboId) {
        qrFinancialPeriods.sql().clear();
        qrFinancialPeriods.sql() << QStringLiteral("SELECT * FROM `financial periods` WHERE id = ")
                                        + QString::number(period);
        qrFinancialPeriods.open();
        start = qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate();
        end = qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate();
    }
    qrTransactions.sql().clear();
    const QString typed = edtFindJournalEntry->text().trimmed();
    if (typed.isEmpty()) {
        qrTransactions.sql() << JournalEntryListLines(start, end, SelCompany().toInt(), ListedCompanyIds());
    } else {
        // The find looks through the whole selected year rather than its period.
        QDate yearStart;
        QDate yearEnd;
        if (const int year = comboId(cbFinancialYear); year != NoComboId) {
            qrFinancialPeriods.sql().clear();
            qrFinancialPeriods.sql() << "SELECT MIN(`start date`) AS `start date`, MAX(`end date`) AS `end date`"
                                     << "FROM `financial periods` WHERE"
                                     << QStringLiteral("(`financial year id` = ") + QString::number(year) + u')'
                                     << "and (`period deleted` = \"No\")";
            qrFinancialPeriods.open();
            yearStart = qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate();
            yearEnd = qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate();
        }
        const JournalEntryFind find = ParseJournalEntryFind(typed);
        qrTransactions.sql() << JournalEntryListLines(yearStart, yearEnd, SelCompany().toInt(), ListedCompanyIds(),
                                                      JournalEntryFindLines(find));
        qrTransactions.bind(QStringLiteral("FindText"), ContainsPattern(find.text));
        if (find.number)
            qrTransactions.bind(QStringLiteral("FindNumber"), *find.number);
        if (find.amount)
            qrTransactions.bind(QStringLiteral("FindAmount"), QVariant::fromValue(*find.amount));
    }
    qrTransactions.open();
    dsTransactions->refresh();
    dbgJournalEntries->setVisible(!qrTransactions.isEmpty());
}

void TfrmMain::edtFindJournalEntryExecute()
{
    RefreshFilterstsJournalEntries();
    // On to the first entry found, where Enter shows it.
    if (!qrTransactions.isEmpty()) {
        dbgJournalEntries->setFocus();
        dbgJournalEntries->setCurrentIndex(dsTransactions->index(0, 1));
    }
}

bool TfrmMain::JournalEntryMayBeCreated()
{
    if (comboId(cbCompany) <= 0) {
        Boodskap(QStringLiteral("Please select/create a spesific company first."));
        cbCompany->setFocus();
        return false;
    }

    // The caption is the period's flag as stored, so only an exact "Yes" opens the period.
    // A period taken out of its year keeps its row and stays choosable in the filter bar, but
    // no live period shows its days any more: it takes no new entries, whatever its flag says.
    const int period = comboId(cbFinancialPeriod);
    bool open = period != NoComboId && lblPeriodOpen->text() == QLatin1String("Period Open: Yes");
    if (open) {
        qrFinancialPeriods.sql().clear();
        qrFinancialPeriods.sql() << "SELECT id FROM `financial periods` WHERE"
                                 << QStringLiteral("(id = ") + QString::number(period) + QLatin1Char(')')
                                 << "and (`period deleted` = \"No\")";
        qrFinancialPeriods.open();
        open = !qrFinancialPeriods.isEmpty();
    }
    if (!open) {
        Boodskap(QStringLiteral("The current selected period is not open for transaction entry.  "
                                "Please select an open financial period."));
        cbFinancialPeriod->setFocus();
        return false;
    }

    if (!TestAccess(QStringLiteral("journal entries"), QStringLiteral("create"))) {
        Boodskap(QStringLiteral("You must have \"create\" access to journal entries on this company to access "
                                "this function."));
        return false;
    }

    qrAccounts.sql().clear();
    qrAccounts.sql() << CompanyAccountsLines(SelCompany());
    qrAccounts.open();
    if (qrAccounts.isEmpty()) {
        Boodskap(QStringLiteral("No accounts exist for this company.  Please create accounts before you can "
                                "create journal entries."));
        return false;
    }
    return true;
}

void TfrmMain::btnNewJournalEntryClick()
{
    if (!JournalEntryMayBeCreated())
        return;
    {
        TfrmJournalEntry frmJournalEntry(this);
        ExecModal(frmJournalEntry);
    }
    // Whether or not an entry was saved: the list shows the database as it now stands.
    RefreshFilters();
}

void TfrmMain::btnPostPeriodClick()
{
    const int company = comboId(cbCompany);
    if (company <= 0) {
        Boodskap(QStringLiteral("Please select/create a spesific company first."));
        cbCompany->setFocus();
        return;
    }
    // A closed period takes no posted entry; the posting asks again inside its transaction.
    const int period = comboId(cbFinancialPeriod);
    if (period == NoComboId || lblPeriodOpen->text() != QLatin1String("Period Open: Yes")) {
        Boodskap(QStringLiteral("The current selected period is not open for transaction entry.  "
                                "Please select an open financial period."));
        cbFinancialPeriod->setFocus();
        return;
    }
    if (!TestAccess(QStringLiteral("journal entries"), QStringLiteral("post"))) {
        Boodskap(QStringLiteral("You must have \"post\" access to journal entries on this company to access "
                                "this function."));
        return;
    }
    qrFinancialPeriods.setSql({QStringLiteral("SELECT * FROM `financial periods` WHERE id = ") + QString::number(period)});
    qrFinancialPeriods.open();
    const UnpostedEntries unposted =
        FindUnpostedEntries(*fdcMain, company, qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate(),
                            qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate());
    if (unposted.headerIds.isEmpty()) {
        Boodskap(QStringLiteral("The selected period holds no unposted journal entries."));
        return;
    }
    if (!Boodskap(QStringLiteral("Post %1 journal %2 of the selected period, with a debit total of %3?  Posted "
                                 "entries can no longer be changed, only reversed.")
                      .arg(unposted.headerIds.size())
                      .arg(unposted.headerIds.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
                      .arg(unposted.debit.toText()),
                  true))
        return;
    try {
        const int posted = PostJournalEntries(*fdcMain, company, unposted.headerIds, userId());
        Boodskap(QStringLiteral("%1 journal %2 posted.")
                     .arg(posted)
                     .arg(posted == 1 ? QStringLiteral("entry was") : QStringLiteral("entries were")));
    } catch (const JournalEntryRefused& e) {
        Boodskap(e.message());
    } catch (const db::DbError&) {
        Boodskap(JournalPostFailureMessage());
    }
    RefreshFilters();
}

namespace {

// The listed entry the list's current row shows: its header id and number, and whether posted;
// header id 0 when the list is empty.
struct ListedEntry {
    qint64 headerId = 0;
    QString number;
    bool posted = false;
    QDate date;
};

ListedEntry CurrentListedEntry(TfrmMain& w)
{
    if (!w.dbgJournalEntries->isVisible() || w.qrTransactions.isEmpty() || w.qrTransactions.eof())
        return {};
    return {w.qrTransactions.fieldByName(QStringLiteral("header id")).asInteger(),
            w.qrTransactions.fieldByName(QStringLiteral("transaction number")).asString(),
            w.qrTransactions.fieldByName(QStringLiteral("posted")).asString() != QLatin1String("No"),
            w.qrTransactions.fieldByName(QStringLiteral("transaction date")).asDate()};
}

} // namespace

void TfrmMain::dbgJournalEntriesDblClick()
{
    const ListedEntry entry = CurrentListedEntry(*this);
    if (entry.headerId == 0)
        return;
    // An unposted entry of the one chosen company, dated in the chosen open period, opens for
    // correcting when the user may; any other (one the find box found in another period too)
    // shows read-only, where "Edit Entry" says what is missing.
    if (!entry.posted && comboId(cbCompany) > 0 && lblPeriodOpen->text() == QLatin1String("Period Open: Yes")
        && TestAccess(QStringLiteral("journal entries"), QStringLiteral("create"))) {
        qrFinancialPeriods.setSql(FinancialPeriodLines(comboId(cbFinancialPeriod)));
        qrFinancialPeriods.open();
        if (entry.date >= qrFinancialPeriods.fieldByName(QStringLiteral("start date")).asDate()
            && entry.date <= qrFinancialPeriods.fieldByName(QStringLiteral("end date")).asDate()) {
            btnEditEntryClick();
            return;
        }
    }
    btnViewEntryClick();
}

void TfrmMain::btnViewEntryClick()
{
    const ListedEntry entry = CurrentListedEntry(*this);
    if (entry.headerId == 0) {
        Boodskap(QStringLiteral("First select a journal entry."));
        return;
    }
    bool changed = false;
    {
        TfrmJournalEntryView frmJournalEntryView(entry.headerId, this);
        ExecModal(frmJournalEntryView);
        changed = frmJournalEntryView.booksChanged();
    }
    if (changed)
        RefreshFilters();
}

void TfrmMain::btnEditEntryClick()
{
    const ListedEntry entry = CurrentListedEntry(*this);
    if (entry.headerId == 0) {
        Boodskap(QStringLiteral("First select a journal entry."));
        return;
    }
    if (entry.posted) {
        Boodskap(QStringLiteral("%1 is posted and can no longer be changed.  Reverse it instead (View Entry, Reverse "
                                "Entry).")
                     .arg(entry.number));
        return;
    }
    if (!JournalEntryMayBeCreated())
        return;
    {
        TfrmJournalEntry frmJournalEntry(this);
        frmJournalEntry.LoadEdit(entry.headerId);
        ExecModal(frmJournalEntry);
    }
    RefreshFilters();
}
