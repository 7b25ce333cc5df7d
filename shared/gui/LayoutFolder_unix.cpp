#include "Layout.h"

#include "shared/AppTitle.h"

#include <QDir>
#include <QStandardPaths>

QString LocalDrive()
{
    return QDir::rootPath().left(1);
}

// No drive of Windows' own here: the user's data folder takes the place of the drive's root.
QString LayoutFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + AppTitle
        + u'/';
}
