#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace db {

// One server the program may reach: a host over TCP at a port, or a Unix socket by its path.
struct ServerAddress {
    QString host;        // host name or address, or the socket's path (beginning with '/')
    unsigned port = 0;   // 0: none given with the host

    bool isSocket() const { return host.startsWith(QLatin1Char('/')); }
    bool operator==(const ServerAddress&) const = default;
};

// The servers of a `Server` setting, in the order they are tried: one or more, separated by
// commas, each a socket path, "host", "host:port" or "[IPv6 address]:port" (an IPv6 address
// without brackets takes no port). Blanks around each are ignored. A host without a port gets
// `defaultPort` (0 when the setting gives none). Empty when the text names no usable server: an
// empty entry, a port that is not a whole number from 1 to 65535, an unclosed bracket.
std::optional<QList<ServerAddress>> serverAddresses(const QString& server, unsigned defaultPort = 0);

// "host:port" or the socket path, as a message names a server.
QString describe(const ServerAddress& address);

} // namespace db
