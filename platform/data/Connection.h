#pragma once

#include "DbError.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace db {

// What a result column is, as far as the program needs to know.
enum class FieldKind { Integer, Decimal, Float, Text, Date, DateTime, Other };

struct FieldInfo {
    QString name;       // the column's name in the result: its alias if it has one
    QString table;      // table (alias) the column came from, empty for an expression
    QString orgTable;   // the real table behind it, used to write rows back
    QString orgName;    // the real column behind it
    FieldKind kind = FieldKind::Text;
    bool primaryKey = false;
    bool autoIncrement = false;
    bool binary = false;   // bytes rather than text (a BLOB or BINARY column)
};

// One row of a streamed result: each column's bytes as the server sent them in its text form
// (numbers and dates as their text), a null pointer for NULL. Valid during the call only.
struct StreamedRow {
    const char* const* values = nullptr;
    const unsigned long* lengths = nullptr;
    int count = 0;
};

// One buffered result: every row of a statement, values as QVariant (invalid QVariant = NULL).
// Integers arrive as qlonglong, decimals as their exact decimal text, dates as QDate,
// date-times as QDateTime, everything else as QString.
struct ResultSet {
    QVector<FieldInfo> fields;
    QVector<QVector<QVariant>> rows;
    qint64 affectedRows = 0;
    qint64 insertId = 0;
};

// How to reach a MariaDB/MySQL server. Server is the path of a Unix socket when it begins with
// '/'; anything else is a host name, "localhost" included, reached over TCP at port. With tlsMode
// "verify" the connection requires TLS and checks the server's certificate against tlsCaFile.
struct ServerSettings {
    QString server;
    unsigned port = 3306;
    QString database;
    QString userName;
    QString password;
    QString tlsMode = QStringLiteral("off");
    QString tlsCaFile;
    // Seconds a request waits for the server's answer before the connection is given up, long
    // enough for the largest report over a slow line: without it a network that swallows bytes
    // freezes the program for good.
    unsigned readTimeout = 60;
    // Seconds a statement waits for a row another session has locked. Saves hold their locks for
    // milliseconds, so a long wait means that session is stuck; waiting on only freezes this one.
    unsigned lockWaitTimeout = 10;
};

// A database connection: MariaDB through Connector/C, or an SQLite file. Statements use '?'
// placeholders; Query turns named parameters into those. Busy-waiting, reconnecting and the
// transaction bookkeeping live here, so every caller gets the same rules. A lost connection is
// opened again for the next request; the request itself is sent again only when that cannot
// store anything twice (a read, or a request that never went out), otherwise it raises
// ConnectionLost.
class Connection {
public:
    virtual ~Connection() = default;

    static std::unique_ptr<Connection> openMariaDb(const ServerSettings& settings);
    static std::unique_ptr<Connection> openSqlite(const QString& path);

    // Runs one statement with positional values and buffers its whole result.
    virtual ResultSet execute(const QString& sql, const QVector<QVariant>& values) = 0;
    // Runs text that is not a prepared statement (schema scripts, SET, KILL ...). No values.
    virtual void executeDirect(const QString& sql) = 0;

    // Runs text that is not a prepared statement and hands its rows to `row` one at a time as
    // they arrive, after `fields` has been told the columns: for results too large to hold in
    // memory (a backup). Once a row has been handed on, a lost connection raises rather than
    // running the statement again, since the rows would come twice.
    virtual void stream(const QString& sql, const std::function<void(const QVector<FieldInfo>&)>& fields,
                        const std::function<void(const StreamedRow&)>& row);

    virtual void beginTransaction() = 0;
    // A transaction that only reads and sees every table as it was at one moment, the moment it
    // begins (a consistent snapshot): what a backup reads while users go on saving.
    virtual void beginSnapshot();
    virtual void commit() = 0;
    // Ends the transaction without storing it; does nothing when none is open. After a
    // transaction was lost (TransactionLost, ConnectionLost inside it), this is what makes the
    // connection take requests again.
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Quotes a table or column name for this server.
    virtual QString quoteName(const QString& name) const;
};

// A scoped transaction: begins when made, rolls back when it goes out of scope unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

// How often a save that is one transaction is run in all when the server throws the transaction
// away whole: a deadlock victim, or on a cluster another node's write to the same rows first.
inline constexpr int WholeSaveAttempts = 10;

// Waits before the attempt after `attempt`: a pause of a random length, longer after each loss,
// so that saves that collided do not begin again in step and collide once more.
void pauseBeforeAttempt(int attempt);

// Runs `save`, the statements of one save, in one transaction and commits it. When the server
// throws the transaction away (Deadlock, TransactionLost) nothing of it is stored, and the whole
// save runs again after a pause, WholeSaveAttempts times in all. Any other error, and the last
// loss, reach the caller with the transaction rolled back.
template<class Save>
void saveWhole(Connection& connection, Save&& save)
{
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(connection);
            save();
            transaction.commit();
            return;
        } catch (const Deadlock&) {
            if (attempt >= WholeSaveAttempts)
                throw;
        }
        pauseBeforeAttempt(attempt);
    }
}

// The user interface shows a wait cursor while a request runs; the data layer knows no windows,
// so the interface installs this hook (true when a request starts, false when it ends). It runs
// only for requests made on the thread that installed it.
using BusyHook = void (*)(bool busy);
void setBusyHook(BusyHook hook);
BusyHook busyHook();

class BusyGuard {
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

// Runs every statement of a .sql file (the schema, the chart of objects) in file order.
void runScript(Connection& connection, const QString& path);

} // namespace db
