// The SQLite side of Connection, for the updater's local file list.

#include "Connection.h"
#include "base/Money.h"

#include <QDateTime>

#include <sqlite3.h>

#include <utility>

namespace db {

namespace {

// Maps a column's declared type to a field kind by looking for parts of its name, ignoring case;
// the first test that fits wins. An expression has no declared type, arrives as null and counts as
// Text.
FieldKind kindOfDeclared(const char* declared)
{
    const QByteArray type = QByteArray(declared ? declared : "").toUpper();
    if (type.contains("INT"))
        return FieldKind::Integer;
    if (type.contains("DEC") || type.contains("NUMERIC"))
        return FieldKind::Decimal;
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return FieldKind::Float;
    // An exact comparison, so that DATETIME goes on to the next test.
    if (type == "DATE")
        return FieldKind::Date;
    if (type.contains("DATETIME") || type.contains("TIMESTAMP"))
        return FieldKind::DateTime;
    return FieldKind::Text;
}

// Owns one SQLite handle from construction to destruction. Statements live only within execute(),
// which reads all rows before it returns, so no cursor stays open between calls.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QString& path)
    {
        const QByteArray file = path.toUtf8();
        if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails. The message must be read from
            // it before it is closed, and it has to be closed here because the destructor does not
            // run when a constructor throws.
            const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                      : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(QStringLiteral("%1: %2").arg(path, text));
        }
        // Waits up to 5000 ms for a lock held by another connection before a statement fails as
        // busy.
        sqlite3_busy_timeout(m_db, 5000);
    }

    ~SqliteConnection() override { sqlite3_close(m_db); }

    ResultSet execute(const QString& sql, const QVector<QVariant>& values) override
    {
        BusyGuard busy;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            raise(sql);
        // Releases the statement on every way out, exceptions included. A failed prepare leaves
        // stmt null, so nothing needs releasing before this point.
        struct Finalizer {
            sqlite3_stmt* s;
            ~Finalizer() { sqlite3_finalize(s); }
        } finalizer{stmt};
        // SQLite would treat a parameter left unbound as NULL, so a wrong count is refused before
        // anything runs.
        if (sqlite3_bind_parameter_count(stmt) != values.size())
            throw DbError(QStringLiteral("The statement expects %1 values but was given %2.")
                              .arg(sqlite3_bind_parameter_count(stmt)).arg(values.size()),
                          0, {}, sql);
        for (int i = 0; i < values.size(); ++i)
            bind(stmt, i + 1, values[i]);

        ResultSet result;
        const int columns = sqlite3_column_count(stmt);
        // Described before the first step: the kinds are needed to read the values, and a result
        // without rows still has its columns.
        for (int c = 0; c < columns; ++c)
            result.fields << describe(stmt, c);
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                raise(sql);
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = value(stmt, c, result.fields[c].kind);
            result.rows << row;
        }
        // SQLite keeps both numbers per connection and a SELECT does not reset them, so they are
        // meaningful only after a statement that writes.
        result.affectedRows = sqlite3_changes(m_db);
        result.insertId = sqlite3_last_insert_rowid(m_db);
        return result;
    }

    void executeDirect(const QString& sql) override
    {
        BusyGuard busy;
        char* message = nullptr;
        // Unlike execute(), this runs all the statements in the text and takes no values. The
        // message is allocated by SQLite, so it is copied and then released with sqlite3_free.
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : "");
            sqlite3_free(message);
            throw DbError(text, sqlite3_extended_errcode(m_db), {}, sql);
        }
    }

    void beginTransaction() override
    {
        executeDirect(QStringLiteral("BEGIN"));
        // Set only once BEGIN has succeeded; if it throws, no transaction is recorded.
        m_inTransaction = true;
    }

    void commit() override
    {
        m_inTransaction = false;
        executeDirect(QStringLiteral("COMMIT"));
    }

    void rollback() override
    {
        // Tests and clears the flag in one step, so a rollback without a transaction, or a second
        // one, does nothing instead of failing in SQLite.
        if (!std::exchange(m_inTransaction, false))
            return;
        executeDirect(QStringLiteral("ROLLBACK"));
    }

    bool inTransaction() const override { return m_inTransaction; }

private:
    [[noreturn]] void raise(const QString& sql)
    {
        // The extended code is needed to tell a duplicate key from other broken constraints, which
        // share one primary code. Code and message describe the handle's latest failed call, so
        // they are read before anything else uses it.
        const int code = sqlite3_extended_errcode(m_db);
        const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw DuplicateKey(text, code, {}, sql);
        throw DbError(text, code, {}, sql);
    }

    FieldInfo describe(sqlite3_stmt* stmt, int c)
    {
        FieldInfo info;
        info.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        const char* table = sqlite3_column_table_name(stmt, c);
        const char* origin = sqlite3_column_origin_name(stmt, c);
        // An expression has no table or origin column and gets empty names, which
        // Query::targetTable() refuses to write to.
        info.table = info.orgTable = QString::fromUtf8(table ? table : "");
        info.orgName = QString::fromUtf8(origin ? origin : "");
        info.kind = kindOfDeclared(sqlite3_column_decltype(stmt, c));
        if (table && origin) {
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            if (sqlite3_table_column_metadata(m_db, sqlite3_column_database_name(stmt, c), table,
                                              origin, nullptr, nullptr, &notNull, &primaryKey,
                                              &autoIncrement) == SQLITE_OK) {
                info.primaryKey = primaryKey;
                // An INTEGER PRIMARY KEY is the rowid: SQLite assigns it on insert.
                info.autoIncrement = autoIncrement || (primaryKey && info.kind == FieldKind::Integer);
            }
        }
        return info;
    }

    static void bind(sqlite3_stmt* stmt, int i, const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(stmt, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(stmt, i, v.toLongLong());
            return;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, i, v.toDouble());
            return;
        case QMetaType::QDate:
            // Dates are stored as text in the formats value() parses, so they come back as the
            // same kind when the column is declared so. A date-time loses its milliseconds.
            bindText(stmt, i, v.toDate().toString(Qt::ISODate));
            return;
        case QMetaType::QDateTime:
            bindText(stmt, i, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            return;
        default:
            if (v.typeId() == qMetaTypeId<Money>())
                bindText(stmt, i, v.value<Money>().toDecimalText());
            else
                bindText(stmt, i, v.toString());
        }
    }

    static void bindText(sqlite3_stmt* stmt, int i, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; bytes is gone when this function
        // returns, before the statement is stepped.
        sqlite3_bind_text(stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }

    static QVariant value(sqlite3_stmt* stmt, int c, FieldKind kind)
    {
        // SQLite types each value, not the column, so the stored type is looked at first and the
        // declared kind matters only for text. A number in a text column therefore arrives as a
        // number.
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, c));
        default:
            break;
        }
        const QString text = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
        // Text that does not fit the format gives an invalid date inside a valid QVariant, not the
        // invalid QVariant that stands for NULL.
        if (kind == FieldKind::Date)
            return QVariant(QDate::fromString(text, Qt::ISODate));
        if (kind == FieldKind::DateTime)
            return QVariant(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return QVariant(text);
    }

    sqlite3* m_db = nullptr;
    bool m_inTransaction = false;
};

} // namespace

// The caller owns the connection. A file that cannot be opened or created throws DbError.
std::unique_ptr<Connection> Connection::openSqlite(const QString& path)
{
    return std::make_unique<SqliteConnection>(path);
}

} // namespace db
