#pragma once

#include "platform/data/Connection.h"

#include <QString>

#include <memory>

// Databases on the private server of the test run. Each test case makes its own, filled from
// the schema and the chart of objects, so no test sees another's rows.
namespace testsupport {

// Root on the test server (its socket, or 127.0.0.1 where there is none); `database` may be empty.
db::ServerSettings serverSettings(const QString& database = {});

// Drops and re-creates `name`, loads schema.sql and objects.sql into it, and returns the
// settings that reach it.
db::ServerSettings freshDatabase(const QString& name);

// A fresh database named after the running test function (and its data row).
db::ServerSettings freshDatabaseForCurrentTest();

std::unique_ptr<db::Connection> connect(const db::ServerSettings& settings);

// Writes an "Orvane Accounting.ini" for these settings into `folder`, with test peppers and
// addresses; returns its path.
QString writeSettingsFile(const QString& folder, const db::ServerSettings& settings);

} // namespace testsupport
