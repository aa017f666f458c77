#include "platform/Bundle.h"

#include "model/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QXmlStreamReader>

namespace tandril {

namespace {

// <plist><dict><key>CFBundleIdentifier</key><string>com.example.Editor</string>…</dict></plist>
// Only the top-level dictionary's text values are read; every other value is skipped whole.
std::optional<QMap<QString, QString>> readTopLevelStrings(QIODevice& device) {
    QXmlStreamReader reader(&device);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dict"))
        return std::nullopt;
    QMap<QString, QString> strings;
    std::optional<QString> key;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("key")) {
            key = reader.readElementText();
        } else if (key && reader.name() == QLatin1String("string")) {
            strings.insert(*key, reader.readElementText());
            key.reset();
        } else {
            reader.skipCurrentElement();
            key.reset();
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return strings;
}

std::optional<QString> valueOf(const QMap<QString, QString>& strings, const char* key) {
    const auto found = strings.constFind(QLatin1String(key));
    if (found == strings.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<BundleInfo> LinuxBundle::open(const QString& path) const {
    // A folder named with a trailing slash is the same folder.
    const QFileInfo folder(QDir::cleanPath(path));
    if (path.isEmpty() || !folder.isDir() ||
        folder.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Only a regular file is read: the folder is the user's to name, and a FIFO or a device there would
    // hold the caller for good.
    const std::unique_ptr<QFile> information =
        openRegularFile(QDir(path).filePath(QStringLiteral("Contents/Info.plist")), SymbolicLinks::follow);
    if (!information)
        return std::nullopt;
    // An information file that does not read as a property list leaves the bundle without its keys.
    const auto strings = readTopLevelStrings(*information).value_or(QMap<QString, QString>{});
    return BundleInfo{valueOf(strings, "CFBundleIdentifier"), valueOf(strings, "CFBundleDisplayName"),
                      valueOf(strings, "CFBundleName"), valueOf(strings, "CFBundleExecutable")};
}

} // namespace tandril
