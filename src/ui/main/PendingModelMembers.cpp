#include "ui/main/PendingModelMembers.h"

#include "backends/GitOperations.h"
#include "state/AppModel.h"
#include "state/OperationCommands.h"

namespace tandril::PendingModelMembers {

QList<WorkingFile> checkedFiles(const AppModel& model, const QList<WorkingFile>& files) {
    QList<WorkingFile> checked;
    for (const WorkingFile& file : files) {
        if (model.selectedFilePaths().contains(file.path))
            checked.append(file);
    }
    return checked;
}

bool canCommit(const AppModel& model) {
    return !model.commitSummary().trimmed().isEmpty() && !checkedFiles(model, model.files()).isEmpty() &&
           !model.isBusy();
}

void commit(AppModel&) {}

void discardFiles(AppModel&, const QList<WorkingFile>&) {}

void addToIgnoreFile(AppModel&, const QString&) {}

void copyFilePath(AppModel&, const WorkingFile&) {}

void revealInFinder(AppModel&, const WorkingFile&) {}

void openFileInEditor(AppModel&, const WorkingFile&) {}

void openWithDefaultApplication(AppModel&, const WorkingFile&) {}

QString selectedEditorDisplayName(const AppModel&) {
    return QStringLiteral("Editor");
}

// ---- Workspace, toolbar and History tab.

QString pushButtonTitle(const AppModel& model) {
    const auto& repository = model.selectedRepository();
    if (repository && repository->kind == RepositoryKind::git && !model.currentBranchIsPublished())
        return QStringLiteral("Publish");
    return QStringLiteral("Push");
}

bool canPush(const AppModel& model) {
    if (model.isBusy() || model.remotePaths().isEmpty())
        return false;
    const auto& repository = model.selectedRepository();
    if (!repository || repository->kind != RepositoryKind::git)
        return true;
    for (const Bookmark& bookmark : model.bookmarks()) {
        if (bookmark.active)
            return bookmark.needsPush;
    }
    return false;
}

QSet<QString> branchesNeedingPush(const AppModel& model) {
    QSet<QString> names;
    for (const Bookmark& bookmark : model.bookmarks()) {
        if (bookmark.needsPush)
            names.insert(bookmark.name);
    }
    return names;
}

void pull(AppModel&) {}

void push(AppModel&) {}

void selectRepository(AppModel&, const Repository&) {}

void switchToBranch(const Bookmark& bookmark, const QString& repositoryPath, RepositoryKind kind) {
    if (kind == RepositoryKind::git)
        GitBackend::requireUsableBranchName(bookmark.name);
    OperationCommands::run(OperationCommands::switchToBranch(kind, bookmark.name), kind, repositoryPath);
}

void openInTerminal(AppModel&) {}

void revealRepository(AppModel&, const Repository&) {}

// ---- End of the workspace's members.

} // namespace tandril::PendingModelMembers
