/*
 * Turns SQL text with named parameters into the positional form a prepared statement takes, and
 * cuts scripts into single statements. Both functions walk the text by index and ask one scanner
 * at each position whether quoted text or a comment starts there. Such a stretch is stepped over
 * whole, so a ':' or ';' inside it has no effect. The scanner keeps no position of its own: the
 * caller must advance by the length it is given.
 */
#include "NamedParameters.h"

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Walks SQL text and reports each character that stands outside quotes and comments; the rest
// is copied through untouched. MariaDB's rules: quotes close on a doubled quote or after a
// backslash escape (not in back-quotes); "-- " needs a blank or control character after it.
class SqlScanner {
public:
    explicit SqlScanner(const QString& sql) : m_sql(sql) {}

    // Length of the quoted text or comment starting at i, or 0 when plain code starts there.
    qsizetype skippable(qsizetype i) const
    {
        const QChar c = m_sql[i];
        const QChar n = i + 1 < m_sql.size() ? m_sql[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            return quoted(i, c);
        if (c == QLatin1Char('#'))
            return toLineEnd(i);
        if (c == QLatin1Char('-') && n == QLatin1Char('-')) {
            // A "--" at the very end of the text still counts as a comment, as the missing
            // character is taken for a blank.
            const QChar after = i + 2 < m_sql.size() ? m_sql[i + 2] : QLatin1Char(' ');
            if (after.unicode() <= 32)
                return toLineEnd(i);
        }
        if (c == QLatin1Char('/') && n == QLatin1Char('*')) {
            const qsizetype end = m_sql.indexOf(QLatin1String("*/"), i + 2);
            return (end < 0 ? m_sql.size() : end + 2) - i;
        }
        return 0;
    }

private:
    qsizetype quoted(qsizetype i, QChar quote) const
    {
        qsizetype j = i + 1;
        while (j < m_sql.size()) {
            const QChar c = m_sql[j];
            // The escaped character is jumped over unseen, so \' does not close the text. The jump
            // may pass the end; the loop then stops and the length is taken from the text's size.
            if (c == QLatin1Char('\\') && quote != QLatin1Char('`')) {
                j += 2;
                continue;
            }
            if (c == quote) {
                // In 'it''s' the pair at 3 and 4 moves j to 5, and the quote at 6 closes the text:
                // length 7.
                if (j + 1 < m_sql.size() && m_sql[j + 1] == quote) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return m_sql.size() - i;
    }

    qsizetype toLineEnd(qsizetype i) const
    {
        const qsizetype end = m_sql.indexOf(QLatin1Char('\n'), i);
        // The newline stays outside the comment and is handled as plain code.
        return (end < 0 ? m_sql.size() : end) - i;
    }

    // Held by reference, so the text must outlive the scanner.
    const QString& m_sql;
};

} // namespace

RewrittenStatement rewriteNamedParameters(const QString& sql)
{
    RewrittenStatement out;
    out.sql.reserve(sql.size());
    const SqlScanner scanner(sql);
    qsizetype i = 0;
    while (i < sql.size()) {
        if (const qsizetype skip = scanner.skippable(i)) {
            out.sql += QStringView(sql).mid(i, skip);
            i += skip;
            continue;
        }
        const QChar c = sql[i];
        const QChar n = i + 1 < sql.size() ? sql[i + 1] : QChar();
        // Tested before the name case and consumes both colons, so a::b comes out as a:b with no
        // parameter.
        if (c == QLatin1Char(':') && n == QLatin1Char(':')) {
            out.sql += QLatin1Char(':');
            i += 2;
            continue;
        }
        if (c == QLatin1Char(':') && isNameChar(n)) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNameChar(sql[j]))
                ++j;
            // A repeated name is added again for its own mark: "a = :id OR b = :id" gives two '?'
            // and the order id, id.
            out.order << sql.mid(i + 1, j - i - 1);
            out.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

QStringList splitStatements(const QString& script)
{
    QStringList statements;
    const SqlScanner scanner(script);
    qsizetype start = 0;
    qsizetype i = 0;
    bool hasCode = false;   // a stretch of comments alone is no statement
    auto take = [&](qsizetype end) {
        if (hasCode)
            statements << script.mid(start, end - start).trimmed();
        hasCode = false;
    };
    while (i < script.size()) {
        if (const qsizetype skip = scanner.skippable(i)) {
            const QChar c = script[i];
            hasCode = hasCode || c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`');
            i += skip;
            continue;
        }
        if (script[i] == QLatin1Char(';')) {
            take(i);
            start = i + 1;
        } else if (!script[i].isSpace()) {
            hasCode = true;
        }
        ++i;
    }
    // The last statement needs no closing ';'.
    take(script.size());
    return statements;
}

} // namespace db
