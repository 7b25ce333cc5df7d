#pragma once

#include "base/Money.h"
#include "platform/data/Connection.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The chain of a company's posted journal entries: each posted entry stores the SHA-256 of its
// content and of the hash of the company's entry posted before it, so an entry changed, or taken
// out, after posting no longer fits the chain. The program stores the hash when it posts, and
// orvane-database verify-books recomputes every company's chain. README.md gives the bytes.

// One live line of a posted entry, as the hash covers it.
struct PostedLine {
    int lineNr = 0;
    qint64 accountId = 0;
    Money amount;
    QString description;
};

// What the hash of a posted entry covers, besides the previous entry's hash.
struct PostedContent {
    int companyId = 0;
    qint64 number = 0;
    QDate date;
    QString description;
    QList<PostedLine> lines;   // in line order
};

// The bytes hashed: the content and `previousHash` (64 lowercase hexadecimal characters, or
// empty for a company's first posted entry), as README.md lays them out.
QByteArray PostingBytes(const PostedContent& content, const QByteArray& previousHash);

// The SHA-256 of PostingBytes, as 64 lowercase hexadecimal characters.
QByteArray PostingHash(const PostedContent& content, const QByteArray& previousHash);

// An amount as the hash writes it: a minus sign for a credit, the whole units, a full stop and
// exactly two decimals ("-25.50", "0.01", "1200.00").
QByteArray AmountWithTwoDecimals(Money amount);

// The stored content of the entry with header `headerId`: its header and its live lines in
// line order. Inside a transaction the header is read with a lock, so that it cannot change
// before the transaction ends.
PostedContent ReadPostedContent(db::Connection& connection, qint64 headerId, bool lock);
