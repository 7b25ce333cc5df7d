#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// schema.sql read as its parts: everything before the first "-- Version N:" line is version 1,
// each such line begins what version N added, and "-- Version stamp:" begins the statement that
// records the last version in a database made from the whole file.
class SchemaScript {
public:
    // Throws std::runtime_error when the parts are not numbered 2, 3, ... in order, or the
    // stamp is missing.
    explicit SchemaScript(const QString& text);

    const QString& text() const { return m_text; }
    int latestVersion() const { return int(m_parts.size()); }
    // The statements of the part that brought a database to `version` (1: the first tables).
    QStringList statements(int version) const;
    // Every table and trigger the whole file makes, in file order.
    QStringList tables() const;
    QStringList triggers() const;

    // The name a CREATE TABLE or CREATE TRIGGER statement makes; empty for any other statement.
    static QString createdTable(const QString& statement);
    static QString createdTrigger(const QString& statement);
    // Whether the statement is an ALTER TABLE, which in this file only adds indexes and columns
    // (the last, which the server adds in place) and drops indexes.
    static bool changesIndexes(const QString& statement);

private:
    QString m_text;
    QMap<int, QString> m_parts;
};
