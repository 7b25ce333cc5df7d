/*
 * Fills what() with the message as UTF-8 and keeps the QString original for message().
 */
#include "DbError.h"

namespace db {

DbError::DbError(const QString& message, int code, const QString& sqlState, const QString& statement)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
    , m_sqlState(sqlState)
    , m_statement(statement)
{
}

} // namespace db
