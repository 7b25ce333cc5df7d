/*
 * Posts journal entries into a company's hash chain, and supplies the period tests, history rows
 * and search for unposted entries that go with it. PostJournalEntries runs PostOnce, again if it
 * loses to another posting; PostOnce locks the company, reads the chain's head, checks the
 * entries, then hashes, updates and records them one by one. The period tests, AddHistory and
 * FindUnpostedEntries open no transaction themselves, so their locks and rows belong to the
 * caller's.
 */
#include "EntryLife.h"

#include "JournalStatements.h"
#include "SaveJournalEntry.h"

#include "base/Dates.h"
#include "orvane/db/PostingChain.h"
#include "platform/data/DbError.h"
#include "platform/data/Query.h"

// The base class gets a copy for what(); m_message keeps the text as a QString for message().
JournalEntryRefused::JournalEntryRefused(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

QString quoted(const QDate& date)
{
    return QLatin1Char('"') + DateToMySQLDate(date) + QLatin1Char('"');
}

// The condition on a period that takes entries of `date`: live, open and holding the date. The
// flag is compared byte for byte: "yes" or "YES" does not open a period.
QStringList OpenPeriodConditionLines(const QDate& date)
{
    // Each line starts with "and", so a condition must stand before them. Both dates are
    // inclusive: a period from 1 to 31 March takes an entry of 31 March.
    return {QStringLiteral("and (`financial periods`.`period deleted` = \"No\")"),
            QStringLiteral("and (BINARY `financial periods`.`period open` = \"Yes\")"),
            QStringLiteral("and (`financial periods`.`start date` <= ") + quoted(date) + QLatin1Char(')'),
            QStringLiteral("and (`financial periods`.`end date` >= ") + quoted(date) + QLatin1Char(')')};
}

bool anyRow(db::Connection& c, const QStringList& lines)
{
    db::Query q(c);
    q.setSql(lines);
    q.open();
    return !q.isEmpty();
}

// Makes one attempt at posting. The head's number and hash are read under the company's lock and
// then carried from entry to entry: with the head at 41, two entries become 42 and 43, and 43
// stores the hash of 42 as its previous hash. An exception leaves before the commit, so a refusal
// of the second entry also undoes the first.
int PostOnce(db::Connection& c, int companyId, const QList<qint64>& headerIds, qint64 userId)
{
    db::Transaction transaction(c);
    // Posting and saving in one company take turns: both hold the company's row.
    db::Query q(c);
    q.setSql(LockCompanyLines(companyId));
    q.open();

    // The chain's head: the company's last posted entry.
    q.setSql({QStringLiteral("SELECT `posting number`, `posting hash` FROM transactions"),
              QStringLiteral("WHERE"),
              QStringLiteral("(`company id` = ") + QString::number(companyId) + QLatin1Char(')'),
              QStringLiteral("and (`posting number` IS NOT NULL)"),
              QStringLiteral("ORDER BY `posting number` DESC"),
              QStringLiteral("LIMIT 1"),
              QStringLiteral("FOR UPDATE")});
    q.open();
    // A company with nothing posted starts from 0 and an empty hash, so its first entry gets
    // number 1.
    qint64 postingNumber = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("posting number")).asInteger();
    QByteArray previous = q.isEmpty() ? QByteArray() : q.fieldByName(QStringLiteral("posting hash")).asString().toLatin1();

    // In journal number order, so that the chain follows the journal.
    QStringList ids;
    for (qint64 id : headerIds)
        ids << QString::number(id);
    q.setSql({QStringLiteral("SELECT id, `company id`, `transaction number`, posted FROM transactions"),
              QStringLiteral("WHERE"),
              QStringLiteral("(id IN (") + ids.join(QStringLiteral(", ")) + QStringLiteral("))"),
              QStringLiteral("ORDER BY `transaction number`, id"),
              QStringLiteral("FOR UPDATE")});
    q.open();
    // IN gives a row once however often its id is listed, so the ids must be distinct for the
    // counts to agree.
    if (q.recordCount() != headerIds.size())
        throw JournalEntryRefused(QStringLiteral("The journal entry no longer exists."));
    struct Entry {
        qint64 id;
        qint64 number;
    };
    // Company and posted state are checked for the whole list before the first entry is changed.
    QList<Entry> entries;
    for (; !q.eof(); q.next()) {
        const qint64 number = q.fieldByName(QStringLiteral("transaction number")).asInteger();
        if (q.fieldByName(QStringLiteral("company id")).asInteger() != companyId)
            throw JournalEntryRefused(QStringLiteral("JE %1 is not an entry of this company.").arg(number));
        if (q.fieldByName(QStringLiteral("posted")).asString().compare(QLatin1String("No"), Qt::CaseInsensitive) != 0)
            throw JournalEntryRefused(QStringLiteral("JE %1 is posted already.").arg(number));
        entries.append({q.fieldByName(QStringLiteral("id")).asInteger(), number});
    }

    for (const Entry& entry : entries) {
        const PostedContent content = ReadPostedContent(c, entry.id, false);
        // The date comes from the same content that is hashed, and the shared lock on the period
        // stays until the transaction ends, so the period cannot be closed between this test and
        // the commit.
        if (!PeriodOpenFor(c, companyId, content.date))
            throw JournalEntryRefused(QStringLiteral("JE %1 cannot be posted: its date %2 lies in no open financial "
                                                     "period.")
                                          .arg(entry.number)
                                          .arg(DateToMyString(content.date)));
        const QByteArray hash = PostingHash(content, previous);
        ++postingNumber;
        q.setSql({QStringLiteral("UPDATE transactions SET"),
                  QStringLiteral("posted = \"Yes\", `posted by` = ") + QString::number(userId) + QLatin1Char(','),
                  QStringLiteral("`posted at` = NOW(), `posting number` = ") + QString::number(postingNumber)
                      + QLatin1Char(','),
                  QStringLiteral("`posting hash` = :PostingHash, `previous hash` = :PreviousHash"),
                  QStringLiteral("WHERE"),
                  QStringLiteral("(id = ") + QString::number(entry.id) + QLatin1Char(')'),
                  QStringLiteral("and (posted = \"No\")")});
        q.bind(QStringLiteral("PostingHash"), QString::fromLatin1(hash));
        // A company's first posted entry follows no other.
        q.bind(QStringLiteral("PreviousHash"), previous.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(previous)));
        // The condition on posted makes the update touch no row when the entry is no longer
        // unposted, and a count other than 1 refuses the whole posting.
        if (q.execute() != 1)
            throw JournalEntryRefused(QStringLiteral("JE %1 is posted already.").arg(entry.number));
        AddHistory(c, {companyId, entry.id, 0, QStringLiteral("Posted"), userId, 0,
                       QStringLiteral("posting number %1").arg(postingNumber)});
        // The next entry must be hashed over this one; without this step the rest would all link
        // to the old head.
        previous = hash;
    }
    transaction.commit();
    return int(entries.size());
}

} // namespace

bool PeriodOpenFor(db::Connection& c, int companyId, const QDate& date)
{
    // The company is named on the financial year, not on the period, hence the join.
    QStringList lines{QStringLiteral("SELECT `financial periods`.id FROM `financial periods`, `financial years`"),
                      QStringLiteral("WHERE"),
                      QStringLiteral("(`financial years`.id = `financial periods`.`financial year id`)"),
                      QStringLiteral("and (`financial years`.`company id` = ") + QString::number(companyId)
                          + QLatin1Char(')')};
    lines << OpenPeriodConditionLines(date) << QStringLiteral("LOCK IN SHARE MODE");
    return anyRow(c, lines);
}

// The id alone picks the period; the company is not tested, so the caller has to pass a period of
// the right one.
bool PeriodOpenAt(db::Connection& c, int periodId, const QDate& date)
{
    QStringList lines{QStringLiteral("SELECT id FROM `financial periods`"), QStringLiteral("WHERE"),
                      QStringLiteral("(id = ") + QString::number(periodId) + QLatin1Char(')')};
    lines << OpenPeriodConditionLines(date) << QStringLiteral("LOCK IN SHARE MODE");
    return anyRow(c, lines);
}

void AddHistory(db::Connection& c, const HistoryRow& row)
{
    db::Query q(c);
    // The query is opened for its columns, not its rows: it gives insert() an empty set to add to.
    q.setSql({QStringLiteral("SELECT * FROM `journal history` WHERE id = -1")});
    q.open();
    q.insert();
    q[QStringLiteral("company id")] = row.companyId;
    // An id of 0 means there is none, so the column is left unset instead of storing the 0; the
    // period and revision below follow the same rule.
    if (row.headerId > 0)
        q[QStringLiteral("transaction id")] = row.headerId;
    if (row.periodId > 0)
        q[QStringLiteral("financial period id")] = row.periodId;
    q[QStringLiteral("action")] = row.action;
    q[QStringLiteral("wp_user id")] = row.userId;
    if (row.revision > 0)
        q[QStringLiteral("revision")] = row.revision;
    q[QStringLiteral("details")] = row.details.left(255);
    q.post();
}

// Joins headers to their live lines and groups by header, so an id comes back once, as the count
// test in PostOnce needs. Only amounts above 0 are summed: lines of 100, -60 and -40 add 100 to
// the debit total.
UnpostedEntries FindUnpostedEntries(db::Connection& c, int companyId, const QDate& start, const QDate& end, bool lock)
{
    db::Query q(c);
    q.setSql({QStringLiteral("SELECT transactions.id,"),
              QStringLiteral("SUM(CASE WHEN amount > 0 THEN amount ELSE 0 END) AS `debit amount`"),
              QStringLiteral("FROM transactions, `transaction details`"),
              QStringLiteral("WHERE"),
              QStringLiteral("(`transaction details`.`transaction id` = transactions.id)"),
              QStringLiteral("and (`transaction details`.deleted = \"No\")"),
              QStringLiteral("and (transactions.`company id` = ") + QString::number(companyId) + QLatin1Char(')'),
              QStringLiteral("and (transactions.posted = \"No\")"),
              QStringLiteral("and (transactions.`transaction date` >= ") + quoted(start) + QLatin1Char(')'),
              QStringLiteral("and (transactions.`transaction date` <= ") + quoted(end) + QLatin1Char(')'),
              QStringLiteral("GROUP BY transactions.id"),
              QStringLiteral("ORDER BY transactions.`transaction number`")});
    if (lock)
        q.sql() << QStringLiteral("LOCK IN SHARE MODE");
    q.open();
    UnpostedEntries found;
    for (; !q.eof(); q.next()) {
        found.headerIds << q.fieldByName(QStringLiteral("id")).asInteger();
        found.debit += q.fieldByName(QStringLiteral("debit amount")).asMoney();
    }
    return found;
}

int PostJournalEntries(db::Connection& c, int companyId, const QList<qint64>& headerIds, qint64 userId)
{
    // An empty list would make PostOnce build "IN ()", which MySQL rejects.
    if (headerIds.isEmpty())
        return 0;
    // Another posting of the company that took the same place in the chain (through another node
    // of a cluster) makes this one begin again, as a save does.
    return RetriedAfterLosing([&] { return PostOnce(c, companyId, headerIds, userId); });
}

QString JournalPostFailureMessage()
{
    return QStringLiteral("The journal entries could not be posted.  Please try again.");
}
