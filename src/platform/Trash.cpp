#include "platform/Trash.h"

#include "model/Failures.h"
#include "platform/ApplicationSupport.h"

#include <QFile>
#include <QFileInfo>

namespace tandril {

Trash::~Trash() = default;

void SystemTrash::moveToTrash(const QString& path) {
    // QFile reports no reason of its own for a static call, so the two causes a user can act on are named.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        throw PlatformError(QStringLiteral("“%1” couldn’t be moved to the Trash because it doesn’t exist.")
                                .arg(QFileInfo(path).fileName()));
    // Qt makes only the last folder of the user's trash, so on a fresh account without a data folder it
    // would fall back to a trash at the top of the file system, or fail.
    try {
        ApplicationSupport::directory(true);
    } catch (const PlatformError&) {
    }
    QFile file(path);
    if (!file.moveToTrash())
        throw PlatformError(QStringLiteral("“%1” couldn’t be moved to the Trash. %2")
                                .arg(QFileInfo(path).fileName(), file.errorString())
                                .trimmed());
}

} // namespace tandril
