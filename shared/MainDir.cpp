#include "MainDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>

#include <iterator>
#endif

namespace {

// The executable's own path is known to the application object; before one exists (or in a
// tool without one) the operating system is asked directly.
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
#endif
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
