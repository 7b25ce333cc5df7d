#include "Connection.h"

#include "NamedParameters.h"

#include <QFile>

namespace db {

QString Connection::quoteName(const QString& name) const
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.beginTransaction();
}

Transaction::~Transaction()
{
    if (m_done || !m_connection.inTransaction())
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

namespace {
BusyHook installedHook = nullptr;
int busyDepth = 0;
} // namespace

void setBusyHook(BusyHook hook)
{
    installedHook = hook;
}

BusyHook busyHook()
{
    return installedHook;
}

BusyGuard::BusyGuard()
{
    if (busyDepth++ == 0 && installedHook)
        installedHook(true);
}

BusyGuard::~BusyGuard()
{
    if (--busyDepth == 0 && installedHook)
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
