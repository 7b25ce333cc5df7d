#include "SystemTuning.h"

#include <QCoreApplication>
#include <QDir>

#include <winsock2.h>

namespace db {

// The C runtime's heap keeps freed memory for reuse already.
void keepFreedMemoryForTheNextResult() {}

bool idleSocketEnded(long long socket)
{
    if (SOCKET(socket) == INVALID_SOCKET)
        return true;
    WSAPOLLFD probe{};
    probe.fd = SOCKET(socket);
    probe.events = POLLRDNORM;
    return WSAPoll(&probe, 1, 0) != 0;
}

QByteArray clientPluginFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toLocal8Bit();
}

} // namespace db
