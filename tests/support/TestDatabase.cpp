/*
 * Gives a test a newly built database on the test server: connects as root, drops and recreates
 * the database, loads two SQL scripts into it and returns settings that lead there. The test can
 * pass these settings to connect(), or have writeSettingsFile() put them into an ini file for code
 * that reads its settings from disk.
 */
#include "TestDatabase.h"


#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace testsupport {

db::ServerSettings serverSettings(const QString& database)
{
    db::ServerSettings s;
    s.server = QStringLiteral(ORVANE_TEST_SERVER);
    s.port = ORVANE_TEST_PORT;
    s.userName = QStringLiteral("root");
    s.database = database;
    s.tlsMode = QStringLiteral("off");
    return s;
}

std::unique_ptr<db::Connection> connect(const db::ServerSettings& settings)
{
    return db::Connection::openMariaDb(settings);
}

db::ServerSettings freshDatabase(const QString& name)
{
    // Connects without asking for `name`, which may not exist yet. The USE below makes it the
    // default database, where unqualified names in the scripts are resolved.
    auto admin = connect(serverSettings());
    const QString quoted = admin->quoteName(name);
    admin->executeDirect(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted));
    admin->executeDirect(QStringLiteral("CREATE DATABASE %1").arg(quoted));
    admin->executeDirect(QStringLiteral("USE %1").arg(quoted));
    db::runScript(*admin, QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/schema.sql"));
    db::runScript(*admin, QStringLiteral(ORVANE_SOURCE_DIR "/orvane/db/objects.sql"));
    return serverSettings(name);
}

// In an application tst_db, the function saves with the data tag "new row" gives
// tst_db_saves_new_row. MariaDB allows 64 characters in a database name, so a longer one is cut.
// Tests whose names come out alike share one database, which is rebuilt on each call.
db::ServerSettings freshDatabaseForCurrentTest()
{
    QString name = QCoreApplication::applicationName() + QLatin1Char('_')
                   + QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        name += QLatin1Char('_') + QString::fromUtf8(tag);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return freshDatabase(name.left(64));
}

QString writeSettingsFile(const QString& folder, const db::ServerSettings& settings)
{
    const QString path = folder + QStringLiteral("/Orvane Accounting.ini");
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Database/Server"), settings.server);
    ini.setValue(QStringLiteral("Database/Port"), settings.port);
    ini.setValue(QStringLiteral("Database/Database"), settings.database);
    ini.setValue(QStringLiteral("Database/User_Name"), settings.userName);
    ini.setValue(QStringLiteral("Database/Password"), settings.password);
    ini.setValue(QStringLiteral("Database/TlsMode"), settings.tlsMode);
    ini.setValue(QStringLiteral("Database/TlsCaFile"), settings.tlsCaFile);
    ini.setValue(QStringLiteral("Database/ReadTimeout"), settings.readTimeout);
    ini.setValue(QStringLiteral("Database/LockWaitTimeout"), settings.lockWaitTimeout);
    ini.setValue(QStringLiteral("Digest/ShortPepperCore"), QStringLiteral("abcd1234"));
    ini.setValue(QStringLiteral("Digest/LongPepperCore"), QStringLiteral("abcd efghij123"));
    ini.setValue(QStringLiteral("Web/HelpSiteBaseAddress"), QStringLiteral("https://help.example.test"));
    ini.setValue(QStringLiteral("Web/BibleSiteBaseAddress"), QStringLiteral("https://bible.example.test"));
    // Writes the values out before the path is returned, so that the caller can have the file read
    // at once.
    ini.sync();
    return path;
}

} // namespace testsupport
