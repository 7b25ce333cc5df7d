/*
 * Sends a document's path to the installed hook, or to the desktop when there is none.
 */
#include "OpenDocument.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<bool(const QString&)>& openDocumentHook()
{
    // Built on first use, so static initialisers elsewhere can already install a hook.
    static std::function<bool(const QString&)> installed;
    return installed;
}

} // namespace

void setOpenDocumentHook(std::function<bool(const QString& path)> hook)
{
    openDocumentHook() = std::move(hook);
}

bool OpenDocument(const QString& path)
{
    if (openDocumentHook())
        return openDocumentHook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
