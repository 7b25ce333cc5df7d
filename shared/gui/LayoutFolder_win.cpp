#include "Layout.h"

#include "shared/AppTitle.h"

#include <windows.h>

QString LocalDrive()
{
    wchar_t folder[MAX_PATH];
    if (GetWindowsDirectoryW(folder, MAX_PATH) > 0)
        return QString(QChar(folder[0]));
    return QStringLiteral("C");
}

QString LayoutFolder()
{
    return LocalDrive() + QStringLiteral(":\\") + AppTitle + QStringLiteral("\\");
}
