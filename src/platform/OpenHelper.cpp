/*
 * Names the helper beside the running executable, without checking that it exists.
 */
#include "platform/OpenHelper.h"

#include <QCoreApplication>
#include <QDir>

namespace tandril::OpenHelper {

QString path() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tandril-open"));
}

} // namespace tandril::OpenHelper
