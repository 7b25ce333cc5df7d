#pragma once

#include "platform/data/Connection.h"

#include <QList>
#include <QStringList>

// Every row of a statement, each cell as text ("NULL" for a NULL).
QList<QStringList> storedRows(db::Connection& c, const QString& sql);

// The rules of invariants.sql with what breaks each, as "rule: cells"; empty when all hold.
QStringList invariantViolations(db::Connection& c);
