#pragma once

#include <QByteArray>

// What the data layer asks of the operating system and its C library, one file per platform.

namespace db {

// A query buffers its whole result, and a list read again frees the result before it just
// before the new one arrives. Where the C library hands freed memory back to the system at once,
// the next result of the same size takes it back page by page, each page faulted in and cleared:
// for a list of 10,000 rows that cost the program about three times as much as turning the rows
// into values (16 ms against 6 ms). Up to 64 MiB of freed memory is kept for the next result.
void keepFreedMemoryForTheNextResult();

// Whether an idle connection's socket has something to read or is hung up. A server sends
// nothing unasked to an idle client except the notice that it is closing the connection (killed,
// idle too long, shutting down) and then the end of the stream, so either means the session has
// ended. A socket that cannot be asked counts as ended.
bool idleSocketEnded(long long socket);

// The folder the client library loads an authentication plugin from, when a server asks for one
// it does not hold itself; empty for the library's own. The library's own folder is fixed when it
// is built: on Windows that is a path on the current drive that any user could create and fill
// with a plugin of theirs, so there the plugins are taken from the program's own folder.
QByteArray clientPluginFolder();

} // namespace db
