/*
 * Runs the branch, remote and whole-working-copy actions of the selected repository for both Git
 * and Mercurial. Most actions copy what they need, ask the user where a name or consent is
 * required, and hand a piece of work to startRepositoryOperation, which supplies the matching
 * backend and path and requests a refresh for afterwards. Comparing to a branch and saving the
 * remote address go through performOperation instead and handle their results in a callback. A
 * dialog can outlast the selection it was opened for, so actions that ask first remember the
 * repository and drop the work if another one is selected by then.
 */
#include "state/AppModel.h"

#include "backends/ChildProcess.h"
#include "backends/RepositoryBackend.h"

#include <QPointer>

namespace tandril {
namespace {

// Pull and fetch differ only in the commands each kind runs; pullWork picks the repository's.
auto pullWorkRunning(ToolCommand (RepositoryBackend::*command)() const) {
    // Both kinds' commands are fetched here, while the operation is being set up, and stored by
    // value in the returned lambda. Which of the two runs is settled only when the lambda is
    // called, from the backend it is given.
    return [git = (RepositoryBackend::of(RepositoryKind::git).*command)(),
            hg = (RepositoryBackend::of(RepositoryKind::mercurial).*command)()](
               const RepositoryBackend& backend, const QString& path) {
        // The Mercurial pair comes before the Git pair. The parameters have the same types in both
        // pairs, so swapping them would compile and run one tool's arguments with the other.
        AppModel::pullWork(path, backend.kind(), hg.arguments, hg.accepted, git.arguments, git.accepted);
    };
}

} // namespace

bool AppModel::selectedRepositoryIsGit() const {
    return selectedRepositoryValue && selectedRepositoryValue->kind == RepositoryKind::git;
}

// Only a Git branch that is not yet published gets "Publish"; a Mercurial repository, or no
// selection at all, gets "Push".
QString AppModel::pushButtonTitle() const {
    if (selectedRepositoryIsGit() && !currentBranchIsPublishedValue)
        return QStringLiteral("Publish");
    return QStringLiteral("Push");
}

// Mercurial may push whenever the model is idle and a remote path exists, because its need is not
// checked here. Git also requires an active branch that needs a push: with main active and up to
// date, the answer is false even if another branch has unpushed commits. With no active branch the
// loop falls through to false.
bool AppModel::canPush() const {
    if (isBusyValue || remotePathsValue.isEmpty())
        return false;
    if (!selectedRepositoryIsGit())
        return true;
    for (const Bookmark& bookmark : bookmarksValue) {
        if (bookmark.active)
            return bookmark.needsPush;
    }
    return false;
}

// Covers every listed branch, not just the active one that canPush looks at.
QSet<QString> AppModel::branchesNeedingPush() const {
    QSet<QString> names;
    for (const Bookmark& bookmark : bookmarksValue) {
        if (bookmark.needsPush)
            names.insert(bookmark.name);
    }
    return names;
}

// For actions that ask nothing first, or have already checked the selection themselves. Without a
// selected repository the work is dropped silently.
void AppModel::startRepositoryOperation(const QString& title, RepositoryWork work) {
    if (selectedRepositoryValue)
        startRepositoryOperation(*selectedRepositoryValue, title, std::move(work));
}

void AppModel::startRepositoryOperation(const Repository& repository, const QString& title,
                                        RepositoryWork work) {
    // The given repository may have been remembered before a dialog opened. If another one is
    // selected by now, nothing starts and no message is shown, so a confirmation given for one
    // repository is never applied to another.
    if (!isSelected(repository))
        return;
    // The repository is captured by value: once started, the work keeps its kind and path whatever
    // is selected later. The work itself must likewise own all it uses, which is why the callers
    // capture copies and not the model.
    performRepositoryChange(
        title,
        [work = std::move(work), repository] {
            work(RepositoryBackend::of(repository.kind), repository.path);
        },
        refreshAfterOperation());
}

// Arguments and accepted codes are always taken from the same side. For RepositoryKind::git,
// gitArguments run with gitCodes; any other kind uses the Mercurial pair.
void AppModel::pullWork(const QString& repositoryPath, RepositoryKind kind,
                        const QStringList& mercurialArguments, const QSet<qint32>& mercurialCodes,
                        const QStringList& gitArguments, const QSet<qint32>& gitCodes) {
    const bool git = kind == RepositoryKind::git;
    RepositoryBackend::of(kind).run(git ? gitArguments : mercurialArguments, repositoryPath,
                                    git ? gitCodes : mercurialCodes);
}

void AppModel::pull() {
    startRepositoryOperation(QStringLiteral("Pulling and updating"),
                             pullWorkRunning(&RepositoryBackend::pullCommand));
}

void AppModel::fetch() {
    startRepositoryOperation(selectedRepositoryIsGit() ? QStringLiteral("Fetching commits")
                                                       : QStringLiteral("Fetching changesets"),
                             pullWorkRunning(&RepositoryBackend::fetchCommand));
}

void AppModel::push() {
    startRepositoryOperation(
        selectedRepositoryIsGit() ? QStringLiteral("Pushing commits") : QStringLiteral("Pushing changesets"),
        [](const RepositoryBackend& backend, const QString& path) { backend.push(path); });
}

// The whole bookmark is copied into the work, so the caller's reference need not outlive this
// call.
void AppModel::startSwitchToBranch(const Bookmark& bookmark) {
    startRepositoryOperation(QStringLiteral("Updating to ") + bookmark.name,
                             [bookmark](const RepositoryBackend& backend, const QString& path) {
                                 switchToBranch(bookmark, path, backend.kind());
                             });
}

void AppModel::switchToBranch(const Bookmark& bookmark, const QString& repositoryPath, RepositoryKind kind) {
    RepositoryBackend::of(kind).switchToBranch(bookmark.name, repositoryPath);
}

// Surrounding white space is removed before the name is used: "  topic " creates "topic", while a
// name of spaces alone starts nothing.
void AppModel::createBranch(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    startRepositoryOperation(QStringLiteral("Creating branch"),
                             [trimmed](const RepositoryBackend& backend, const QString& path) {
                                 backend.createBranch(trimmed, path);
                             });
}

void AppModel::promptNewBranch() {
    if (!selectedRepositoryValue)
        return;
    // A copy, not a reference, because the selection can change while the prompt is open.
    const Repository askedAbout = *selectedRepositoryValue;
    const std::optional<QString> name = promptForText(
        QStringLiteral("New Branch"),
        selectedRepositoryIsGit() ? QStringLiteral("Create and check out a Git branch at the current commit.")
                                  : QStringLiteral("Create a Mercurial bookmark at the current changeset."),
        QString(), QStringLiteral("Create"));
    // createBranch acts on whatever is selected when it is called, so the check has to be made
    // here. Going on without it could create the branch in a repository the prompt was not about.
    if (name && isSelected(askedAbout))
        createBranch(*name);
}

void AppModel::renameBranch() {
    if (!selectedRepositoryValue || !activeBookmarkValue)
        return;
    // The name is copied before the prompt opens, so the branch renamed is the one the prompt
    // named, even if another becomes active meanwhile.
    const QString current = *activeBookmarkValue;
    const Repository askedAbout = *selectedRepositoryValue;
    const std::optional<QString> name =
        promptForText(QStringLiteral("Rename Branch"), QStringLiteral("Rename “%1” to:").arg(current),
                      current, QStringLiteral("Rename"));
    // A cancelled prompt and an unchanged name both end here, before any command runs. The later
    // selection check is left to startRepositoryOperation, which receives askedAbout.
    if (!name || *name == current)
        return;
    startRepositoryOperation(askedAbout, QStringLiteral("Renaming branch"),
                             [current, name = *name](const RepositoryBackend& backend, const QString& path) {
                                 backend.renameBranch(current, name, path);
                             });
}

void AppModel::deleteBranch() {
    if (!selectedRepositoryValue || !activeBookmarkValue)
        return;
    const QString name = *activeBookmarkValue;
    // The text still holds its %1 placeholder here; the branch name is filled in when the
    // confirmation is shown.
    const QString message =
        selectedRepositoryIsGit()
            ? QStringLiteral("The branch “%1” will be deleted. Its commits will remain in the repository.")
            : QStringLiteral(
                  "The bookmark “%1” will be deleted. Its changesets will remain in the repository.");
    const Repository askedAbout = *selectedRepositoryValue;
    if (!confirmAction(QStringLiteral("Delete Branch?"), message.arg(name), QStringLiteral("Delete")))
        return;
    startRepositoryOperation(
        askedAbout, QStringLiteral("Deleting branch"),
        [name](const RepositoryBackend& backend, const QString& path) { backend.deleteBranch(name, path); });
}

void AppModel::discardAllChanges() {
    // With no listed files there is nothing to revert, so the user is not asked.
    if (!selectedRepositoryValue || filesValue.isEmpty())
        return;
    const Repository askedAbout = *selectedRepositoryValue;
    if (!confirmAction(
            QStringLiteral("Discard All Changes?"),
            QStringLiteral("All tracked working-copy changes will be permanently reverted. Untracked "
                           "files will be left untouched."),
            QStringLiteral("Discard Changes")))
        return;
    startRepositoryOperation(
        askedAbout, QStringLiteral("Discarding all changes"),
        [](const RepositoryBackend& backend, const QString& path) { backend.discardAll(path); });
}

// The time is converted to local time first, so a UTC value is accepted too. A local time of
// 14:05:09 makes the name end in "-140509".
QString AppModel::stashName(const QDateTime& now) {
    return QStringLiteral("desktop-") + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

void AppModel::stashAllChanges() {
    if (!selectedRepositoryValue || filesValue.isEmpty())
        return;
    // The name is settled before the operation starts, so it carries the time of the request and
    // not the time at which the stash runs.
    const QString name = stashName(QDateTime::currentDateTime());
    startRepositoryOperation(
        QStringLiteral("Stashing all changes"),
        [name](const RepositoryBackend& backend, const QString& path) { backend.stash(name, path); });
}

void AppModel::updateFromDefaultBranch() {
    if (!selectedRepositoryValue)
        return;
    // The title and the work share this copy, so they name the same branch even if the default
    // branch value changes before the work runs.
    const QString name = defaultBranchValue;
    startRepositoryOperation(QStringLiteral("Updating from ") + name,
                             [name](const RepositoryBackend& backend, const QString& path) {
                                 backend.updateFromBranch(name, path);
                             });
}

void AppModel::compareToBranch() {
    if (!selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    const std::optional<Bookmark> chosen =
        chooseBranch(QStringLiteral("Compare to Branch"), QStringLiteral("Compare"));
    // This path does not go through startRepositoryOperation, so it makes the selection check
    // itself once the chooser has closed.
    if (!chosen || !isSelected(repository))
        return;
    // The result may arrive after the model is gone. The QPointer is null by then, and the
    // callback returns without touching it.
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
            // With no changeset selected, a file list or file diff of the former entry that
            // finishes late fails the checks in applyChangesetFiles and isShowingChangesetFile, so
            // it cannot replace the comparison.
            model->setSelectedChangeset(std::nullopt);
            // What the entry showed goes with it: its files, which the comparison's own replace (the
            // count above the files column), and a preview that would stand in front of the comparison
            // and name a file the comparison is not about.
            model->setChangesetFiles(document.files);
            model->setSelectedChangesetFile(std::nullopt);
            model->setPreviewImage(std::nullopt);
            model->setDiff(document);
        });
}

PresentedDiffDocument AppModel::loadComparisonDiff(const Bookmark& bookmark, const QString& repositoryPath,
                                                   RepositoryKind kind) {
    // Only reads, as the history's loads do: it ends with an alert rather than waiting for good.
    const ChildProcess::ReadingTimeLimit limit;
    // An empty result becomes a sentence, such as "There are no differences from main.", so the
    // pane is not left blank.
    QString text = RepositoryBackend::of(kind).compareDiff(bookmark.name, repositoryPath);
    if (text.isEmpty())
        text = QStringLiteral("There are no differences from ") + bookmark.name + QStringLiteral(".");
    // No title names a file of a comparison, however many it holds: each file's rows stand under its name.
    return presentedDiff(text, DiffFileRows::always);
}

void AppModel::mergeIntoCurrentBranch() {
    if (!selectedRepositoryValue)
        return;
    const Repository askedAbout = *selectedRepositoryValue;
    const std::optional<Bookmark> chosen =
        chooseBranch(QStringLiteral("Merge into Current Branch"), QStringLiteral("Merge"));
    // Only a cancelled chooser is handled here; a changed selection is caught by
    // startRepositoryOperation through askedAbout.
    if (!chosen)
        return;
    startRepositoryOperation(askedAbout, QStringLiteral("Merging ") + chosen->name,
                             [name = chosen->name](const RepositoryBackend& backend, const QString& path) {
                                 backend.merge(name, path);
                             });
}

void AppModel::rebaseCurrentBranch() {
    if (!selectedRepositoryValue)
        return;
    const Repository askedAbout = *selectedRepositoryValue;
    const std::optional<Bookmark> chosen =
        chooseBranch(QStringLiteral("Rebase Current Branch"), QStringLiteral("Rebase"));
    if (!chosen)
        return;
    // Only the chosen branch's name goes into the work. The title is built from the same choice,
    // so both refer to one branch.
    startRepositoryOperation(askedAbout, QStringLiteral("Rebasing onto ") + chosen->name,
                             [name = chosen->name](const RepositoryBackend& backend, const QString& path) {
                                 backend.rebase(name, path);
                             });
}

void AppModel::saveRemotePath(const QString& address) {
    if (!selectedRepositoryValue)
        return;
    // The copy fixes where the address is written: a selection change while the work is pending
    // does not redirect it.
    const Repository repository = *selectedRepositoryValue;
    const QPointer<AppModel> model(this);
    performOperation(
        QStringLiteral("Saving remote path"), true,
        [address, repository] {
            RepositoryBackend::of(repository.kind).setRemoteAddress(address, repository.path);
        },
        [model](Nothing) {
            if (!model)
                return;
            // Runs from the result callback, so this method leaves the sheet open while the
            // address is being stored. The refresh follows so that the model reads the repository
            // again.
            model->setShowRemoteSheet(false);
            model->refresh();
        });
}

} // namespace tandril
