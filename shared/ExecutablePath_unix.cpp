/*
 * Resolves the kernel's link to the running executable, then drops the file name.
 */
#include "ExecutablePath.h"

#include <QFileInfo>

QString ExecutableFolderFromSystem()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}
