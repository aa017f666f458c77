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

void commit(AppModel& model) {
    model.commit();
}

void discardFiles(AppModel& model, const QList<WorkingFile>& files) {
    model.discardFiles(files);
}

void addToIgnoreFile(AppModel& model, const QString& pattern) {
    model.addToIgnoreFile(pattern);
}

void copyFilePath(AppModel&, const WorkingFile&) {}

void revealInFinder(AppModel& model, const WorkingFile& file) {
    model.revealInFinder(file);
}

void openFileInEditor(AppModel& model, const WorkingFile& file) {
    model.openFileInEditor(file);
}

void openWithDefaultApplication(AppModel& model, const WorkingFile& file) {
    model.openWithDefaultApplication(file);
}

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

void pull(AppModel& model) {
    model.pull();
}

void push(AppModel& model) {
    model.push();
}

void selectRepository(AppModel& model, const Repository& repository) {
    model.selectRepository(repository);
}

void switchToBranch(const Bookmark& bookmark, const QString& repositoryPath, RepositoryKind kind) {
    if (kind == RepositoryKind::git)
        GitBackend::requireUsableBranchName(bookmark.name);
    OperationCommands::run(OperationCommands::switchToBranch(kind, bookmark.name), kind, repositoryPath);
}

void openInTerminal(AppModel& model) {
    model.openInTerminal();
}

void revealRepository(AppModel& model, const Repository& repository) {
    model.services().workspace->revealFiles({QUrl::fromLocalFile(repository.path)});
}

// ---- End of the workspace's members.

} // namespace tandril::PendingModelMembers
