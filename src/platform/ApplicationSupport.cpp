/*
 * Builds folder paths under the user's generic data location and, on request, makes them on disk.
 * subdirectory() starts from directory(), so an unknown location throws PlatformError there as
 * well.
 */
#include "platform/ApplicationSupport.h"

#include "model/Failures.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tandril::ApplicationSupport {
namespace {

void makeFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return;
    // The path is looked at again after mkpath, so returning normally means that a folder stands
    // there.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw PlatformError(
            QStringLiteral("The folder “%1” couldn’t be created.").arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString directory(bool create) {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (path.isEmpty())
        throw PlatformError(QStringLiteral("The Application Support folder couldn’t be found."));
    if (create)
        makeFolder(path);
    return path;
}

QString subdirectory(const QStringList& components, bool create) {
    QString path = directory(create);
    for (const QString& component : components)
        path += QLatin1Char('/') + component;
    if (create)
        makeFolder(path);
    return path;
}

} // namespace tandril::ApplicationSupport
