// The MariaDB/MySQL side of Connection: Connector/C with server-side prepared statements.

#include "Connection.h"
#include "ServerAddresses.h"
#include "SystemTuning.h"
#include "base/Money.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <mysql.h>
#include <errmsg.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace db {

namespace {

// The session's rules, whatever the server's own defaults are:
// - no ANSI_QUOTES (flag and date literals are double-quoted) and no ONLY_FULL_GROUP_BY (the
//   reports group by some columns and show others);
// - a short wait for a locked row (see ServerSettings::lockWaitTimeout);
// - on MariaDB, a transaction left without a request for twice as long as this side waits for
//   an answer is rolled back and its session ended. The program never leaves a transaction
//   waiting for the user, so such a session belongs to a client that is gone or cut off, and it
//   would otherwise hold its locks (a company's numbering among them) until the server notices,
//   hours later. MySQL skips the part in the versioned comment.
QByteArray sessionSettings(const ServerSettings& settings)
{
    return QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
                          "NO_ENGINE_SUBSTITUTION', innodb_lock_wait_timeout = %1"
                          " /*M!100300 , idle_transaction_timeout = %2 */")
        .arg(settings.lockWaitTimeout)
        .arg(2 * settings.readTimeout)
        .toLatin1();
}

// Which server session a connection had: its number, and the server instance that gave it.
// Session numbers start again at 1 when a server restarts and mean nothing on another server,
// so the instance is named by host name, port and start time.
struct Session {
    qint64 id = 0;
    QString server;
    qint64 startedAt = 0;   // seconds since 1970, as the server reckons it

    bool sameServerAs(const Session& other) const
    {
        // Start time is worked out from the uptime, to the second, at two moments.
        return id != 0 && server == other.server && std::abs(startedAt - other.startedAt) <= 2;
    }
};

const char* const SessionQuery = "SELECT CONNECTION_ID(), CONCAT(@@hostname, ':', @@port), UNIX_TIMESTAMP()";
const char* const UptimeQuery = "SHOW GLOBAL STATUS LIKE 'Uptime'";
const char* const InTransactionQuery = "SELECT @@in_transaction";

constexpr unsigned DeadlockCode = 1213;
const QString LostTransactionText =
    QStringLiteral("The database server ended the transaction before it was committed.");

// A cluster node that has lost touch with the cluster's majority (or not yet joined it) refuses
// every statement with this code, and runs none of it.
constexpr unsigned NodeNotReadyCode = 1047;

// How often a statement outside a transaction is sent in all when the server picks it as a
// deadlock victim or, on a cluster, another node's write to the same rows wins: the server has
// rolled it back whole, so sending it again is as sending it once.
constexpr int AutocommitAttempts = 4;

bool isConnectionLoss(unsigned code)
{
    switch (code) {
    case CR_SERVER_GONE_ERROR:    // 2006
    case CR_SERVER_LOST:          // 2013
    case CR_SERVER_LOST_EXTENDED: // 2055
    case 1927:                    // connection was killed
    case 4031:                    // disconnected by the server for inactivity
    case NodeNotReadyCode:
        return true;
    default:
        return false;
    }
}

// The first word of a statement, upper case, after blanks, opening brackets and comments.
// A comment that the server executes ("/*!" or "/*M!") ends the search: what it holds is unknown.
QString firstKeyword(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && (sql[i].isSpace() || sql[i] == u'('))
            ++i;
        if (sql.mid(i, 2) == QLatin1String("/*")) {
            if (sql.mid(i, 3) == QLatin1String("/*!") || sql.mid(i, 4) == QLatin1String("/*M!"))
                return {};
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return {};
            i = end + 2;
        } else if (sql.mid(i, 1) == QLatin1String("#")
                   || (sql.mid(i, 2) == QLatin1String("--") && (i + 2 == n || sql[i + 2].isSpace()))) {
            const qsizetype end = sql.indexOf(u'\n', i);
            if (end < 0)
                return {};
            i = end + 1;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && sql[end].isLetter())
        ++end;
    return sql.mid(i, end - i).toUpper();
}

// A statement that only reads: sending it twice gives the same answer and stores nothing.
// (A read that calls a function with side effects would not be one; the program sends none.)
bool onlyReads(const QString& sql)
{
    const QString word = firstKeyword(sql);
    return word == QLatin1String("SELECT") || word == QLatin1String("SHOW");
}

FieldKind kindOf(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return FieldKind::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldKind::Decimal;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldKind::Float;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldKind::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldKind::DateTime;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_NULL:
        return FieldKind::Text;
    default:
        return FieldKind::Other;
    }
}

// Storage behind the MYSQL_BIND array of one execution's parameters.
struct ParamBuffers {
    std::vector<MYSQL_BIND> binds;
    std::vector<long long> integers;
    std::vector<double> doubles;
    std::vector<MYSQL_TIME> times;
    std::vector<QByteArray> bytes;
    std::vector<unsigned long> lengths;

    explicit ParamBuffers(const QVector<QVariant>& values)
    {
        const size_t n = size_t(values.size());
        binds.assign(n, MYSQL_BIND{});
        integers.assign(n, 0);
        doubles.assign(n, 0);
        times.assign(n, MYSQL_TIME{});
        bytes.assign(n, {});
        lengths.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            bindOne(i, values[qsizetype(i)]);
    }

    void bindText(size_t i, QByteArray data, enum_field_types type)
    {
        bytes[i] = std::move(data);
        lengths[i] = unsigned(bytes[i].size());
        binds[i].buffer_type = type;
        binds[i].buffer = bytes[i].data();
        binds[i].buffer_length = lengths[i];
        binds[i].length = &lengths[i];
    }

    void bindOne(size_t i, const QVariant& v)
    {
        MYSQL_BIND& b = binds[i];
        if (!v.isValid() || v.isNull()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            integers[i] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[i];
            return;
        case QMetaType::Double:
            doubles[i] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[i];
            return;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            MYSQL_TIME& t = times[i];
            t.year = unsigned(d.year());
            t.month = unsigned(d.month());
            t.day = unsigned(d.day());
            t.time_type = MYSQL_TIMESTAMP_DATE;
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &t;
            return;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            MYSQL_TIME& t = times[i];
            t.year = unsigned(dt.date().year());
            t.month = unsigned(dt.date().month());
            t.day = unsigned(dt.date().day());
            t.hour = unsigned(dt.time().hour());
            t.minute = unsigned(dt.time().minute());
            t.second = unsigned(dt.time().second());
            t.time_type = MYSQL_TIMESTAMP_DATETIME;
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &t;
            return;
        }
        case QMetaType::QByteArray:
            bindText(i, v.toByteArray(), MYSQL_TYPE_BLOB);
            return;
        default:
            if (v.typeId() == qMetaTypeId<Money>()) {
                bindText(i, v.value<Money>().toDecimalText().toLatin1(), MYSQL_TYPE_NEWDECIMAL);
                return;
            }
            bindText(i, v.toString().toUtf8(), MYSQL_TYPE_STRING);
        }
    }
};

// Storage for one fetched row: integers and dates land in typed buffers, everything else as text.
struct ResultBuffers {
    static constexpr unsigned long InitialText = 256;

    std::vector<MYSQL_BIND> binds;
    std::vector<long long> integers;
    std::vector<double> doubles;
    std::vector<MYSQL_TIME> times;
    std::vector<QByteArray> texts;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<my_bool> errors;
    std::vector<FieldKind> kinds;
    std::vector<QString> names;
    std::vector<QByteArray> lastBytes;   // the text column's previous value as fetched
    std::vector<QString> lastText;       // ... and as handed out

    explicit ResultBuffers(const QVector<FieldInfo>& fields)
    {
        const size_t n = size_t(fields.size());
        binds.assign(n, MYSQL_BIND{});
        integers.assign(n, 0);
        doubles.assign(n, 0);
        times.assign(n, MYSQL_TIME{});
        texts.assign(n, QByteArray());
        lengths.assign(n, 0);
        nulls.assign(n, 0);
        errors.assign(n, 0);
        kinds.resize(n);
        lastBytes.resize(n);
        lastText.resize(n);
        for (size_t i = 0; i < n; ++i) {
            kinds[i] = fields[qsizetype(i)].kind;
            names.push_back(fields[qsizetype(i)].name);
            MYSQL_BIND& b = binds[i];
            b.is_null = &nulls[i];
            b.length = &lengths[i];
            b.error = &errors[i];
            switch (kinds[i]) {
            case FieldKind::Integer:
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &integers[i];
                break;
            case FieldKind::Float:
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &doubles[i];
                break;
            case FieldKind::Date:
            case FieldKind::DateTime:
                b.buffer_type = MYSQL_TYPE_DATETIME;
                b.buffer = &times[i];
                break;
            default:
                texts[i].resize(InitialText);
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = texts[i].data();
                b.buffer_length = InitialText;
                break;
            }
        }
    }

    QVariant value(MYSQL_STMT* stmt, size_t i)
    {
        if (nulls[i])
            return {};
        switch (kinds[i]) {
        case FieldKind::Integer:
            // An unsigned value past the highest signed one is flagged, never read wrapped round.
            if (errors[i])
                throw DbError(QStringLiteral("'%1' is not a valid integer value for field '%2'.")
                                  .arg(QString::number(quint64(integers[i])), names[i]));
            return QVariant(qlonglong(integers[i]));
        case FieldKind::Float:
            return QVariant(doubles[i]);
        case FieldKind::Date: {
            const MYSQL_TIME& t = times[i];
            return QVariant(QDate(int(t.year), int(t.month), int(t.day)));
        }
        case FieldKind::DateTime: {
            const MYSQL_TIME& t = times[i];
            return QVariant(QDateTime(QDate(int(t.year), int(t.month), int(t.day)),
                                      QTime(int(t.hour), int(t.minute), int(t.second))));
        }
        default:
            break;
        }
        if (lengths[i] <= binds[i].buffer_length) {
            // A column often holds the same text row after row (a company's name, a flag, a
            // user's login): the rows then share one string instead of each holding a copy.
            const QByteArrayView bytes(texts[i].constData(), qsizetype(lengths[i]));
            if (!lastText[i].isNull() && bytes == QByteArrayView(lastBytes[i]))
                return QVariant(lastText[i]);
            lastBytes[i].resize(bytes.size());   // keeps its buffer: no allocation per row
            std::memcpy(lastBytes[i].data(), bytes.data(), size_t(bytes.size()));
            lastText[i] = QString::fromUtf8(bytes);
            return QVariant(lastText[i]);
        }
        // Longer than the first buffer: fetch this column again in full.
        QByteArray whole(qsizetype(lengths[i]), Qt::Uninitialized);
        MYSQL_BIND b{};
        unsigned long length = 0;
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = whole.data();
        b.buffer_length = lengths[i];
        b.length = &length;
        mysql_stmt_fetch_column(stmt, &b, unsigned(i), 0);
        return QVariant(QString::fromUtf8(whole.constData(), qsizetype(length)));
    }
};

// An error raised from Connector/C's state, typed by its number.
[[noreturn]] void raise(unsigned code, const char* sqlState, const char* message, const QString& statement)
{
    const QString text = QString::fromUtf8(message);
    const QString state = QString::fromLatin1(sqlState);
    if (code == 1062)
        throw DuplicateKey(text, int(code), state, statement);
    if (code == DeadlockCode)
        throw Deadlock(text, int(code), state, statement);
    if (code == 1205)
        throw ServerBusy(text, int(code), state, statement);
    if (code == NodeNotReadyCode && state == QLatin1String("08S01"))
        throw NodeNotReady(text, int(code), state, statement);
    if (isConnectionLoss(code))
        throw ConnectionLost(text, int(code), state, statement);
    throw DbError(text, int(code), state, statement);
}

class MariaDbConnection final : public Connection {
public:
    explicit MariaDbConnection(const ServerSettings& settings)
        : m_settings(settings),
          m_servers(serverAddresses(settings.server, settings.port)
                        .value_or(QList<ServerAddress>{ServerAddress{settings.server, settings.port}}))
    {
        keepFreedMemoryForTheNextResult();
        connect();
    }

    ~MariaDbConnection() override { disconnect(); }

    ResultSet execute(const QString& sql, const QVector<QVariant>& values) override
    {
        BusyGuard busy;
        return inServersTransaction(sql, [&] { return again([&] { return run(sql, values); }); });
    }

    void executeDirect(const QString& sql) override
    {
        BusyGuard busy;
        inServersTransaction(sql, [&] {
            return again([&] {
                sendQuery(sql, onlyReads(sql));
                return 0;
            });
        });
    }

    void stream(const QString& sql, const std::function<void(const QVector<FieldInfo>&)>& fields,
                const std::function<void(const StreamedRow&)>& row) override
    {
        BusyGuard busy;
        inServersTransaction(sql, [&] {
            return withReconnect([&] {
                streamQuery(sql, fields, row);
                return 0;
            });
        });
    }

    void beginSnapshot() override
    {
        if (m_inTransaction)
            throw DbError(QStringLiteral("A transaction is already running on this connection."));
        BusyGuard busy;
        const QString start = QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY");
        m_lost = false;
        withReconnect([&] {
            sendQuery(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"), true);
            sendQuery(start, true);
            return 0;
        });
        m_inTransaction = true;
        if (!serverInTransaction())
            loseTransaction(start);
    }

    void beginTransaction() override
    {
        if (m_inTransaction)
            throw DbError(QStringLiteral("A transaction is already running on this connection."));
        BusyGuard busy;
        // Starting a transaction stores nothing, and a lost connection takes the session's
        // state with it, so sending it again on a new connection is the same as sending it once.
        const QString start = QStringLiteral("START TRANSACTION");
        m_lost = false;
        withReconnect([&] {
            sendQuery(start, true);
            return 0;
        });
        m_inTransaction = true;
        if (!serverInTransaction())
            loseTransaction(start);
    }

    void commit() override
    {
        BusyGuard busy;
        if (std::exchange(m_lost, false))
            throw TransactionLost(LostTransactionText, int(DeadlockCode), QStringLiteral("40001"), QStringLiteral("COMMIT"));
        m_inTransaction = false;
        if (!m_mysql)
            throw ConnectionLost(QStringLiteral("The connection to the database was lost."));
        const QElapsedTimer waited = started();
        if (mysql_commit(m_mysql) != 0) {
            try {
                failRequest(waited, QStringLiteral("COMMIT"));
            } catch (const ConnectionLost&) {
                // Whether the COMMIT arrived is known only once its session is ended, and only
                // its own server can end it: that server is asked first, and the next only when
                // it does not answer (a server that is gone has no session left to commit).
                m_next = m_current;
                throw;
            }
        }
    }

    void rollback() override
    {
        m_lost = false;
        if (!std::exchange(m_inTransaction, false))
            return;
        BusyGuard busy;
        if (!m_mysql)
            return;   // the server rolled back when it lost the session
        const QElapsedTimer waited = started();
        if (mysql_rollback(m_mysql) != 0)
            failRequest(waited, QStringLiteral("ROLLBACK"));
    }

    bool inTransaction() const override { return m_inTransaction; }

private:
    // A request made inside a transaction runs only while the server still holds that
    // transaction, and its answer must show the server still in it. The server may end the
    // transaction with or without saying so (see TransactionLost); what follows would then run
    // on its own, each statement committed as it is made, and the COMMIT would answer OK with
    // nothing left to commit. So the first answer that shows the transaction gone ends it here
    // too, and every request after it is refused unsent until the caller has rolled back.
    template<class F>
    auto inServersTransaction(const QString& statement, F request) -> decltype(request())
    {
        if (m_lost)
            throw TransactionLost(LostTransactionText, int(DeadlockCode), QStringLiteral("40001"), statement);
        if (!m_inTransaction)
            return request();
        try {
            auto result = request();
            if (!serverInTransaction())
                loseTransaction(statement);
            return result;
        } catch (const TransactionLost&) {
            throw;
        } catch (const DbError&) {
            // An error may have taken the whole transaction with it (a deadlock victim; a lock
            // wait under innodb_rollback_on_timeout), and an error's answer carries no status.
            if (m_inTransaction && m_mysql && !serverSaysInTransaction())
                markLost();
            throw;
        }
    }

    // What the server's last answer said: is this session inside a transaction?
    bool serverInTransaction() const
    {
        unsigned int status = 0;
        if (mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
            return false;
        return (status & SERVER_STATUS_IN_TRANS) != 0;
    }

    // The same, asked of the server now. A session that cannot answer holds no transaction.
    bool serverSaysInTransaction()
    {
        try {
            return firstRow(InTransactionQuery).value(0) == "1";
        } catch (const ConnectionLost&) {
            loseConnection();
            return false;
        } catch (const DbError&) {
            return false;
        }
    }

    void markLost()
    {
        m_inTransaction = false;
        m_lost = true;
    }

    // The server no longer holds the transaction. Whatever the session holds now (a transaction
    // it began on its own after an implicit end) is rolled back, so that nothing sent after the
    // loss is stored.
    [[noreturn]] void loseTransaction(const QString& statement)
    {
        markLost();
        if (m_mysql && mysql_rollback(m_mysql) != 0 && isConnectionLoss(mysql_errno(m_mysql)))
            loseConnection();
        throw TransactionLost(LostTransactionText, int(DeadlockCode), QStringLiteral("40001"), statement);
    }

    // Opens a connection to the first server of the list, from m_next on and round to the one
    // before it, that answers and is ready to work. When none is, the last one's error is raised.
    void connect()
    {
        const qsizetype count = m_servers.size();
        for (qsizetype tried = 0;; ++tried) {
            const qsizetype index = (m_next + tried) % count;
            try {
                connectTo(m_servers[index]);
                m_current = index;
                m_next = index;
                return;
            } catch (const ConnectionLost&) {
                if (tried + 1 == count)
                    throw;
            }
        }
    }

    void connectTo(const ServerAddress& address)
    {
        m_mysql = mysql_init(nullptr);
        if (!m_mysql)
            throw DbError(QStringLiteral("The database client could not be initialised."));
        const my_bool off = 0;
        const my_bool on = 1;
        const unsigned timeout = 15;
        mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        mysql_options(m_mysql, MYSQL_OPT_RECONNECT, &off);   // reconnecting is ours, see withReconnect
        mysql_options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        mysql_options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &m_settings.readTimeout);
        mysql_options(m_mysql, MYSQL_OPT_WRITE_TIMEOUT, &m_settings.readTimeout);
        if (const QByteArray plugins = clientPluginFolder(); !plugins.isEmpty())
            mysql_options(m_mysql, MYSQL_PLUGIN_DIR, plugins.constData());
        const QByteArray ca = m_settings.tlsCaFile.toUtf8();
        if (m_settings.tlsMode == QLatin1String("verify")) {
            mysql_options(m_mysql, MYSQL_OPT_SSL_ENFORCE, &on);
            mysql_options(m_mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
            mysql_options(m_mysql, MYSQL_OPT_SSL_CA, ca.constData());
        }
        // A socket is named by its path. Any host name, "localhost" too, is reached over TCP at
        // the configured port: left to itself the client library would take "localhost" to mean
        // its default socket, and so perhaps another server than the one configured.
        const bool socket = address.isSocket();
        const unsigned protocol = socket ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
        mysql_options(m_mysql, MYSQL_OPT_PROTOCOL, &protocol);
        const QByteArray host = socket ? QByteArray("localhost") : address.host.toUtf8();
        const QByteArray socketPath = socket ? address.host.toUtf8() : QByteArray();
        const QByteArray user = m_settings.userName.toUtf8();
        const QByteArray password = m_settings.password.toUtf8();
        const QByteArray database = m_settings.database.toUtf8();
        // CLIENT_FOUND_ROWS: an UPDATE reports the rows it matched, so a row that vanished
        // under us is told apart from one that already held the values.
        if (!mysql_real_connect(m_mysql, host.constData(), user.constData(), password.constData(),
                                database.isEmpty() ? nullptr : database.constData(),
                                socket ? 0 : address.port,
                                socket ? socketPath.constData() : nullptr, CLIENT_FOUND_ROWS)) {
            const unsigned code = mysql_errno(m_mysql);
            const QString text = QString::fromUtf8(mysql_error(m_mysql));
            mysql_close(m_mysql);
            m_mysql = nullptr;
            throw ConnectionLost(text, int(code));
        }
        try {
            const QByteArray settings = sessionSettings(m_settings);
            if (mysql_query(m_mysql, settings.constData()) != 0)
                raiseFromConnection(QString::fromLatin1(settings));
            joinCluster(address);
            m_session = currentSession();
            endLostSession();
        } catch (const ConnectionLost&) {
            disconnect();
            throw;
        }
    }

    // On a node of a Galera cluster: a node that is not ready would refuse every statement, so
    // it counts as not answering; on one that is, every read first waits until the node has
    // applied what the cluster committed before it, so that a save made through another node (or
    // this connection's own, made through a node that has since gone) is seen at once.
    void joinCluster(const ServerAddress& address)
    {
        if (firstRow("SHOW GLOBAL VARIABLES LIKE 'wsrep_on'").value(1) != "ON")
            return;
        if (firstRow("SHOW GLOBAL STATUS LIKE 'wsrep_ready'").value(1) != "ON")
            throw NodeNotReady(QStringLiteral("The database server %1 is a cluster node that is not ready to work.")
                                   .arg(db::describe(address)),
                               int(NodeNotReadyCode));
        const char* const causalReads = "SET SESSION wsrep_sync_wait = 1";
        if (mysql_query(m_mysql, causalReads) != 0)
            raiseFromConnection(QString::fromLatin1(causalReads));
    }

    Session currentSession()
    {
        const QList<QByteArray> now = firstRow(SessionQuery);
        const QList<QByteArray> uptime = firstRow(UptimeQuery);
        Session session;
        if (now.size() == 3 && uptime.size() == 2) {
            session.id = now[0].toLongLong();
            session.server = QString::fromUtf8(now[1]);
            session.startedAt = now[2].toLongLong() - uptime[1].toLongLong();
        }
        return session;
    }

    // The first row of a text statement's result, NULLs as empty texts.
    QList<QByteArray> firstRow(const char* statement)
    {
        if (mysql_query(m_mysql, statement) != 0)
            raiseFromConnection(QString::fromLatin1(statement));
        QList<QByteArray> values;
        if (MYSQL_RES* res = mysql_store_result(m_mysql)) {
            if (MYSQL_ROW row = mysql_fetch_row(res)) {
                for (unsigned i = 0; i < mysql_num_fields(res); ++i)
                    values << QByteArray(row[i]);
            }
            mysql_free_result(res);
        }
        return values;
    }

    // A session whose connection was lost may live on in the server: cut off by the network
    // rather than closed, it keeps its transaction and its row locks, and a COMMIT held up on the
    // way could still arrive. It is ended, and gone, before this connection does anything else,
    // so that other users' saves are not held up by it and whatever this side now reads of its
    // work is final.
    void endLostSession()
    {
        if (!m_lostSession.sameServerAs(m_session)) {
            m_lostSession = {};
            return;
        }
        const QByteArray kill = "KILL CONNECTION " + QByteArray::number(m_lostSession.id);
        if (mysql_query(m_mysql, kill.constData()) != 0) {
            if (isConnectionLoss(mysql_errno(m_mysql)))
                raiseFromConnection(QString::fromLatin1(kill));
            m_lostSession = {};
            return;   // already gone (1094), or not ours to end
        }
        const QByteArray stillThere =
            "SELECT ID FROM information_schema.PROCESSLIST WHERE ID = " + QByteArray::number(m_lostSession.id);
        const QElapsedTimer waited = started();
        // Ending a session is asynchronous: it stops at its next check, a commit under way first.
        while (waited.elapsed() < qint64(m_settings.readTimeout) * 1000 && !firstRow(stillThere.constData()).isEmpty())
            QThread::msleep(10);
        m_lostSession = {};
    }

    // The connection is given up after a loss. Its session is remembered, to be ended by the
    // next connection.
    void loseConnection()
    {
        if (m_mysql) {
            m_lostSession = m_session;
            m_next = (m_current + 1) % m_servers.size();
        }
        disconnect();
    }

    static QElapsedTimer started()
    {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }

    // Raises the error of the request that just failed. A lost connection is given up; one that
    // was lost only after the whole read timeout is the server not answering.
    [[noreturn]] void failRequest(const QElapsedTimer& waited, const QString& statement)
    {
        try {
            raiseFromConnection(statement);
        } catch (const ConnectionLost& lost) {
            loseConnection();
            throwNoAnswerIfTimedOut(waited, lost);
            throw;
        }
    }

    void throwNoAnswerIfTimedOut(const QElapsedTimer& waited, const ConnectionLost& lost) const
    {
        if (waited.elapsed() >= qint64(m_settings.readTimeout) * 1000 - 200)
            throw NoAnswer(QStringLiteral("The database server did not answer within %1 seconds.")
                               .arg(m_settings.readTimeout),
                           lost.code(), lost.sqlState(), lost.statement());
    }

    void disconnect()
    {
        for (MYSQL_STMT* stmt : std::as_const(m_statements))
            mysql_stmt_close(stmt);
        m_statements.clear();
        if (m_mysql)
            mysql_close(m_mysql);
        m_mysql = nullptr;
    }

    // What happens when the connection drops (2006, 2013 and the like) during a request:
    // - inside a transaction the server has thrown the transaction away: the caller must hear of
    //   it, or its remaining statements would run in autocommit and store half a save;
    // - outside one, the connection is opened again and the request runs once more, but only
    //   when running it twice cannot store anything twice: it only reads, or it never left
    //   this side. A request that may write and whose reply was lost may well have run on the
    //   server (an INSERT stored, only its OK lost), so the error goes to the caller, whose
    //   message lets the user look and try again.
    //
    // "Never left" is what this side can prove without reading the client library's inner
    // workings. Connector/C happens to report a failed send as 2006 and a missing reply as 2013,
    // but that is not its documented contract, and a send to a peer that has gone usually
    // succeeds into the kernel's buffer, so the loss shows only as a missing reply. What is
    // provable here:
    // - the connection was already closed after an earlier loss;
    // - before the request goes out, the idle connection is found ended (see idleConnectionEnded);
    //   this also covers a peer that has reset the connection, the case in which a send fails;
    // - the loss came while preparing the statement, which stores nothing: m_mayHaveWritten is
    //   set just before the request itself is sent.
    template<class F>
    auto withReconnect(F request) -> decltype(request())
    {
        if (m_mysql && !m_inTransaction && idleConnectionEnded())
            loseConnection();
        if (!m_mysql) {
            if (m_inTransaction)
                throw ConnectionLost(QStringLiteral("The connection to the database was lost."));
            connect();
        }
        m_mayHaveWritten = false;
        const QElapsedTimer waited = started();
        try {
            return request();
        } catch (const ConnectionLost& lost) {
            loseConnection();
            const bool inTransaction = std::exchange(m_inTransaction, false);
            m_lost = m_lost || inTransaction;
            // A server that does not answer is not asked again: that would only freeze the
            // program as long once more.
            throwNoAnswerIfTimedOut(waited, lost);
            // A node that was not ready ran nothing of the request.
            const bool ranNothing = dynamic_cast<const NodeNotReady*>(&lost) != nullptr;
            if (inTransaction || (m_mayHaveWritten && !ranNothing))
                throw;
            connect();
            return request();
        }
    }

    // withReconnect, and outside a transaction a request the server rolled back whole as a
    // deadlock victim (on a cluster: another node's write to the same rows came first) is sent
    // again.
    template<class F>
    auto again(F request) -> decltype(request())
    {
        for (int attempt = 1;; ++attempt) {
            try {
                return withReconnect(request);
            } catch (const TransactionLost&) {
                throw;
            } catch (const Deadlock&) {
                if (m_inTransaction || attempt == AutocommitAttempts)
                    throw;
            }
        }
    }

    // A request sent on an ended session would be lost, and nothing of it has gone out yet.
    bool idleConnectionEnded() const { return idleSocketEnded((long long)(mysql_get_socket(m_mysql))); }

    // Sends text that is not a prepared statement and drops any result.
    void sendQuery(const QString& sql, bool onlyReads)
    {
        const QByteArray text = sql.toUtf8();
        m_mayHaveWritten = !onlyReads;
        if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0)
            raiseFromConnection(sql);
        if (MYSQL_RES* res = mysql_store_result(m_mysql))
            mysql_free_result(res);
    }

    // Sends text that is not a prepared statement and hands its rows on as they arrive.
    void streamQuery(const QString& sql, const std::function<void(const QVector<FieldInfo>&)>& fields,
                     const std::function<void(const StreamedRow&)>& row)
    {
        const QByteArray text = sql.toUtf8();
        m_mayHaveWritten = !onlyReads(sql);
        if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0)
            raiseFromConnection(sql);
        MYSQL_RES* res = mysql_use_result(m_mysql);
        if (!res) {
            if (mysql_errno(m_mysql) != 0)
                raiseFromConnection(sql);
            return;
        }
        // The rows not read yet are read and dropped when the result is freed, so a row handler
        // that throws leaves the connection usable.
        struct Free {
            MYSQL_RES* res;
            ~Free() { mysql_free_result(res); }
        } freeing{res};
        fields(describe(res));
        const int count = int(mysql_num_fields(res));
        while (MYSQL_ROW values = mysql_fetch_row(res)) {
            // What was handed on cannot be taken back: sent again, the rows would come twice.
            m_mayHaveWritten = true;
            row(StreamedRow{values, mysql_fetch_lengths(res), count});
        }
        if (mysql_errno(m_mysql) != 0)
            raiseFromConnection(sql);
    }

    [[noreturn]] void raiseFromConnection(const QString& statement)
    {
        raise(mysql_errno(m_mysql), mysql_sqlstate(m_mysql), mysql_error(m_mysql), statement);
    }

    [[noreturn]] void raiseFromStatement(MYSQL_STMT* stmt, const QString& statement)
    {
        raise(mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt), statement);
    }

    MYSQL_STMT* prepared(const QString& sql)
    {
        if (MYSQL_STMT* stmt = m_statements.value(sql))
            return stmt;
        if (m_statements.size() >= 200) {
            for (MYSQL_STMT* old : std::as_const(m_statements))
                mysql_stmt_close(old);
            m_statements.clear();
        }
        MYSQL_STMT* stmt = mysql_stmt_init(m_mysql);
        if (!stmt)
            raiseFromConnection(sql);
        const QByteArray text = sql.toUtf8();
        if (mysql_stmt_prepare(stmt, text.constData(), text.size()) != 0) {
            const unsigned code = mysql_stmt_errno(stmt);
            const QByteArray state = mysql_stmt_sqlstate(stmt);
            const QByteArray message = mysql_stmt_error(stmt);
            mysql_stmt_close(stmt);
            raise(code, state.constData(), message.constData(), sql);
        }
        m_statements.insert(sql, stmt);
        return stmt;
    }

    static QVector<FieldInfo> describe(MYSQL_RES* meta)
    {
        QVector<FieldInfo> fields;
        const unsigned count = mysql_num_fields(meta);
        const MYSQL_FIELD* f = mysql_fetch_fields(meta);
        for (unsigned i = 0; i < count; ++i) {
            FieldInfo info;
            info.name = QString::fromUtf8(f[i].name, f[i].name_length);
            info.table = QString::fromUtf8(f[i].table, f[i].table_length);
            info.orgTable = QString::fromUtf8(f[i].org_table, f[i].org_table_length);
            info.orgName = QString::fromUtf8(f[i].org_name, f[i].org_name_length);
            info.kind = kindOf(f[i].type);
            info.primaryKey = f[i].flags & PRI_KEY_FLAG;
            info.autoIncrement = f[i].flags & AUTO_INCREMENT_FLAG;
            info.binary = f[i].charsetnr == 63 && kindOf(f[i].type) == FieldKind::Text;
            fields << info;
        }
        return fields;
    }

    ResultSet run(const QString& sql, const QVector<QVariant>& values)
    {
        try {
            return runPrepared(sql, values);
        } catch (const DbError& e) {
            // A table changed (a column added by an upgrade) after the statement was prepared:
            // the server answers with the new columns, which the client refuses for the old
            // statement. A read is prepared anew and asked once more; nothing was written.
            if (e.code() != CR_NEW_STMT_METADATA || !onlyReads(sql))
                throw;
            if (MYSQL_STMT* stale = m_statements.take(sql))
                mysql_stmt_close(stale);
            return runPrepared(sql, values);
        }
    }

    ResultSet runPrepared(const QString& sql, const QVector<QVariant>& values)
    {
        // The answer to a statement prepare cannot carry an error that belongs to the
        // transaction: a cluster node that threw the transaction away just then answers the
        // prepare OK and goes on outside any transaction. The statement would then commit on its
        // own, so the server is asked before it runs.
        const bool preparedInTransaction = m_inTransaction && !m_statements.contains(sql);
        MYSQL_STMT* stmt = prepared(sql);
        if (preparedInTransaction && !serverSaysInTransaction())
            loseTransaction(sql);
        if (mysql_stmt_param_count(stmt) != unsigned(values.size()))
            throw DbError(QStringLiteral("The statement expects %1 values but was given %2.")
                              .arg(mysql_stmt_param_count(stmt)).arg(values.size()),
                          0, {}, sql);
        ParamBuffers params(values);
        if (!values.isEmpty() && mysql_stmt_bind_param(stmt, params.binds.data()) != 0)
            raiseFromStatement(stmt, sql);
        // A read is a statement that reads by its first word and returns rows.
        m_mayHaveWritten = !(onlyReads(sql) && mysql_stmt_field_count(stmt) > 0);
        if (mysql_stmt_execute(stmt) != 0)
            raiseFromStatement(stmt, sql);

        ResultSet result;
        MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
        if (!meta) {
            result.affectedRows = qint64(mysql_stmt_affected_rows(stmt));
            result.insertId = qint64(mysql_stmt_insert_id(stmt));
            return result;
        }
        result.fields = describe(meta);
        mysql_free_result(meta);
        if (mysql_stmt_store_result(stmt) != 0)
            raiseFromStatement(stmt, sql);
        ResultBuffers row(result.fields);
        if (mysql_stmt_bind_result(stmt, row.binds.data()) != 0) {
            mysql_stmt_free_result(stmt);
            raiseFromStatement(stmt, sql);
        }
        result.rows.reserve(qsizetype(mysql_stmt_num_rows(stmt)));
        for (;;) {
            const int rc = mysql_stmt_fetch(stmt);
            if (rc == MYSQL_NO_DATA)
                break;
            if (rc == 1) {
                mysql_stmt_free_result(stmt);
                raiseFromStatement(stmt, sql);
            }
            QVector<QVariant> values(result.fields.size());
            try {
                for (qsizetype c = 0; c < values.size(); ++c)
                    values[c] = row.value(stmt, size_t(c));
            } catch (const DbError&) {
                mysql_stmt_free_result(stmt);   // the statement stays usable for the next request
                throw;
            }
            result.rows << values;
        }
        mysql_stmt_free_result(stmt);
        return result;
    }

    ServerSettings m_settings;
    QList<ServerAddress> m_servers;  // as the settings list them, never empty
    qsizetype m_current = 0;         // the server of the open connection, or of the last one
    qsizetype m_next = 0;            // where the next connect starts looking
    MYSQL* m_mysql = nullptr;
    bool m_inTransaction = false;
    bool m_lost = false;             // the server threw our transaction away; not rolled back yet
    bool m_mayHaveWritten = false;   // the request now running has gone out and may write
    Session m_session;               // the session of the open connection
    Session m_lostSession;           // the session of a connection lost since, still to be ended
    QHash<QString, MYSQL_STMT*> m_statements;
};

} // namespace

std::unique_ptr<Connection> Connection::openMariaDb(const ServerSettings& settings)
{
    BusyGuard busy;
    return std::make_unique<MariaDbConnection>(settings);
}

} // namespace db
