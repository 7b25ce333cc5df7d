// SQL text through the data layer's named-parameter rewriter and statement splitter.
//
// Two readings of each input. The whole text as it comes, for the promises that hold for any
// text. And the bytes as a recipe for a statement built of plain code, quoted texts and
// comments, quoted and commented properly: whatever stands inside the quotes and comments (a
// colon and a name, a quote of another kind, a comment marker, a ';') must not change the
// parameters found or the text around them. The rewriter must give what it gives for the code
// alone, with the quoted texts and comments put back unchanged.

#include "FuzzCheck.h"

#include "platform/data/NamedParameters.h"

namespace {

bool isName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    return true;
}

void checkAnyText(const QString& sql)
{
    const db::RewrittenStatement out = db::rewriteNamedParameters(sql);
    // Each parameter becomes one '?'; nothing else adds a '?' or takes one away.
    FUZZ_CHECK_TEXT(out.sql.count(u'?') == sql.count(u'?') + out.order.size(), sql);
    for (const QString& name : out.order)
        FUZZ_CHECK_TEXT(isName(name), sql);
    FUZZ_CHECK_TEXT(out.sql.size() <= sql.size(), sql);

    // The statements of a script hold, in order, the parameters of the script.
    const QStringList statements = db::splitStatements(sql);
    FUZZ_CHECK_TEXT(statements.size() <= sql.count(u';') + 1, sql);
    QStringList order;
    for (const QString& statement : statements) {
        FUZZ_CHECK_TEXT(!statement.isEmpty() && statement == statement.trimmed(), sql);
        order += db::rewriteNamedParameters(statement).order;
    }
    FUZZ_CHECK_TEXT(order == out.order, sql);
}

// Stands in the code for a quoted text or comment; no SQL meaning of its own, no name character.
constexpr char16_t hole = u'\x01';

// Characters of plain code: names, colons (parameters, '::', ':='), a few operators. No quote,
// no backslash and none of '-', '#', '/' that could start a comment.
const QString codeChars = QStringLiteral("abzAZ09_\u00e9::: ,()=?*.;\n");
// Characters inside quotes and comments: everything that means something outside them.
const QString innerChars = QStringLiteral("a:_'\"`\\-#/*;? \n\u00e9\U0001F600");

// The content between two `quote`s, each quote in it doubled or, where backslashes escape,
// written after a backslash when `backslashQuote`.
QString quoted(const QString& content, QChar quote, bool backslashEscapes, bool backslashQuote)
{
    QString text(quote);
    for (QChar c : content) {
        if (c == quote)
            text += backslashEscapes && backslashQuote ? QString(u'\\') + c : QString(c) + c;
        else if (c == u'\\' && backslashEscapes)
            text += QStringLiteral("\\\\");
        else
            text += c;
    }
    return text + quote;
}

void checkBuiltStatement(const QByteArray& recipe)
{
    QString code;          // the code, with a hole where each quoted text or comment stands
    QStringList pieces;    // the quoted texts and comments, in order
    QString whole;         // the statement itself
    qsizetype i = 0;
    while (i < recipe.size()) {
        const auto kind = quint8(recipe[i++]) % 8;
        const int length = i < recipe.size() ? quint8(recipe[i++]) % 16 : 0;
        const QString& chars = kind < 3 ? codeChars : innerChars;
        QString content;
        for (int k = 0; k < length && i < recipe.size(); ++k, ++i)
            content += chars.at(quint8(recipe[i]) % chars.size());
        if (kind < 3) {
            code += content;
            whole += content;
            continue;
        }
        QString piece;
        switch (kind) {
        case 3: piece = quoted(content, u'\'', true, length % 2); break;
        case 4: piece = quoted(content, u'"', true, length % 2); break;
        case 5: piece = quoted(content, u'`', false, false); break;
        case 6:
            content.remove(u'\n');
            piece = (length % 2 ? QStringLiteral("-- ") : QStringLiteral("#")) + content + u'\n';
            break;
        default:
            while (content.contains(QStringLiteral("*/")))
                content.replace(QStringLiteral("*/"), QStringLiteral("*"));
            if (content.endsWith(u'*') || content.endsWith(u'/'))
                content.chop(1);
            piece = QStringLiteral("/*") + content + QStringLiteral("*/");
            break;
        }
        code += hole;
        whole += piece;
        pieces << piece;
    }

    const db::RewrittenStatement out = db::rewriteNamedParameters(whole);
    const db::RewrittenStatement expected = db::rewriteNamedParameters(code);
    FUZZ_CHECK_TEXT(out.order == expected.order, whole);
    QString expectedSql;
    qsizetype next = 0;
    for (QChar c : expected.sql)
        expectedSql += c == hole ? pieces.at(next++) : QString(c);
    FUZZ_CHECK_TEXT(next == pieces.size(), whole);
    FUZZ_CHECK_TEXT(out.sql == expectedSql, whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Input in(data, size);
    checkAnyText(in.text());
    checkBuiltStatement(in.rest);
    return 0;
}
