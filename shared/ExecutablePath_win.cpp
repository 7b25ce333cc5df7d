/*
 * Asks Windows for the executable's full path and keeps the folder part.
 */
#include "ExecutablePath.h"

#include <QFileInfo>

#include <windows.h>

#include <iterator>

QString ExecutableFolderFromSystem()
{
    // Windows paths stay below 32768 characters, so one fixed buffer is enough.
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
}
