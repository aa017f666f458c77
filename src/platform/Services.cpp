/*
 * Performs one service, known by its exact name, with the first URL on the pasteboard, which has
 * to be an existing local folder; later URLs are ignored.
 */
#include "platform/Services.h"

#include "platform/DesktopApplications.h"
#include "platform/Pasteboard.h"

#include <QFileInfo>
#include <QUrl>

namespace tandril {

bool LinuxServices::perform(const QString& serviceName, Pasteboard& pasteboard) {
    if (serviceName != QLatin1String("New Ghostty Window Here"))
        return false;
    const QList<QUrl> urls = pasteboard.urls();
    if (urls.isEmpty() || !urls.first().isLocalFile() || !QFileInfo(urls.first().toLocalFile()).isDir())
        return false;
    const auto ghostty = DesktopApplications::locate(QStringLiteral("com.mitchellh.ghostty"));
    if (!ghostty)
        return false;
    // launch() returns a message only on failure, so no value means success.
    return !DesktopApplications::launch(*ghostty, {}, urls.first().toLocalFile());
}

} // namespace tandril
