#pragma once

#include <QString>
#include <QStringList>

namespace db {

// A statement with its named parameters turned into positional '?' marks.
struct RewrittenStatement {
    QString sql;          // the text to prepare
    QStringList order;    // the parameter name behind each '?', in order (a name may repeat)
};

// Replaces each :name (letters, digits, underscore) by '?'. Quoted text ('...', "...", `...`,
// with doubled quotes and backslash escapes) and comments (-- , #, /* */) are left alone; '::'
// stands for a literal colon and ':=' is MariaDB's assignment, so neither starts a name.
RewrittenStatement rewriteNamedParameters(const QString& sql);

} // namespace db

namespace db {

// Splits a script into its statements at each ';' that stands outside quotes and comments.
// Blank statements are dropped.
QStringList splitStatements(const QString& script);

} // namespace db
