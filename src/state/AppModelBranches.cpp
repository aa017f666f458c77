#include "state/AppModel.h"

#include "backends/git/GitBackend.h"
#include "backends/git/GitOperations.h"
#include "backends/mercurial/MercurialBackend.h"
#include "state/OperationCommands.h"

#include <QPointer>

namespace tandril {
namespace {

using OperationCommands::ToolCommand;

// Git reads a name that begins with "-" as an option; the backend refuses it before anything runs.
void runWithBranch(const ToolCommand& command, RepositoryKind kind, const QString& name,
                   const QString& path) {
    if (kind == RepositoryKind::git)
        GitBackend::requireUsableBranchName(name);
    OperationCommands::run(command, kind, path);
}

} // namespace

QString AppModel::pushButtonTitle() const {
    if (selectedRepositoryValue && selectedRepositoryValue->kind == RepositoryKind::git &&
        !currentBranchIsPublishedValue)
        return QStringLiteral("Publish");
    return QStringLiteral("Push");
}

bool AppModel::canPush() const {
    if (isBusyValue || remotePathsValue.isEmpty())
        return false;
    if (!selectedRepositoryValue || selectedRepositoryValue->kind == RepositoryKind::mercurial)
        return true;
    for (const Bookmark& bookmark : bookmarksValue) {
        if (bookmark.active)
            return bookmark.needsPush;
    }
    return false;
}

QSet<QString> AppModel::branchesNeedingPush() const {
    QSet<QString> names;
    for (const Bookmark& bookmark : bookmarksValue) {
        if (bookmark.needsPush)
            names.insert(bookmark.name);
    }
    return names;
}

void AppModel::startRepositoryOperation(const QString& title,
                                        std::function<void(const QString&, RepositoryKind)> work) {
    if (!selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    performOperation(
        title, true, [work = std::move(work), repository] { work(repository.path, repository.kind); },
        refreshAfterOperation());
}

void AppModel::pullWork(const QString& repositoryPath, RepositoryKind kind,
                        const QStringList& mercurialArguments, const QSet<qint32>& mercurialCodes,
                        const QStringList& gitArguments, const QSet<qint32>& gitCodes) {
    if (kind == RepositoryKind::git)
        GitBackend::run(gitArguments, repositoryPath, gitCodes);
    else
        MercurialBackend::run(mercurialArguments, repositoryPath, mercurialCodes);
}

void AppModel::pull() {
    startRepositoryOperation(QStringLiteral("Pulling and updating"),
                             [](const QString& path, RepositoryKind kind) {
                                 const ToolCommand hg = OperationCommands::pull(RepositoryKind::mercurial);
                                 const ToolCommand git = OperationCommands::pull(RepositoryKind::git);
                                 pullWork(path, kind, hg.arguments, hg.accepted, git.arguments, git.accepted);
                             });
}

void AppModel::fetch() {
    if (!selectedRepositoryValue)
        return;
    startRepositoryOperation(selectedRepositoryValue->kind == RepositoryKind::git
                                 ? QStringLiteral("Fetching commits")
                                 : QStringLiteral("Fetching changesets"),
                             [](const QString& path, RepositoryKind kind) {
                                 const ToolCommand hg = OperationCommands::fetch(RepositoryKind::mercurial);
                                 const ToolCommand git = OperationCommands::fetch(RepositoryKind::git);
                                 pullWork(path, kind, hg.arguments, hg.accepted, git.arguments, git.accepted);
                             });
}

void AppModel::push() {
    if (!selectedRepositoryValue)
        return;
    startRepositoryOperation(selectedRepositoryValue->kind == RepositoryKind::git
                                 ? QStringLiteral("Pushing commits")
                                 : QStringLiteral("Pushing changesets"),
                             [](const QString& path, RepositoryKind kind) {
                                 if (kind == RepositoryKind::git)
                                     GitBackend::push(path);
                                 else
                                     OperationCommands::run(OperationCommands::mercurialPush(), kind, path);
                             });
}

void AppModel::startSwitchToBranch(const Bookmark& bookmark) {
    startRepositoryOperation(
        QStringLiteral("Updating to ") + bookmark.name,
        [bookmark](const QString& path, RepositoryKind kind) { switchToBranch(bookmark, path, kind); });
}

void AppModel::switchToBranch(const Bookmark& bookmark, const QString& repositoryPath, RepositoryKind kind) {
    runWithBranch(OperationCommands::switchToBranch(kind, bookmark.name), kind, bookmark.name,
                  repositoryPath);
}

void AppModel::createBranch(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    startRepositoryOperation(
        QStringLiteral("Creating branch"), [trimmed](const QString& path, RepositoryKind kind) {
            if (kind == RepositoryKind::git)
                GitBackend::createBranch(trimmed, path);
            else
                OperationCommands::run(OperationCommands::mercurialCreateBookmark(trimmed), kind, path);
        });
}

void AppModel::promptNewBranch() {
    if (!selectedRepositoryValue)
        return;
    const std::optional<QString> name =
        promptForText(QStringLiteral("New Branch"),
                      selectedRepositoryValue->kind == RepositoryKind::git
                          ? QStringLiteral("Create and check out a Git branch at the current commit.")
                          : QStringLiteral("Create a Mercurial bookmark at the current changeset."),
                      QString(), QStringLiteral("Create"));
    if (name)
        createBranch(*name);
}

void AppModel::renameBranch() {
    if (!selectedRepositoryValue || !activeBookmarkValue)
        return;
    const QString current = *activeBookmarkValue;
    const std::optional<QString> name =
        promptForText(QStringLiteral("Rename Branch"), QStringLiteral("Rename “%1” to:").arg(current),
                      current, QStringLiteral("Rename"));
    if (!name || *name == current)
        return;
    startRepositoryOperation(QStringLiteral("Renaming branch"),
                             [current, name = *name](const QString& path, RepositoryKind kind) {
                                 if (kind == RepositoryKind::git)
                                     GitBackend::renameBranch(current, name, path);
                                 else
                                     MercurialBackend::renameBookmark(current, name, path);
                             });
}

void AppModel::deleteBranch() {
    if (!selectedRepositoryValue || !activeBookmarkValue)
        return;
    const QString name = *activeBookmarkValue;
    const QString message =
        selectedRepositoryValue->kind == RepositoryKind::git
            ? QStringLiteral("The branch “%1” will be deleted. Its commits will remain in the repository.")
            : QStringLiteral(
                  "The bookmark “%1” will be deleted. Its changesets will remain in the repository.");
    if (!confirmAction(QStringLiteral("Delete Branch?"), message.arg(name), QStringLiteral("Delete")))
        return;
    startRepositoryOperation(
        QStringLiteral("Deleting branch"), [name](const QString& path, RepositoryKind kind) {
            if (kind == RepositoryKind::git)
                GitBackend::deleteBranch(name, path);
            else
                OperationCommands::run(OperationCommands::mercurialDeleteBookmark(name), kind, path);
        });
}

void AppModel::discardAllChanges() {
    if (!selectedRepositoryValue || filesValue.isEmpty())
        return;
    if (!confirmAction(
            QStringLiteral("Discard All Changes?"),
            QStringLiteral("All tracked working-copy changes will be permanently reverted. Untracked "
                           "files will be left untouched."),
            QStringLiteral("Discard Changes")))
        return;
    startRepositoryOperation(
        QStringLiteral("Discarding all changes"), [](const QString& path, RepositoryKind kind) {
            if (kind == RepositoryKind::git)
                GitBackend::discardAll(path);
            else
                OperationCommands::run(OperationCommands::mercurialDiscardAll(), kind, path);
        });
}

QString AppModel::stashName(const QDateTime& now) {
    return QStringLiteral("desktop-") + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

void AppModel::stashAllChanges() {
    if (!selectedRepositoryValue || filesValue.isEmpty())
        return;
    const QString name = stashName(QDateTime::currentDateTime());
    startRepositoryOperation(QStringLiteral("Stashing all changes"),
                             [name](const QString& path, RepositoryKind kind) {
                                 if (kind == RepositoryKind::git)
                                     GitBackend::stash(name, path);
                                 else
                                     MercurialBackend::shelve(name, path);
                             });
}

void AppModel::updateFromDefaultBranch() {
    if (!selectedRepositoryValue)
        return;
    const QString name = defaultBranchValue;
    startRepositoryOperation(QStringLiteral("Updating from ") + name,
                             [name](const QString& path, RepositoryKind kind) {
                                 runWithBranch(OperationCommands::merge(kind, name), kind, name, path);
                             });
}

void AppModel::compareToBranch() {
    if (!selectedRepositoryValue)
        return;
    const std::optional<Bookmark> chosen =
        chooseBranch(QStringLiteral("Compare to Branch"), QStringLiteral("Compare"));
    if (!chosen || !selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    const QPointer<AppModel> model(this);
    performOperation(
        QStringLiteral("Comparing to ") + chosen->name, true,
        [bookmark = *chosen, repository] {
            return loadComparisonDiff(bookmark, repository.path, repository.kind);
        },
        [model](const PresentedDiffDocument& document) {
            if (!model)
                return;
            model->setTab(WorkspaceTab::history);
            model->setSelectedChangeset(std::nullopt);
            model->setDiff(document);
        });
}

PresentedDiffDocument AppModel::loadComparisonDiff(const Bookmark& bookmark, const QString& repositoryPath,
                                                   RepositoryKind kind) {
    QString text;
    if (kind == RepositoryKind::git) {
        GitBackend::requireUsableBranchName(bookmark.name);
        text = GitBackend::compareDiff(bookmark.name, repositoryPath);
    } else {
        text = MercurialBackend::compareDiff(bookmark.name, repositoryPath);
    }
    if (text.isEmpty())
        text = QStringLiteral("There are no differences from ") + bookmark.name + QStringLiteral(".");
    return PresentedDiffDocument(text);
}

void AppModel::mergeIntoCurrentBranch() {
    if (!selectedRepositoryValue)
        return;
    const std::optional<Bookmark> chosen =
        chooseBranch(QStringLiteral("Merge into Current Branch"), QStringLiteral("Merge"));
    if (!chosen)
        return;
    startRepositoryOperation(QStringLiteral("Merging ") + chosen->name,
                             [name = chosen->name](const QString& path, RepositoryKind kind) {
                                 runWithBranch(OperationCommands::merge(kind, name), kind, name, path);
                             });
}

void AppModel::rebaseCurrentBranch() {
    if (!selectedRepositoryValue)
        return;
    const std::optional<Bookmark> chosen =
        chooseBranch(QStringLiteral("Rebase Current Branch"), QStringLiteral("Rebase"));
    if (!chosen)
        return;
    startRepositoryOperation(QStringLiteral("Rebasing onto ") + chosen->name,
                             [name = chosen->name](const QString& path, RepositoryKind kind) {
                                 if (kind == RepositoryKind::git)
                                     runWithBranch(OperationCommands::gitRebase(name), kind, name, path);
                                 else
                                     MercurialBackend::rebase(name, path);
                             });
}

void AppModel::saveRemotePath(const QString& address) {
    if (!selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    const QPointer<AppModel> model(this);
    performOperation(
        QStringLiteral("Saving remote path"), true,
        [address, repository] {
            if (repository.kind == RepositoryKind::git)
                GitBackend::setOriginURL(address, repository.path);
            else
                MercurialBackend::setDefaultPath(address, repository.path);
        },
        [model](Nothing) {
            if (!model)
                return;
            model->setShowRemoteSheet(false);
            model->refresh();
        });
}

} // namespace tandril
