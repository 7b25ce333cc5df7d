#include "MainDir.h"

#include "ExecutablePath.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The executable's own path is known to the application object; before one exists (or in a
// tool without one) the operating system is asked directly.
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return ExecutableFolderFromSystem();
}

} // namespace

QString MainDir(bool MetSlash)
{
    QString folder = QDir::fromNativeSeparators(executableFolder());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!MetSlash)
        folder.chop(1);
    return QDir::toNativeSeparators(folder);
}
