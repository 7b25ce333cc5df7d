/*
 * Recomputes each company's chain of posted entries and turns the result into lines of text and
 * one yes or no. For each company the headers are read in posting order into a list, then walked
 * once, comparing each entry with the number expected next, with the entry before it and with the
 * hash of its own content. All of it runs inside one transaction, after the schema version has
 * been found new enough. Nothing is written to the tables.
 */
#include "VerifyBooks.h"

#include "DatabaseTool.h"

#include "orvane/db/PostingChain.h"
#include "orvane/db/SchemaVersion.h"
#include "platform/data/Query.h"

#include <QLocale>

namespace dbtool {

namespace {

// Groups the digits the English way whatever the machine's locale: 1204 becomes 1,204.
QString count(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

struct PostedHeader {
    qint64 id = 0;
    qint64 number = 0;
    qint64 postingNumber = 0;
    QByteArray hash;
    QByteArray previous;
    bool posted = false;
};

QList<PostedHeader> postedHeaders(db::Connection& c, int companyId)
{
    db::Query q(c);
    // The "or" also brings in rows that have only one of the two marks, posted without a number or
    // numbered without being posted, so that chainFaults can report them. The walk there depends
    // on the order by posting number.
    q.setSql({QStringLiteral("SELECT id, `transaction number`, `posting number`, `posting hash`, `previous hash`, posted"),
              QStringLiteral("FROM transactions"),
              QStringLiteral("WHERE"),
              QStringLiteral("(`company id` = ") + QString::number(companyId) + QLatin1Char(')'),
              QStringLiteral("and ((posted = \"Yes\") or (`posting number` IS NOT NULL))"),
              QStringLiteral("ORDER BY `posting number`, `transaction number`")});
    q.open();
    QList<PostedHeader> headers;
    // The values fill PostedHeader by position. Neighbouring fields share a type, so two of them
    // swapped here or in the struct would still compile and compare the wrong things.
    for (; !q.eof(); q.next())
        headers.append({q.fieldByName(QStringLiteral("id")).asInteger(),
                        q.fieldByName(QStringLiteral("transaction number")).asInteger(),
                        q.fieldByName(QStringLiteral("posting number")).asInteger(),
                        q.fieldByName(QStringLiteral("posting hash")).asString().toLatin1(),
                        q.fieldByName(QStringLiteral("previous hash")).asString().toLatin1(),
                        q.fieldByName(QStringLiteral("posted")).asString().compare(QLatin1String("Yes"),
                                                                                   Qt::CaseInsensitive) == 0});
    return headers;
}

// The faults of one company's chain, each a line's text after the company's name.
QStringList chainFaults(db::Connection& c, const QList<PostedHeader>& headers)
{
    QStringList faults;
    QStringList changed;
    // Starting at 1 makes a missing beginning show as a gap too: if the first entry found has
    // number 3, numbers 1-2 are reported missing.
    qint64 expected = 1;
    const PostedHeader* before = nullptr;
    for (const PostedHeader& header : headers) {
        const QString entry = QStringLiteral("JE %1 (posting number %2)").arg(header.number).arg(header.postingNumber);
        // Such an entry is reported and skipped, leaving expected and before as they were, so it
        // never serves as the link for the entry after it.
        if (!header.posted || header.postingNumber <= 0 || header.hash.isEmpty()) {
            faults << QStringLiteral("JE %1 is %2 without its place in the chain")
                          .arg(header.number)
                          .arg(header.posted ? QStringLiteral("posted") : QStringLiteral("in the chain but unposted"));
            continue;
        }
        // After 1 and 2, expected is 3: an entry numbered 4 reports number 3 missing, one numbered
        // 6 reports 3-5.
        if (header.postingNumber > expected)
            faults << (header.postingNumber == expected + 1
                           ? QStringLiteral("posting number %1 is missing: a posted entry was taken out").arg(expected)
                           : QStringLiteral("posting numbers %1-%2 are missing: posted entries were taken out")
                                 .arg(expected)
                                 .arg(header.postingNumber - 1));
        // The first entry follows no other; after a gap the link cannot be checked, only the
        // entry's own content against the hash it follows.
        if (header.postingNumber == 1 && !header.previous.isEmpty())
            faults << entry + QStringLiteral(" is the first posted entry but follows another");
        else if (before && before->postingNumber == header.postingNumber - 1 && header.previous != before->hash)
            faults << entry + QStringLiteral(" no longer follows JE %1: the chain was rewritten").arg(before->number);
        // The entry is hashed with the previous hash stored in its own row, not with the one
        // recomputed for its neighbour. One altered entry is therefore reported alone and does not
        // make all the later ones look altered.
        if (PostingHash(ReadPostedContent(c, header.id, false), header.previous) != header.hash)
            changed << entry;
        expected = header.postingNumber + 1;
        // The pointer stays valid because the loop variable is a reference into the caller's list,
        // which is not changed during the walk.
        before = &header;
    }
    if (!changed.isEmpty()) {
        // The headers came in posting order, so the first one collected is the earliest in the
        // chain. It goes ahead of the gaps and broken links, and is named again in the list below.
        faults.prepend(QStringLiteral("the first entry whose content no longer matches its hash is ") + changed.first());
        for (const QString& entry : changed)
            faults << entry + QStringLiteral(" was changed after posting");
    }
    return faults;
}

} // namespace

BooksVerdict verifyBooks(db::Connection& c)
{
    // Checked before any entry is read, because the queries below use the posting columns. Version
    // 5 is refused, 6 goes on.
    if (const int version = ReadSchemaVersion(c); version < 6)
        throw Refusal(QStringLiteral("The database is at version %1, before journal entries were posted into chains: "
                                     "run \"orvane-database upgrade\" first.")
                          .arg(version));
    // One snapshot: a posting committed meanwhile is seen whole or not at all.
    db::Transaction snapshot(c);
    db::Query companies(c);
    companies.setSql({QStringLiteral("SELECT id, `company name` FROM companies ORDER BY id")});
    companies.open();
    BooksVerdict verdict;
    for (; !companies.eof(); companies.next()) {
        const int id = int(companies.fieldByName(QStringLiteral("id")).asInteger());
        // The name is put in last, so a percent sign in it is not taken for a place to fill.
        const QString company = QStringLiteral("company %1 \"%2\"")
                                    .arg(id)
                                    .arg(companies.fieldByName(QStringLiteral("company name")).asString());
        const QList<PostedHeader> headers = postedHeaders(c, id);
        const QStringList faults = chainFaults(c, headers);
        if (faults.isEmpty()) {
            // The test for an empty list also keeps last() from being called on one.
            verdict.lines << (headers.isEmpty()
                                  ? company + QStringLiteral(": no posted entries")
                                  : company + QStringLiteral(": %1 posted %2, chain intact, numbers 1-%3 without gaps")
                                                  .arg(count(headers.size()))
                                                  .arg(headers.size() == 1 ? QStringLiteral("entry")
                                                                           : QStringLiteral("entries"))
                                                  .arg(count(headers.last().postingNumber)));
            continue;
        }
        // One broken company settles the verdict for all; nothing sets it back to true.
        verdict.intact = false;
        for (const QString& fault : faults)
            verdict.lines << company + QStringLiteral(": ") + fault;
    }
    return verdict;
}

} // namespace dbtool
