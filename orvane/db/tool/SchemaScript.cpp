/*
 * Cuts the schema script into one stretch of text per version, and reads the names of tables and
 * triggers out of its statements. The constructor does the cutting once and throws if the
 * numbering is off, so the other methods work on parts already known to run from 1 without a gap.
 * Statements are split afresh at each call, and the static tests look at one statement at a time.
 */
#include "SchemaScript.h"

#include "platform/data/NamedParameters.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

// The name after a statement's CREATE TABLE [IF NOT EXISTS] or CREATE TRIGGER, at the start of
// one of its lines (the lines before may be comments), back-quoted or plain.
QString createdName(const QString& statement, const QString& kind)
{
    // With a back-quoted name the first group is filled, with a plain one the second: "CREATE
    // TABLE IF NOT EXISTS `month totals`" gives month totals, and "CREATE TABLE accounts (" gives
    // accounts.
    const QRegularExpression pattern(
        QStringLiteral(R"(^\s*CREATE\s+%1\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:`([^`]+)`|(\w+)))").arg(kind),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(statement);
    if (!match.hasMatch())
        return {};
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

QStringList namesMade(const QStringList& statements, QString (*name)(const QString&))
{
    QStringList names;
    // A name made twice is listed twice, in the order of the statements.
    for (const QString& statement : statements)
        if (const QString made = name(statement); !made.isEmpty())
            names << made;
    return names;
}

} // namespace

SchemaScript::SchemaScript(const QString& text) : m_text(text)
{
    static const QRegularExpression part(QStringLiteral(R"(^-- Version (\d+):)"), QRegularExpression::MultilineOption);
    static const QRegularExpression stamp(QStringLiteral(R"(^-- Version stamp:)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch end = stamp.match(text);
    if (!end.hasMatch())
        throw std::runtime_error("schema.sql has no \"-- Version stamp:\" line");
    const QString parts = text.left(end.capturedStart());

    // The text before the first numbered line has no heading of its own, so it starts as version
    // 1; without any such line the whole of it is version 1.
    int version = 1;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = part.globalMatch(parts); it.hasNext();) {
        const QRegularExpressionMatch next = it.next();
        // A part is stored only when the next heading is met, and keeps its own heading line, a
        // comment in SQL. The last part has no heading after it and is stored behind the loop.
        m_parts.insert(version, parts.mid(from, next.capturedStart() - from));
        if (next.captured(1).toInt() != version + 1)
            throw std::runtime_error("the parts of schema.sql are not numbered 2, 3, ... in order");
        version = next.captured(1).toInt();
        from = next.capturedStart();
    }
    m_parts.insert(version, parts.mid(from));
}

QStringList SchemaScript::statements(int version) const
{
    return db::splitStatements(m_parts.value(version));
}

QStringList SchemaScript::tables() const
{
    return namesMade(db::splitStatements(m_text), &SchemaScript::createdTable);
}

QStringList SchemaScript::triggers() const
{
    return namesMade(db::splitStatements(m_text), &SchemaScript::createdTrigger);
}

QString SchemaScript::createdTable(const QString& statement)
{
    return createdName(statement, QStringLiteral("TABLE"));
}

QString SchemaScript::createdTrigger(const QString& statement)
{
    return createdName(statement, QStringLiteral("TRIGGER"));
}

bool SchemaScript::changesIndexes(const QString& statement)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*ALTER\s+TABLE\s)"),
                                            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return pattern.match(statement).hasMatch();
}
