#include "state/AppModel.h"

#include "integrations/ExternalEditor.h"
#include "model/Failures.h"

#include <QDir>
#include <QFileInfo>

namespace tandril {

void AppModel::startUp() {
    // Every store of the application goes through the one defaults store, the settings window's too.
    connect(platform.defaults.get(), &UserDefaults::writeFailed, this,
            [this](const QString& fileName, const QString& reason) {
                setPresentedError(PresentedError::make(QStringLiteral("Saving Settings"),
                                                       unsavedSettingsMessage(fileName, reason)));
            });
    // The older editor setting is migrated first, before anything reads the editor keys.
    if (platform.bundle)
        ExternalEditor::migrateLegacySettings(*platform.defaults, *platform.bundle);
    loadRepositoryIcons();
    loadState();
}

QString AppModel::unsavedSettingsMessage(const QString& fileName, const QString& reason) {
    return QStringLiteral("“%1” could not be written: %2\n\nWhat changes from now on (the repositories in "
                          "the sidebar, their folders and order, the settings) is kept only until Tandril "
                          "quits, unless that file can be written again before then.")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

void AppModel::loadState() {
    if (const auto data = platform.defaults->data(defaultsKey)) {
        try {
            QList<Repository> stored = decodeRepositories(*data);
            // A vanished folder is not listed; the stored list keeps it until the next save.
            stored.removeIf([](const Repository& repository) { return !QFileInfo::exists(repository.path); });
            setRepositories(std::move(stored));
        } catch (const Failure&) {
            // An unreadable list counts as empty and stays stored until the next save replaces it.
        }
    }
    loadSidebarLayout();

    std::optional<Repository> selection;
    if (const auto last = platform.defaults->string(lastRepositoryKey)) {
        for (const Repository& repository : repositoriesValue) {
            if (repository.path == *last) {
                selection = repository;
                break;
            }
        }
    }
    if (!selection) {
        const QList<Repository> ordered = repositoriesInSidebarOrder();
        if (!ordered.isEmpty())
            selection = ordered.constFirst();
    }
    changeSelectedRepository(selection);
    saveLastSelectedRepository();
    // Until the first result the columns have nothing to say about the repository: they show that it is
    // loading, not that it is clean or has no history.
    setIsSwitchingRepository(selection.has_value());
    if (selection)
        refresh();
}

} // namespace tandril
