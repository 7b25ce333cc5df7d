/*
 * Runs a statement through a connection, buffers the whole result in memory and lets callers walk,
 * search, read and change its rows. open() turns named parameters into positional ones, looks up
 * their bound values and takes over the result's fields and rows. A Field holds just the query and
 * a column index, so it reads whichever row is current when it is asked. A change starts with
 * insert() or edit(), goes on with assignments through Field, and ends with post(), which writes
 * the assigned columns, or cancel(), which restores the buffer. Closing drops the buffer but keeps
 * the text and the bindings, so the query can be opened again.
 */
#include "Query.h"
#include "NamedParameters.h"

#include <QDateTime>

#include <cmath>

namespace db {

namespace {

QString parameterKey(const QString& name)
{
    return name.toLower();   // :Username and :username are the same parameter
}

// A value as an amount; nothing when it is not one Money can hold (a number beyond its range,
// a text that is no number), so that it is never taken for 0.
std::optional<Money> moneyOf(const QVariant& v)
{
    // NULL counts as a zero amount; the empty result is kept for values that cannot be converted.
    if (!v.isValid() || v.isNull())
        return Money();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        qint64 units = 0;
        // The builtin returns true when the product does not fit 64 bits, so a huge whole number
        // is refused instead of wrapping round.
        if (__builtin_mul_overflow(v.toLongLong(), Money::Scale, &units))
            return std::nullopt;
        return Money::fromUnits(units);
    }
    case QMetaType::Double: {
        // Rounded because a decimal fraction is seldom exact in binary: with a scale of 100, 0.29
        // gives 28.999999999999996, which a plain cast would cut to 28.
        const double units = std::round(v.toDouble() * Money::Scale);
        // 2^63 is the first double beyond the range; NaN fails both tests.
        if (!(units >= -9223372036854775808.0 && units < 9223372036854775808.0))
            return std::nullopt;
        return Money::fromUnits(qint64(units));
    }
    default:
        if (v.typeId() == qMetaTypeId<Money>())
            return v.value<Money>();
        return Money::fromDecimalText(v.toString());
    }
}

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// One value locate looks for, converted once into the form its column's values arrive in, so
// that walking a large result compares plain integers and strings. Equality is exact, but
// across the forms one value can arrive in: an integer column against a number typed as text,
// a decimal column against a Money.
class LocateKey {
public:
    LocateKey(const QVariant& wanted, FieldKind kind) : m_kind(kind), m_null(isNullValue(wanted))
    {
        if (m_null)
            return;
        switch (kind) {
        case FieldKind::Integer:
            // Text such as "42" becomes 42; text that is no number clears m_usable, and the key
            // then matches no row.
            m_integer = wanted.toLongLong(&m_usable);
            break;
        case FieldKind::Decimal: {
            const auto money = wanted.typeId() == qMetaTypeId<Money>()
                                   ? std::optional<Money>(wanted.value<Money>())
                                   : Money::fromDecimalText(wanted.toString());
            m_usable = money.has_value();
            m_money = money.value_or(Money());
            break;
        }
        case FieldKind::Date:
            m_date = wanted.toDate();
            break;
        case FieldKind::DateTime:
            m_dateTime = wanted.toDateTime();
            break;
        default:
            m_text = wanted.toString();
            break;
        }
    }

    bool matches(const QVariant& stored) const
    {
        // The drivers and Field::setNull store NULL as an invalid QVariant: one cheap test.
        const bool storedNull = !stored.isValid();
        // When either side is NULL the two match only if both are; the conversions below never see
        // a NULL.
        if (storedNull || m_null)
            return storedNull == m_null;
        if (!m_usable)
            return false;
        switch (m_kind) {
        case FieldKind::Integer:
            // The integer is read in place, without a conversion call. The type test has to come
            // first, because the cast is valid only when the variant really holds a qlonglong.
            return (stored.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong*>(stored.constData())
                                                           : stored.toLongLong())
                == m_integer;
        case FieldKind::Decimal:
            // A stored value that is no amount yields an empty optional, which never equals the
            // wanted amount.
            return moneyOf(stored) == std::optional<Money>(m_money);
        case FieldKind::Date:
            return stored.toDate() == m_date;
        case FieldKind::DateTime:
            return stored.toDateTime() == m_dateTime;
        default:
            // Compares with the stored string directly, which spares a copy for each row walked.
            return stored.typeId() == QMetaType::QString
                       ? *static_cast<const QString*>(stored.constData()) == m_text
                       : stored.toString() == m_text;
        }
    }

private:
    FieldKind m_kind;
    bool m_null;
    bool m_usable = true;
    qlonglong m_integer = 0;
    Money m_money;
    QDate m_date;
    QDateTime m_dateTime;
    QString m_text;
};

} // namespace

// ---- Field ---------------------------------------------------------------------------------

QVariant Field::value() const
{
    // Throws when the query is closed or stands past its last row, and so do the readers below
    // that go through value().
    return m_query->currentValue(m_column);
}

bool Field::isNull() const
{
    return isNullValue(value());
}

// The stored type decides the path: 64-bit integers are returned as they are, decimal columns go
// through asMoney(), doubles lose their fraction, and what is left is parsed as text.
qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    // Integer division drops the fraction towards zero: with a scale of 100, 1999 units read as 19
    // and -1999 as -19.
    if (info().kind == FieldKind::Decimal)
        return asMoney().units() / Money::Scale;
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    bool ok = false;
    // The whole trimmed text must be a number: "12 pcs" throws, and so does an empty text,
    // although NULL reads as 0.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value for field '%2'.")
                          .arg(v.toString(), info().name));
    return n;
}

QString Field::asString() const
{
    const QVariant v = value();
    if (isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // The same pattern is used when the SQLite connection binds and reads a date-time, so the
        // text matches what is stored there.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        if (v.typeId() == qMetaTypeId<Money>())
            return v.value<Money>().toDecimalText();
        return v.toString();
    }
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // The first ten characters are the date part of "yyyy-MM-dd HH:mm:ss", so a text with a time
    // still parses. Text in another form gives an invalid date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

Money Field::asMoney() const
{
    const QVariant v = value();
    const std::optional<Money> money = moneyOf(v);
    if (!money)
        throw DbError(QStringLiteral("'%1' is not a valid amount for field '%2': amounts run from %3 to %4.")
                          .arg(v.toString(), info().name, Money::lowest().toDecimalText(),
                               Money::highest().toDecimalText()));
    return *money;
}

void Field::setValue(const QVariant& value)
{
    m_query->assign(m_column, value);
}

void Field::setNull()
{
    // An invalid QVariant is the buffer's form of NULL, the one LocateKey tests for.
    m_query->assign(m_column, QVariant());
}

const FieldInfo& Field::info() const
{
    // The reference points into the query's field list, which close() empties; do not keep it
    // beyond that.
    return m_query->m_fields[m_column];
}

// ---- Query ---------------------------------------------------------------------------------

Query::Query(Connection& connection) : m_connection(&connection) {}

QStringList& Query::sql()
{
    // Closed before the reference is handed out, since changes made through it cannot be noticed.
    // Lines changed later through a kept reference do not close the query.
    close();
    return m_lines;
}

void Query::setSql(const QStringList& lines)
{
    close();
    m_lines = lines;
}

void Query::addLine(const QString& line)
{
    close();
    m_lines << line;
}

void Query::bind(const QString& name, const QVariant& value)
{
    // A second bind of the same name, in whatever case, replaces the first value.
    m_params.insert(parameterKey(name), value);
}

void Query::clearBindings()
{
    m_params.clear();
}

// Gives one value per '?', in the order of the marks, so a repeated name repeats its value. A
// binding the statement does not mention is ignored.
QVector<QVariant> Query::valuesFor(const QStringList& order) const
{
    QVector<QVariant> values;
    values.reserve(order.size());
    for (const QString& name : order) {
        const auto it = m_params.constFind(parameterKey(name));
        // A name never bound is an error, while one bound to NULL is found and passed on.
        if (it == m_params.constEnd())
            throw DbError(QStringLiteral("Parameter '%1' has no value.").arg(name), 0, {}, text());
        values << *it;
    }
    return values;
}

void Query::open()
{
    // Closing first means that a missing parameter or a failing statement leaves the query
    // inactive and empty, not showing the previous result.
    close();
    const RewrittenStatement statement = rewriteNamedParameters(text());
    ResultSet result = m_connection->execute(statement.sql, valuesFor(statement.order));
    m_fields = std::move(result.fields);
    m_rows = std::move(result.rows);
    m_state = State::Browse;
    // With no rows, position 0 already equals the row count, so eof() and bof() are both true.
    m_row = 0;
    m_atBof = true;
}

qint64 Query::execute()
{
    close();
    const RewrittenStatement statement = rewriteNamedParameters(text());
    return m_connection->execute(statement.sql, valuesFor(statement.order)).affectedRows;
}

void Query::close()
{
    m_fields.clear();
    m_rows.clear();
    m_row = 0;
    m_atBof = true;
    m_state = State::Inactive;
    m_assigned.clear();
    m_editBuffer.clear();
}

void Query::requireOpen() const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("The query is not open."), 0, {}, text());
}

void Query::requireRow() const
{
    requireOpen();
    // The position one past the last row is legal to stand on but not to read.
    if (eof())
        throw DbError(QStringLiteral("The query has no current row."), 0, {}, text());
}

void Query::setRecNo(int row)
{
    requireOpen();
    // The upper bound is the row count, not the last index, so a saved past-the-end position can
    // be restored. With 3 rows, 10 becomes 3 and -1 becomes 0.
    m_row = qBound(0, row, int(m_rows.size()));
    m_atBof = false;
}

void Query::first()
{
    requireOpen();
    m_row = 0;
    m_atBof = true;
}

void Query::next()
{
    requireOpen();
    // Stops one past the last row, which is where eof() turns true.
    if (m_row < m_rows.size())
        ++m_row;
    m_atBof = false;
}

void Query::prior()
{
    requireOpen();
    if (m_row > 0)
        --m_row;
    else
        m_atBof = true;
}

void Query::last()
{
    requireOpen();
    m_row = m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1;
    m_atBof = false;
}

// Names are compared without regard to case; of two columns with one name the later is meant.
// A scan of the few columns a result has, as callers ask for a field on every row they read:
// it allocates nothing, where a lower-cased copy of the name for a hash would on every call.
int Query::fieldIndex(const QString& name) const
{
    for (int c = int(m_fields.size()) - 1; c >= 0; --c)
        if (m_fields[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

Field Query::fieldByName(const QString& name)
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DbError(QStringLiteral("Field '%1' not found.").arg(name), 0, {}, text());
    return Field(*this, column);
}

QVariant Query::currentValue(int column) const
{
    requireRow();
    return m_rows[m_row][column];
}

QVariant Query::valueAt(int row, int column) const
{
    // Out-of-range indexes give an invalid QVariant instead of an exception, and neither an open
    // query nor a current row is needed.
    return m_rows.value(row).value(column);
}

// Searches from the first row whatever the current position is, and leaves that position alone
// when nothing matches. With no names and no values, the first row matches.
bool Query::locate(const QString& fieldNames, const QVariantList& values)
{
    requireOpen();
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("Locate was given %1 fields and %2 values.")
                          .arg(names.size()).arg(values.size()));
    QVector<int> columns;
    std::vector<LocateKey> keys;
    for (int i = 0; i < names.size(); ++i) {
        // An unknown name throws here, before a row is looked at.
        columns << fieldByName(names[i].trimmed()).column();
        // The column's kind picks the form the wanted value is converted to, once for the whole
        // search.
        keys.emplace_back(values[i], m_fields[columns.last()].kind);
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVector<QVariant>& row = m_rows.at(r);
        bool match = true;
        for (int i = 0; i < columns.size() && match; ++i)
            match = keys[size_t(i)].matches(row[columns[i]]);
        if (match) {
            m_row = r;
            m_atBof = false;
            return true;
        }
    }
    return false;
}

void Query::insert()
{
    requireOpen();
    // A pending row is written first. If that throws, no new row is appended and the pending one
    // stays current.
    if (m_state != State::Browse)
        post();
    // One invalid QVariant per column, so the new row reads as NULL until it is assigned.
    m_rows.append(QVector<QVariant>(m_fields.size()));
    m_row = int(m_rows.size()) - 1;
    m_state = State::Insert;
    m_assigned.clear();
}

void Query::edit()
{
    requireOpen();
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    requireRow();
    // While a row is already being inserted or edited this changes nothing; above all,
    // m_editBuffer keeps the values from before the first change.
    if (m_state != State::Browse)
        return;
    // Copied before an assignment can touch the row: cancel() puts it back, and post() takes the
    // old key from it.
    m_editBuffer = m_rows[m_row];
    m_state = State::Edit;
    m_assigned.clear();
}

void Query::assign(int column, const QVariant& value)
{
    if (m_state != State::Insert && m_state != State::Edit)
        throw DbError(QStringLiteral("Field '%1' cannot be changed: the query is not in insert or edit mode.")
                          .arg(m_fields[column].name), 0, {}, text());
    m_rows[m_row][column] = value;
    // Recorded even when the new value equals the old one; post() writes what was assigned, not
    // what differs.
    m_assigned.insert(column);
}

void Query::cancel()
{
    if (m_state == State::Insert) {
        m_rows.removeAt(m_row);
        // The new row was the last one, so its index now equals the row count: taking row 3 away
        // from 4 rows leaves position 3 of 3, which is past the end.
        m_row = qMin(m_row, int(m_rows.size()));
    } else if (m_state == State::Edit) {
        m_rows[m_row] = m_editBuffer;
    }
    if (m_state != State::Inactive)
        m_state = State::Browse;
    m_assigned.clear();
}

// Finds the one table post() may write to. The assigned columns must all come from it, so a row of
// a join can be written as long as the changes stay within one table.
QString Query::targetTable() const
{
    QString table;
    auto consider = [&](int c) {
        const QString t = m_fields[c].orgTable;
        if (t.isEmpty())
            throw DbError(QStringLiteral("Field '%1' is not a table column and cannot be written.")
                              .arg(m_fields[c].name), 0, {}, text());
        if (!table.isEmpty() && t != table)
            throw DbError(QStringLiteral("The changed fields come from more than one table."), 0, {}, text());
        table = t;
    };
    for (int c : m_assigned)
        consider(c);
    // With nothing assigned, the first column that has a table decides.
    if (table.isEmpty())
        for (int c = 0; c < m_fields.size() && table.isEmpty(); ++c)
            table = m_fields[c].orgTable;
    if (table.isEmpty())
        throw DbError(QStringLiteral("The result has no table to write to."), 0, {}, text());
    return table;
}

// Indexes of the table's primary key columns present in the result; an empty list makes post()
// refuse the update.
QVector<int> Query::keyColumns(const QString& table) const
{
    QVector<int> keys;
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].primaryKey && m_fields[c].orgTable == table)
            keys << c;
    return keys;
}

void Query::post()
{
    requireOpen();
    if (m_state == State::Browse)
        return;
    const QString table = targetTable();
    QList<int> assigned(m_assigned.begin(), m_assigned.end());
    // A QSet has no dependable order. Sorting puts the columns in result order, so the same set of
    // changes gives the same statement text.
    std::sort(assigned.begin(), assigned.end());
    QStringList columns;
    QVector<QVariant> values;
    for (int c : assigned) {
        columns << m_connection->quoteName(m_fields[c].orgName);
        values << m_rows[m_row][c];
    }

    if (m_state == State::Insert) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        if (columns.isEmpty())
            throw DbError(QStringLiteral("No field of the new row in %1 was given a value.").arg(table),
                          0, {}, text());
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(m_connection->quoteName(table), columns.join(QStringLiteral(", ")),
                                     marks.join(QStringLiteral(", ")));
        const ResultSet result = m_connection->execute(sql, values);
        // The generated key is copied into the buffered row, so a later edit() and post() can find
        // that row by it. A value the caller assigned is kept.
        for (int c = 0; c < m_fields.size(); ++c)
            if (m_fields[c].autoIncrement && m_fields[c].orgTable == table && !m_assigned.contains(c))
                m_rows[m_row][c] = QVariant(qlonglong(result.insertId));
    } else if (!assigned.isEmpty()) {
        const QVector<int> keys = keyColumns(table);
        if (keys.isEmpty())
            throw DbError(QStringLiteral("The row cannot be updated: the result holds no key of table %1.")
                              .arg(table), 0, {}, text());
        QStringList sets, where;
        for (const QString& column : std::as_const(columns))
            sets << column + QStringLiteral(" = ?");
        for (int k : keys) {
            where << m_connection->quoteName(m_fields[k].orgName) + QStringLiteral(" = ?");
            // Key values follow the SET values because the marks are positional: "SET a = ?, b = ?
            // WHERE id = ?" takes a, b, then the id from before the edit, so a changed key still
            // finds its row.
            values << m_editBuffer[k];
        }
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(m_connection->quoteName(table), sets.join(QStringLiteral(", ")),
                                     where.join(QStringLiteral(" AND ")));
        if (m_connection->execute(sql, values).affectedRows == 0)
            throw DbError(QStringLiteral("The row to be updated in %1 no longer exists.").arg(table),
                          0, {}, sql);
    }
    // Reached only on success. An exception above leaves the state and the edit buffer as they
    // were, so the caller can correct the values and post again, or cancel.
    m_state = State::Browse;
    m_assigned.clear();
    m_editBuffer.clear();
}

} // namespace db
