/*
 * Reads a comma-separated server setting into a list of addresses and formats an address for
 * messages. Entries are trimmed and parsed one by one in their written order, and a single
 * unusable entry makes the whole result empty instead of shortening the list.
 */
#include "ServerAddresses.h"

namespace db {

namespace {

std::optional<unsigned> portNumber(const QString& text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // toUInt takes a leading '+' and blanks; a port is digits only.
    for (const QChar c : text)
        if (!c.isDigit())
            return std::nullopt;
    // Empty text passes the digit loop and is refused here, because toUInt failed on it.
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<ServerAddress> oneAddress(const QString& entry, unsigned defaultPort)
{
    if (entry.isEmpty())
        return std::nullopt;
    // The whole entry is the path, colons included.
    if (entry.startsWith(QLatin1Char('/')))
        return ServerAddress{entry, 0};
    if (entry.startsWith(QLatin1Char('['))) {
        const qsizetype close = entry.indexOf(QLatin1Char(']'));
        // Covers a missing bracket (-1) as well as an empty pair "[]" (1).
        if (close < 2)
            return std::nullopt;
        // For "[::1]:3307" the bracket closes at 4, which gives host "::1" and rest ":3307".
        const QString host = entry.mid(1, close - 1);
        const QString rest = entry.mid(close + 1);
        if (rest.isEmpty())
            return ServerAddress{host, defaultPort};
        if (!rest.startsWith(QLatin1Char(':')))
            return std::nullopt;
        const std::optional<unsigned> port = portNumber(rest.mid(1));
        if (!port)
            return std::nullopt;
        return ServerAddress{host, *port};
    }
    // More than one colon is an IPv6 address written without brackets: it carries no port.
    if (entry.count(QLatin1Char(':')) != 1)
        return ServerAddress{entry, defaultPort};
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    const std::optional<unsigned> port = portNumber(entry.mid(colon + 1));
    // A leading colon means there is no host, as in ":3306".
    if (colon == 0 || !port)
        return std::nullopt;
    return ServerAddress{entry.left(colon), *port};
}

} // namespace

std::optional<QList<ServerAddress>> serverAddresses(const QString& server, unsigned defaultPort)
{
    QList<ServerAddress> addresses;
    for (const QString& entry : server.split(QLatin1Char(','))) {
        const std::optional<ServerAddress> address = oneAddress(entry.trimmed(), defaultPort);
        if (!address)
            return std::nullopt;
        addresses << *address;
    }
    return addresses;
}

QString describe(const ServerAddress& address)
{
    if (address.isSocket())
        return address.host;
    // An IPv6 address gets its brackets back, so the port stays distinct: "[::1]:3306".
    const QString host = address.host.contains(QLatin1Char(':')) ? u'[' + address.host + u']' : address.host;
    return host + u':' + QString::number(address.port);
}

} // namespace db
