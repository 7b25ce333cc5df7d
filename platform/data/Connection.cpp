#include "Connection.h"

#include "NamedParameters.h"

#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

#include <thread>
#include <vector>

namespace db {

QString Connection::quoteName(const QString& name) const
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

void Connection::stream(const QString& sql, const std::function<void(const QVector<FieldInfo>&)>& fields,
                        const std::function<void(const StreamedRow&)>& row)
{
    const ResultSet result = execute(sql, {});
    fields(result.fields);
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<unsigned long> lengths;
    for (const QVector<QVariant>& stored : result.rows) {
        texts.assign(size_t(stored.size()), {});
        values.assign(size_t(stored.size()), nullptr);
        lengths.assign(size_t(stored.size()), 0);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            if (!stored[i].isValid())
                continue;
            texts[size_t(i)] = stored[i].toString().toUtf8();
            values[size_t(i)] = texts[size_t(i)].constData();
            lengths[size_t(i)] = (unsigned long)(texts[size_t(i)].size());
        }
        row(StreamedRow{values.data(), lengths.data(), int(stored.size())});
    }
}

void Connection::beginSnapshot()
{
    beginTransaction();
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.beginTransaction();
}

Transaction::~Transaction()
{
    // Called also when the transaction is already over: a connection that saw its transaction
    // thrown away refuses every request until the one who began it has rolled back.
    if (m_done)
        return;
    try {
        m_connection.rollback();
    } catch (const DbError&) {
        // The connection is gone; the server has already rolled the transaction back.
    }
}

void Transaction::commit()
{
    m_connection.commit();
    m_done = true;
}

void pauseBeforeAttempt(int attempt)
{
    QThread::msleep(QRandomGenerator::global()->bounded(10u << std::clamp(attempt, 1, 6)));
}

namespace {
BusyHook installedHook = nullptr;
// The wait cursor is the user interface's: a request on another thread (a test's second desktop,
// say) leaves it alone.
std::thread::id hookThread;
thread_local int busyDepth = 0;

bool onHookThread()
{
    return installedHook && std::this_thread::get_id() == hookThread;
}
} // namespace

void setBusyHook(BusyHook hook)
{
    installedHook = hook;
    hookThread = std::this_thread::get_id();
}

BusyHook busyHook()
{
    return installedHook;
}

BusyGuard::BusyGuard()
{
    if (busyDepth++ == 0 && onHookThread())
        installedHook(true);
}

BusyGuard::~BusyGuard()
{
    if (--busyDepth == 0 && onHookThread())
        installedHook(false);
}

void runScript(Connection& connection, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read %1").arg(path));
    for (const QString& statement : splitStatements(QString::fromUtf8(file.readAll())))
        connection.executeDirect(statement);
}

} // namespace db
