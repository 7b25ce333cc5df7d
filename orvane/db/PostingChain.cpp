/*
 * Turns a posted journal entry into a fixed sequence of bytes and hashes it together with the hash
 * of the entry before it. ReadPostedContent loads the header and live lines, PostingBytes lays
 * them out, and PostingHash returns the digest that is passed in as previousHash for the next
 * entry. The layout must stay exactly as it is: a change of one byte gives other hashes for
 * entries already posted.
 */
#include "PostingChain.h"

#include "platform/data/Query.h"

#include <QCryptographicHash>

namespace {

// A text written as its length in bytes, a blank and its UTF-8 bytes, so that no text can look
// like the fields after it, whatever it holds.
QByteArray counted(const QString& text)
{
    // The length is taken after the conversion to UTF-8: "Rent" gives "4 Rent", while a single "é"
    // counts as 2.
    const QByteArray bytes = text.toUtf8();
    return QByteArray::number(bytes.size()) + ' ' + bytes;
}

} // namespace

QByteArray AmountWithTwoDecimals(Money amount)
{
    // Amounts are stored with two decimals: the units below a cent are always zero.
    const qint64 cents = amount.units() / 100;
    // An amount of -0.05 is -500 units and so -5 cents: whole is 0 and rest is -5. The sign is
    // therefore taken from cents, since whole has lost it, and the rest is padded to "05", which
    // gives "-0.05".
    const qint64 whole = cents / 100;
    const qint64 rest = cents % 100;
    QByteArray text = cents < 0 ? QByteArrayLiteral("-") : QByteArray();
    text += QByteArray::number(whole < 0 ? -whole : whole) + '.';
    text += QByteArray::number(rest < 0 ? -rest : rest).rightJustified(2, '0');
    return text;
}

QByteArray PostingBytes(const PostedContent& content, const QByteArray& previousHash)
{
    QByteArray bytes = QByteArrayLiteral("orvane posted journal entry 1\n");
    bytes += "company " + QByteArray::number(content.companyId) + '\n';
    bytes += "number " + QByteArray::number(content.number) + '\n';
    bytes += "date " + content.date.toString(Qt::ISODate).toLatin1() + '\n';
    bytes += "description " + counted(content.description) + '\n';
    for (const PostedLine& line : content.lines)
        bytes += "line " + QByteArray::number(line.lineNr) + " account " + QByteArray::number(line.accountId)
                 + " amount " + AmountWithTwoDecimals(line.amount) + " description " + counted(line.description)
                 + '\n';
    // The first entry of a chain has no predecessor and writes the word "none", which cannot be
    // mistaken for 64 hexadecimal characters.
    bytes += "previous " + (previousHash.isEmpty() ? QByteArrayLiteral("none") : previousHash) + '\n';
    return bytes;
}

QByteArray PostingHash(const PostedContent& content, const QByteArray& previousHash)
{
    return QCryptographicHash::hash(PostingBytes(content, previousHash), QCryptographicHash::Sha256).toHex();
}

PostedContent ReadPostedContent(db::Connection& connection, qint64 headerId, bool lock)
{
    db::Query q(connection);
    q.sql() << QStringLiteral("SELECT `company id`, `transaction number`, `transaction date`, `transaction description`")
            << QStringLiteral("FROM transactions")
            << QStringLiteral("WHERE")
            << QStringLiteral("(id = ") + QString::number(headerId) + QLatin1Char(')');
    // The lock covers the header row alone and lasts only as long as the caller's transaction.
    if (lock)
        q.sql() << QStringLiteral("FOR UPDATE");
    q.open();
    PostedContent content;
    // An unknown header id gives a default content with company id 0 and no lines, not an error.
    if (q.isEmpty())
        return content;
    content.companyId = int(q.fieldByName(QStringLiteral("company id")).asInteger());
    content.number = q.fieldByName(QStringLiteral("transaction number")).asInteger();
    content.date = q.fieldByName(QStringLiteral("transaction date")).asDate();
    content.description = q.fieldByName(QStringLiteral("transaction description")).asString();

    q.sql().clear();
    q.sql() << QStringLiteral("SELECT `line nr`, `account id`, amount, `line description`")
            << QStringLiteral("FROM `transaction details`")
            << QStringLiteral("WHERE")
            << QStringLiteral("(`transaction id` = ") + QString::number(headerId) + QLatin1Char(')')
            << QStringLiteral("and (deleted = \"No\")")
            << QStringLiteral("ORDER BY `line nr`, id");
    // Lines marked deleted stay out of the hash. The order by id settles lines with equal numbers,
    // so the same rows give the same bytes on each reading.
    q.open();
    for (; !q.eof(); q.next())
        content.lines.append({int(q.fieldByName(QStringLiteral("line nr")).asInteger()),
                              q.fieldByName(QStringLiteral("account id")).asInteger(),
                              q.fieldByName(QStringLiteral("amount")).asMoney(),
                              q.fieldByName(QStringLiteral("line description")).asString()});
    return content;
}
