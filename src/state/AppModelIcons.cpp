#include "state/AppModel.h"

#include "model/Failures.h"
#include "model/RegularFile.h"
#include "model/Text.h"
#include "platform/ApplicationSupport.h"
#include "state/Pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>

namespace tandril {
namespace {

// QSaveFile writes to a temporary file and puts it in place on commit(). If opening, writing or
// committing fails, the chain stops there, the target is left as it was, and the error text
// describes the step that failed.
void writeAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw PlatformError(QStringLiteral("The icon couldn’t be saved to “%1”: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// The stored map is outside input: a name such as "../../.bashrc" must never lead a load or a delete out
// of the icon folder.
bool isPlainFileName(const QString& name) {
    // "a.png" passes, while "../a.png" is refused for its slash and ".." by name.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

QString AppModel::repositoryIconsDirectory(bool create) {
    return ApplicationSupport::subdirectory({QStringLiteral("Tandril"), QStringLiteral("Repository Icons")},
                                            create);
}

void AppModel::loadRepositoryIcons() {
    repositoryIconFiles =
        platform.defaults->stringMap(repositoryIconFilesKey).value_or(QMap<QString, QString>());
    QString folder;
    try {
        folder = repositoryIconsDirectory(false);
    } catch (const Failure&) {
        return;
    }
    QMap<QString, QImage> icons;
    for (auto entry = repositoryIconFiles.cbegin(); entry != repositoryIconFiles.cend(); ++entry) {
        // A mapping whose file is gone stays: it is replaced when the icon is next set or removed.
        if (!isPlainFileName(entry.value()))
            continue;
        // Only a regular file is opened, never a link: a FIFO here would block the start for good.
        const std::unique_ptr<QFile> file =
            openRegularFile(QDir(folder).filePath(entry.value()), SymbolicLinks::refuse);
        if (!file)
            continue;
        if (std::optional<QImage> image = readPictureFitting(*file, repositoryIconPixels).picture)
            icons.insert(entry.key(), *std::move(image));
    }
    setRepositoryIcons(std::move(icons));
}

bool AppModel::setRepositoryIcon(const std::optional<QByteArray>& data, bool removeIcon) {
    if (!selectedRepositoryValue)
        return false;
    const QString path = selectedRepositoryValue->path;
    const std::optional<QString> oldName =
        repositoryIconFiles.contains(path) ? std::optional(repositoryIconFiles.value(path)) : std::nullopt;

    if (removeIcon) {
        repositoryIconFiles.remove(path);
        QMap<QString, QImage> icons = repositoryIconsValue;
        icons.remove(path);
        setRepositoryIcons(std::move(icons));
    } else if (data) {
        // The file keeps the data as handed; memory keeps only what is drawn.
        const FittedPicture read = readPictureFitting(*data, repositoryIconPixels);
        if (read.tooLarge) {
            setPresentedError(PresentedError::make(QStringLiteral("Repository Icon"),
                                                   pictureTooLargeMessage(*read.tooLarge)));
            return false;
        }
        if (const std::optional<QImage>& image = read.picture) {
            const QString name = uuidText(QUuid::createUuid()) + QStringLiteral(".png");
            try {
                writeAtomically(QDir(repositoryIconsDirectory(true)).filePath(name), *data);
            } catch (const Failure& failure) {
                setPresentedError(
                    PresentedError::make(QStringLiteral("Repository Icon"), failure.description()));
                return false;
            }
            repositoryIconFiles.insert(path, name);
            QMap<QString, QImage> icons = repositoryIconsValue;
            icons.insert(path, *image);
            setRepositoryIcons(std::move(icons));
        }
    }

    platform.defaults->setStringMap(repositoryIconFilesKey, repositoryIconFiles);
    if (oldName && isPlainFileName(*oldName) && repositoryIconFiles.value(path) != *oldName) {
        try {
            QFile::remove(QDir(repositoryIconsDirectory(false)).filePath(*oldName));
        } catch (const Failure&) {
            // The old file stays without a mapping; nothing shows it.
        }
    }
    return true;
}

} // namespace tandril
