/*
 * Reads single values from an INI file on demand and turns them into checked settings. The object
 * holds only the file's path: lookups go through value(), which opens the file anew and throws
 * SettingsError when the file or the key is missing. filledValue() adds the rule that the text may
 * not be empty, and unusable() words the error for a value outside its range or choices.
 * database() combines them, letting the server list decide which further keys must be present.
 */
#include "Settings.h"

#include "Checks.h"
#include "MainDir.h"

#include "platform/data/ServerAddresses.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

SettingsError::SettingsError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

const QString DatabaseSection = QStringLiteral("Database");

} // namespace

Settings::Settings(const QString& iniPath) : m_path(iniPath) {}

Settings Settings::fromProgramFolder()
{
    // MainDir(true) ends in a separator, so the name can be appended as it is.
    return Settings(MainDir(true) + fileName());
}

QString Settings::value(const QString& section, const QString& key) const
{
    const QString file = QDir::toNativeSeparators(m_path);
    // QSettings treats a file that does not exist as an empty one, without an error; unchecked, it
    // would be reported below as a missing key.
    if (!QFileInfo(m_path).isFile())
        throw SettingsError(QStringLiteral("The settings file %1 could not be found.").arg(file));
    const QSettings ini(m_path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw SettingsError(QStringLiteral("The settings file %1 could not be read.").arg(file));
    // QSettings addresses a key inside a section by a slash: Port under [Database] is
    // "Database/Port".
    const QString name = section + u'/' + key;
    if (!ini.contains(name))
        throw SettingsError(QStringLiteral("The settings file %1 has no [%2] %3.")
                                .arg(file, section, key));
    // An unquoted value with commas in it comes back as a list of its pieces.
    const QVariant value = ini.value(name);
    // An unquoted `one, two` arrives as two pieces and leaves as "one,two"; the blank went when
    // the line was split.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

QString Settings::filledValue(const QString& section, const QString& key) const
{
    // A missing key has already thrown inside value(), so empty text here means the key is present
    // with nothing after it.
    const QString text = value(section, key);
    if (text.isEmpty())
        throw SettingsError(QStringLiteral("The settings file %1 gives no value for [%2] %3.")
                                .arg(QDir::toNativeSeparators(m_path), section, key));
    return text;
}

// Returns the error instead of throwing it, so the `throw` stands visibly at the place where the
// check fails.
SettingsError Settings::unusable(const QString& section, const QString& key,
                                 const QString& rule) const
{
    return SettingsError(QStringLiteral("In the settings file %1, [%2] %3 must be %4.")
                             .arg(QDir::toNativeSeparators(m_path), section, key, rule));
}

db::ServerSettings Settings::database() const
{
    db::ServerSettings server;
    server.server = filledValue(DatabaseSection, QStringLiteral("Server"));
    const std::optional<QList<db::ServerAddress>> servers = db::serverAddresses(server.server);
    if (!servers)
        throw unusable(DatabaseSection, QStringLiteral("Server"),
                       QStringLiteral("one or more servers separated by commas (the whole value in double quotes), "
                                      "each a host name, host:port or the path of a socket"));
    const auto overTcp = [](const db::ServerAddress& address) { return !address.isSocket(); };
    const auto withoutPort = [](const db::ServerAddress& address) { return !address.isSocket() && address.port == 0; };
    const bool onlySockets = std::none_of(servers->begin(), servers->end(), overTcp);
    // Port is read only when some TCP address lacks its own. "db1:3307,db2" needs it because of
    // db2; "db1:3307" alone does not, and server.port then keeps its default.
    if (std::any_of(servers->begin(), servers->end(), withoutPort)) {
        const std::optional<qint32> port = TextToInt32(filledValue(DatabaseSection, QStringLiteral("Port")));
        if (!port || *port < 1 || *port > 65535)
            throw unusable(DatabaseSection, QStringLiteral("Port"),
                           QStringLiteral("a whole number from 1 to 65535"));
        server.port = unsigned(*port);
    }
    // The default already in the structure is handed in as the fallback, so leaving the key out
    // changes nothing.
    server.readTimeout = optionalSeconds(QStringLiteral("ReadTimeout"), server.readTimeout);
    server.lockWaitTimeout = optionalSeconds(QStringLiteral("LockWaitTimeout"), server.lockWaitTimeout);
    server.database = filledValue(DatabaseSection, QStringLiteral("Database"));
    server.userName = filledValue(DatabaseSection, QStringLiteral("User_Name"));
    // A database account may have an empty password, but the key must be there.
    server.password = value(DatabaseSection, QStringLiteral("Password"));

    // A local socket never leaves the machine, so only servers reached over TCP need TLS settings.
    if (onlySockets) {
        // Returning here keeps TlsMode and TlsCaFile unread, so a setup with sockets only may omit
        // both. A single TCP server in the list makes them count again.
        server.tlsMode = QStringLiteral("off");
        return server;
    }
    server.tlsMode = filledValue(DatabaseSection, QStringLiteral("TlsMode"));
    if (server.tlsMode != QLatin1String("off") && server.tlsMode != QLatin1String("verify"))
        throw unusable(DatabaseSection, QStringLiteral("TlsMode"), QStringLiteral("off or verify"));
    if (server.tlsMode == QLatin1String("verify"))
        server.tlsCaFile = filledValue(DatabaseSection, QStringLiteral("TlsCaFile"));
    return server;
}

unsigned Settings::optionalSeconds(const QString& key, unsigned otherwise) const
{
    // Looked up here first because value() throws on a missing key, which is allowed for these. A
    // key that is present gets no such leniency: 1 and 3600 pass, while 0 or 3601 throws instead
    // of falling back.
    const QSettings ini(m_path, QSettings::IniFormat);
    if (!ini.contains(DatabaseSection + u'/' + key))
        return otherwise;
    const std::optional<qint32> seconds = TextToInt32(value(DatabaseSection, key));
    if (!seconds || *seconds < 1 || *seconds > 3600)
        throw unusable(DatabaseSection, key, QStringLiteral("a whole number of seconds from 1 to 3600"));
    return unsigned(*seconds);
}

PepperCores Settings::pepperCores() const
{
    const QString section = QStringLiteral("Digest");
    // Braced values are evaluated from left to right, so when both keys are missing the error
    // names ShortPepperCore.
    return {filledValue(section, QStringLiteral("ShortPepperCore")),
            filledValue(section, QStringLiteral("LongPepperCore"))};
}

QString Settings::helpSiteBaseAddress() const
{
    return filledValue(QStringLiteral("Web"), QStringLiteral("HelpSiteBaseAddress"));
}

QString Settings::bibleSiteBaseAddress() const
{
    return filledValue(QStringLiteral("Web"), QStringLiteral("BibleSiteBaseAddress"));
}

QString Settings::downloadBaseAddress() const
{
    return filledValue(QStringLiteral("Updater"), QStringLiteral("DownloadBaseAddress"));
}

QString Settings::publisherPublicKey() const
{
    return filledValue(QStringLiteral("Updater"), QStringLiteral("PublisherPublicKey"));
}
