#pragma once

#include "Connection.h"
#include "base/Money.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

namespace db {

class Query;

// One column of a query's current row, addressed by name.
class Field {
public:
    Field(Query& query, int column) : m_query(&query), m_column(column) {}
    int column() const { return m_column; }

    bool isNull() const;
    qint64 asInteger() const;   // NULL reads 0
    QString asString() const;   // NULL reads ""
    QDate asDate() const;       // NULL reads an invalid date
    Money asMoney() const;      // NULL reads 0
    QVariant value() const;

    // Assigns a value to the row being inserted or edited.
    void setValue(const QVariant& value);
    void setNull();
    Field& operator=(const QVariant& value) { setValue(value); return *this; }

    const FieldInfo& info() const;

private:
    Query* m_query;
    int m_column;
};

// A statement kept as lines, its named parameters, and its whole result buffered with a current
// row. Rows are written back through insert()/edit() and post(), which send one parameterised
// INSERT or UPDATE to the table the result's columns come from.
class Query {
public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit Query(Connection& connection);

    Connection& connection() const { return *m_connection; }

    // The statement: lines joined by '\n' when it runs. Changing it closes the query.
    QStringList& sql();
    void setSql(const QStringList& lines);
    void addLine(const QString& line);
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

    // Binds a named parameter, without the colon. A name used twice is bound once.
    void bind(const QString& name, const QVariant& value);
    void clearBindings();

    void open();      // runs the statement, buffers every row, goes to the first
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Runs the statement without keeping a result (statements that return no rows).
    qint64 execute();

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_row; }   // 0-based; recordCount() when past the end
    void setRecNo(int row);
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_row >= m_rows.size(); }
    bool bof() const { return m_atBof; }

    const QVector<FieldInfo>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;   // -1 when unknown
    Field fieldByName(const QString& name);       // throws DbError naming an unknown field
    Field field(int column) { return Field(*this, column); }
    Field operator[](const QString& name) { return fieldByName(name); }

    // Positions on the first row whose columns (names separated by ';') equal the values.
    bool locate(const QString& fieldNames, const QVariantList& values);

    void insert();   // appends an empty row and makes it current
    void edit();     // edits the current row (on an empty result: appends one, as insert())
    void post();     // writes the inserted or edited row
    void cancel();
    State state() const { return m_state; }

    // Raw access for views over the buffer.
    QVariant valueAt(int row, int column) const;

private:
    friend class Field;
    void requireOpen() const;
    void requireRow() const;
    QVariant currentValue(int column) const;
    void assign(int column, const QVariant& value);
    QString targetTable() const;
    QVector<int> keyColumns(const QString& table) const;
    QVector<QVariant> valuesFor(const QStringList& order) const;

    Connection* m_connection;
    QStringList m_lines;
    QHash<QString, QVariant> m_params;
    QVector<FieldInfo> m_fields;
    QVector<QVector<QVariant>> m_rows;
    int m_row = 0;
    bool m_atBof = true;
    State m_state = State::Inactive;
    QVector<QVariant> m_editBuffer;   // the row before edit(), to restore on cancel and find its key
    QSet<int> m_assigned;
};

} // namespace db
