/*
 * Opens an address through the desktop, unless a hook is installed; the hook then receives the
 * address and the desktop is not asked.
 */
#include "Browse.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<void(const QString&)>& browseHook()
{
    static std::function<void(const QString&)> installed;
    return installed;
}

} // namespace

void setBrowseHook(std::function<void(const QString& URL)> hook)
{
    browseHook() = std::move(hook);
}

void Browse(const QString& URL)
{
    if (browseHook()) {
        browseHook()(URL);
        return;
    }
    QDesktopServices::openUrl(QUrl(URL));
}
