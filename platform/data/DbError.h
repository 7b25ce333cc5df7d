#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the data layer. The text never holds a password: connection errors carry
// the server's own message, statements carry '?' where typed values went.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int code = 0, const QString& sqlState = {},
            const QString& statement = {});

    QString message() const { return m_message; }
    int code() const { return m_code; }
    QString sqlState() const { return m_sqlState; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    int m_code;
    QString m_sqlState;
    QString m_statement;
};

// The connection dropped inside a transaction, could not be re-established, or dropped after a
// request that may write had gone out: the server has rolled the transaction back, or may or
// may not have run the request, so the caller's own rollback path and message must run.
class ConnectionLost : public DbError {
public:
    using DbError::DbError;
};

// The server is a cluster node cut off from the cluster's majority, or not yet in step with it:
// it refused the request without running any of it, and another node may take it.
class NodeNotReady : public ConnectionLost {
public:
    using ConnectionLost::ConnectionLost;
};

// A unique key refused a row (MariaDB error 1062, SQLite constraint).
class DuplicateKey : public DbError {
public:
    using DbError::DbError;
};

// The server chose this transaction as a deadlock victim (1213): it has been rolled back, and
// running it again at once usually succeeds.
class Deadlock : public DbError {
public:
    using DbError::DbError;
};

// The server threw away the transaction this side had begun, whether or not it said so at the
// time: another cluster node's write to the same rows came first (the answer to a statement
// prepare cannot carry that news, and the session goes on outside any transaction), or the
// transaction ended under a statement. Nothing of it is committed by this side: the statements
// after the loss are not sent, nor is the COMMIT. A kind of deadlock: the whole save may be run
// again at once.
class TransactionLost : public Deadlock {
public:
    using Deadlock::Deadlock;
};

// A row this transaction needs stayed locked by another session for the whole lock wait (1205),
// or the server did not answer within the read timeout. Either way something else holds up the
// work, and running it again at once would only wait as long again.
class ServerBusy : public DbError {
public:
    using DbError::DbError;
};

// The server did not answer a request within the read timeout: the connection is given up, as a
// lost one is; whether the request ran is not known.
class NoAnswer : public ConnectionLost {
public:
    using ConnectionLost::ConnectionLost;
};

} // namespace db
