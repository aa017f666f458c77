#include "platform/FileTypes.h"

#include <QMimeDatabase>

namespace tandril::FileTypes {

QString pathExtension(const QString& path) {
    QStringView name(path);
    while (name.endsWith(u'/'))
        name.chop(1);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toString();
}

bool isImageExtension(const QString& extension) {
    if (extension.isEmpty())
        return false;
    // Matching a bare name by its glob alone: an unknown extension gives no type at all rather than the
    // generic "application/octet-stream" that a content sniff falls back to.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (types.isEmpty())
        return false;
    return types.first().name().startsWith(QLatin1String("image/"));
}

} // namespace tandril::FileTypes
