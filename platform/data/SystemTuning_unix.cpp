/*
 * Tunes glibc's allocator and polls sockets for the data layer; the plugin folder stays empty
 * here.
 */
#include "SystemTuning.h"

#include <poll.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace db {

void keepFreedMemoryForTheNextResult()
{
#if defined(__GLIBC__)
    static const int kept = mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    (void)kept;
#endif
}

bool idleSocketEnded(long long socket)
{
    pollfd probe{};
    probe.fd = int(socket);
    if (probe.fd < 0)
        return true;
    probe.events = POLLIN;
    // The zero timeout returns at once; a hang-up or error is reported without being asked for.
    return ::poll(&probe, 1, 0) > 0;
}

QByteArray clientPluginFolder()
{
    return {};
}

} // namespace db
