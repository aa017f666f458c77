/*
 * Changes which repositories the sidebar lists and which one is selected, by choosing, adding,
 * creating, cloning or removing. Adding, creating and cloning hand their tool work to
 * performOperation; the last two pass the resulting path to addRepository, so new entries from all
 * three end in finishAddingRepository. A change of selection empties the published state and
 * starts a refresh, whose snapshot fills it again. The result steps hold a QPointer and do nothing
 * once the model is gone.
 */
#include "state/AppModel.h"

#include "backends/RepositoryBackend.h"
#include "backends/RepositoryTools.h"
#include "model/RepositoryKindName.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace tandril {

// The sidebar folder is deselected even when the repository is already the selected one; the
// return after that keeps the shown state and spares a second read.
void AppModel::selectRepository(const Repository& repository) {
    setSelectedSidebarFolderID(std::nullopt);
    if (selectedRepositoryValue == repository)
        return;
    // Set before the state is emptied, so that the empty lists read as loading and not as a
    // repository without changes or history. applySnapshot or refreshFailed ends it.
    setIsSwitchingRepository(true);
    changeSelectedRepository(repository);
    saveLastSelectedRepository();
    clearRepositoryState();
    refresh();
}

// Also used by refreshFailed, so it leaves the selected repository and the loading flag to its
// callers.
void AppModel::clearRepositoryState() {
    setFiles({});
    setHistory({});
    setBookmarks({});
    setBranch(QString());
    setActiveBookmark(std::nullopt);
    setRemotePaths({});
    // This name and the published flag below hold only until publishSnapshot brings the values
    // that were read.
    setDefaultBranch(QStringLiteral("default"));
    setCurrentBranchIsPublished(true);
    setMergeCommitPaths({});
    setSelectedFile(std::nullopt);
    assignSelectedChangeFiles({});
    setSelectedChangeset(std::nullopt);
    setChangesetFiles({});
    setSelectedChangesetFile(std::nullopt);
    setSelectedFilePaths({});
    // Either task may be null. They are cancelled before the empty diff is set, because what they
    // load belongs to the file just deselected.
    for (const auto& task : {workingDiffTask, pendingDiffSelectionTask}) {
        if (task)
            task->cancel();
    }
    setDiff(PresentedDiffDocument::empty());
    finishDiffLoading();
    setPreviewImage(std::nullopt);
}

// A repository that is already listed gets no second entry: adding it again only saves and selects
// it.
void AppModel::finishAddingRepository(const Repository& repository) {
    if (!repositoriesValue.contains(repository)) {
        QList<Repository> list = repositoriesValue;
        list.append(repository);
        setRepositories(std::move(list));
        // The sidebar refers to a repository by its path, so the list and the sidebar items grow
        // together; removeRepository shrinks both.
        QList<RepositorySidebarItem> items = sidebarItemsValue;
        items.append(RepositorySidebarItem::repository(repository.path));
        setSidebarItems(std::move(items));
    }
    saveRepositories();
    saveSidebarLayout();
    selectRepository(repository);
}

void AppModel::addRepository(const QString& path) {
    const QPointer<AppModel> model(this);
    performOperation(
        QStringLiteral("Adding repository"), true, [path] { return RepositoryTools::detectRepository(path); },
        [model](const Repository& repository) {
            if (model)
                model->finishAddingRepository(repository);
        });
}

// Takes the first local folder and ignores the rest: of a web link, a text file and two folders,
// only the first folder is added. True means that a folder was handed on, not that it turned out
// to be a repository.
bool AppModel::addDroppedRepository(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isDir())
            continue;
        // The standardized path: "." and ".." resolved, no trailing slash.
        addRepository(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()));
        return true;
    }
    return false;
}

void AppModel::addLocalRepository() {
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose a Mercurial or Git Repository");
    request.prompt = QStringLiteral("Add Repository");
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    if (const std::optional<QString> path = chooseOnePath(request))
        addRepository(*path);
}

void AppModel::createRepository() {
    const std::optional<RepositoryKind> kind =
        chooseRepositoryKind(QStringLiteral("Create a Repository"),
                             QStringLiteral("Choose the version control system for the new repository."));
    // Checked here because the dialogs are dereferenced below to ask for the path.
    if (!kind || !platform.dialogs)
        return;
    SavePanelRequest request;
    request.title = QStringLiteral("Create a ") + displayName(*kind) + QStringLiteral(" Repository");
    request.prompt = QStringLiteral("Create Repository");
    request.proposedName = QStringLiteral("New Repository");
    request.canCreateDirectories = true;
    const std::optional<QUrl> url = platform.dialogs->ask(request);
    if (!url)
        return;
    const QString path = url->toLocalFile();
    const QPointer<AppModel> model(this);
    performOperation(
        QStringLiteral("Creating repository"), true,
        [kind = *kind, path] { return RepositoryTools::createRepository(kind, path); },
        [model](const Repository& repository) {
            // The new folder goes through detection like one that existed before, so listing,
            // saving and selecting stay in one place.
            if (model)
                model->addRepository(repository.path);
        });
}

// A source or destination that is blank after trimming ends the call without a message.
void AppModel::cloneRepository(const QString& source, const QString& destination, RepositoryKind kind) {
    const QString trimmedSource = source.trimmed();
    const QString trimmedDestination = destination.trimmed();
    if (trimmedSource.isEmpty() || trimmedDestination.isEmpty())
        return;
    const QPointer<AppModel> model(this);
    performOperation(
        QStringLiteral("Cloning repository"), true,
        [kind, trimmedSource, trimmedDestination] {
            return cloneWork(kind, trimmedSource, trimmedDestination);
        },
        [model](const Repository& repository) {
            if (!model)
                return;
            // Closed only after the clone has succeeded.
            model->setShowCloneSheet(false);
            model->addRepository(repository.path);
        });
}

Repository AppModel::cloneWork(RepositoryKind kind, const QString& source, const QString& destination) {
    return RepositoryBackend::of(kind).clone(source, destination);
}

void AppModel::removeRepository(const Repository& repository) {
    QList<Repository> list = repositoriesValue;
    list.removeAll(repository);
    setRepositories(std::move(list));
    if (readFailuresValue.contains(repository.path)) {
        // Added again later, it is read, and alerted, afresh.
        QMap<QString, ReadFailure> failures = readFailuresValue;
        failures.remove(repository.path);
        setReadFailures(std::move(failures));
    }
    // Must come before the next selection is chosen: that is the first repository in sidebar
    // order, which could otherwise be the removed one.
    removeFromSidebar(repository.path);
    if (selectedRepositoryValue == repository) {
        const QList<Repository> remaining = repositoriesInSidebarOrder();
        const std::optional<Repository> next =
            remaining.isEmpty() ? std::nullopt : std::optional(remaining.constFirst());
        changeSelectedRepository(next);
        // With A and B listed, removing the selected A selects B and shows it loading. Removing
        // the last one leaves no selection and starts no refresh, so nothing would end a loading
        // state.
        setIsSwitchingRepository(next.has_value());
        saveLastSelectedRepository();
        clearRepositoryState();
        if (next)
            refresh();
    }
    saveRepositories();
    saveSidebarLayout();
}

void AppModel::confirmRemoveRepository() {
    if (selectedRepositoryValue)
        confirmRemoveRepository(*selectedRepositoryValue);
}

void AppModel::confirmRemoveRepository(const Repository& repository) {
    // Copied first: the dialog runs a modal loop in which the selection may change.
    const Repository target = repository;
    if (confirmAction(
            QStringLiteral("Remove “%1” from Tandril?").arg(folderName(target.path)),
            QStringLiteral("The repository will only be removed from the app. Files on disk will not "
                           "be changed."),
            QStringLiteral("Remove")))
        removeRepository(target);
}

} // namespace tandril
