#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <QStringList>

// Rows and sessions the data layer suites read and make on the test server.
namespace datacases {

// The server's id of the session `c` is.
qint64 connectionId(db::Connection& c);
// The companies stored, counted over a connection of its own.
int companyCount(const db::ServerSettings& settings);
// Their names, in the order of their ids.
QStringList companyNames(const db::ServerSettings& settings);
void insertCompany(db::Connection& c, const QString& name);

// The entries the tests' lines belong to: the server refuses a line whose entry does not exist.
extern const char* const InsertHeadersText;

} // namespace datacases
