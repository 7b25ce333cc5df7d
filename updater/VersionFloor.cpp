/*
 * Keeps one row per file name in a table of the local store, and reads the setup program's version
 * list. Nothing is cached: each lookup or raise runs its own query, so the connection passed in
 * must outlive the object.
 */
#include "VersionFloor.h"

#include "PlainFileName.h"
#include "platform/data/Query.h"

#include <QRegularExpression>

VersionFloor::VersionFloor(db::Connection& local) : m_local(&local)
{
    m_local->executeDirect(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `version floor` ("
        "`file name` TEXT PRIMARY KEY NOT NULL, "
        "version INTEGER NOT NULL)"));
}

qint64 VersionFloor::of(const QString& fileName) const
{
    db::Query floor(*m_local);
    floor.sql() << QStringLiteral("SELECT version FROM `version floor`")
                << QStringLiteral("WHERE `file name` = :name");
    floor.bind(QStringLiteral("name"), fileName);
    floor.open();
    // A file without a row has floor 0, which holds back no version of 0 or more.
    return floor.eof() ? 0 : floor.fieldByName(QStringLiteral("version")).asInteger();
}

void VersionFloor::raise(const QString& fileName, qint64 version)
{
    db::Query floor(*m_local);
    // One statement inserts a new name or keeps the higher version of a known one: raising 7 to 5
    // leaves 7.
    floor.sql() << QStringLiteral("INSERT INTO `version floor` (`file name`, version)")
                << QStringLiteral("VALUES (:name, :version)")
                << QStringLiteral("ON CONFLICT (`file name`) DO UPDATE")
                << QStringLiteral("SET version = MAX(version, excluded.version)");
    floor.bind(QStringLiteral("name"), fileName);
    floor.bind(QStringLiteral("version"), version);
    floor.execute();
}

QList<std::pair<QString, qint64>> parseInstalledVersions(const QByteArray& text)
{
    // At most 18 digits are taken, so toLongLong cannot overflow; the optional carriage return
    // admits Windows line ends.
    static const QRegularExpression line(QStringLiteral("^(\\S+) ([1-9][0-9]{0,17})\\r?$"));
    QList<std::pair<QString, qint64>> versions;
    for (const QByteArray& bytes : text.split('\n')) {
        const auto match = line.match(QString::fromUtf8(bytes));
        if (match.hasMatch() && isPlainFileName(match.captured(1)))
            versions.append({match.captured(1), match.captured(2).toLongLong()});
    }
    return versions;
}
