#pragma once

#include "platform/data/Connection.h"

#include <QStringList>

// orvane-database verify-books: every company's chain of posted journal entries recomputed from
// what the tables hold now.
namespace dbtool {

struct BooksVerdict {
    QStringList lines;   // one per company when its chain is intact, else one per fault
    bool intact = true;
};

// For each company, in id order: its posted entries' hashes recomputed from their content and
// the hash each follows, the chain's links, and the posting numbers 1 to n. A company whose
// chain holds gets one line saying so; otherwise each fault gets a line of its own: the first
// entry whose content no longer matches its hash, every entry changed after posting, every gap
// in the posting numbers (an entry taken out) and every broken link.
BooksVerdict verifyBooks(db::Connection& connection);

} // namespace dbtool
