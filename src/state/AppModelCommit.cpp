/*
 * Commits the checked working files, discards chosen ones and adds ignore patterns. Each command
 * copies what it needs from the model, then gives performRepositoryChange a title, the work and a
 * completion handler. Discarding splits the files by state: tracked ones are reverted through the
 * backend, untracked ones go to the trash. A commit has its own handler, which clears the message
 * before refreshing.
 */
#include "state/AppModel.h"

#include "backends/RepositoryBackend.h"
#include "backends/RepositoryTools.h"
#include "model/IgnorePatterns.h"

#include <QPointer>

namespace tandril {
namespace {

QString discardTitle(const QList<WorkingFile>& files) {
    if (files.size() == 1)
        return QStringLiteral("Discard changes to “%1”?").arg(files.constFirst().path);
    return QStringLiteral("Discard changes to %1 selected files?").arg(files.size());
}

// The mixed case must be tested first, because the later texts speak of one sort of file only. For
// 2 tracked and 1 untracked it answers at once; for 0 and 2 it reaches the plural untracked text.
QString discardMessage(qsizetype tracked, qsizetype untracked) {
    if (tracked > 0 && untracked > 0)
        return QStringLiteral("Tracked files will be restored to their last committed state. Untracked files "
                              "will be moved to the Trash.");
    if (untracked == 1)
        return QStringLiteral("The untracked file will be moved to the Trash.");
    if (untracked > 1)
        return QStringLiteral("The untracked files will be moved to the Trash.");
    if (tracked == 1)
        return QStringLiteral("The file will be restored to its last committed state.");
    return QStringLiteral("The files will be restored to their last committed state.");
}

} // namespace

// Keeps the list's order, and ignores checked paths that are no longer in the list.
QList<WorkingFile> AppModel::checkedFiles(const QList<WorkingFile>& list) const {
    QList<WorkingFile> checked;
    for (const WorkingFile& file : list) {
        if (selectedFilePathsValue.contains(file.path))
            checked.append(file);
    }
    return checked;
}

bool AppModel::canCommit() const {
    // A summary of spaces alone counts as empty.
    if (commitSummaryValue.trimmed().isEmpty())
        return false;
    if (checkedFiles(filesValue).isEmpty())
        return false;
    return !isBusyValue;
}

void AppModel::commit() {
    // canCommit is asked again here, so a call that did not come through an enabled button still
    // needs a summary, a checked file and an idle model.
    if (!selectedRepositoryValue || !canCommit())
        return;
    const Repository repository = *selectedRepositoryValue;
    const QList<WorkingFile> files = checkedFiles(filesValue);
    // These copies fix the message as it stood when the commit was asked for; later edits to the
    // fields do not reach it.
    const QString summary = commitSummaryValue;
    const QString description = commitDescriptionValue;
    const QString userName = commitUsernameValue;
    const QPointer<AppModel> model(this);
    performRepositoryChange(
        QStringLiteral("Committing changes"),
        [=] { commitWork(files, repository.path, repository.kind, summary, description, userName); },
        [model](Nothing) {
            if (model)
                model->commitSucceeded();
        });
}

void AppModel::commitWork(const QList<WorkingFile>& files, const QString& repositoryPath, RepositoryKind kind,
                          const QString& summary, const QString& description, const QString& userName) {
    RepositoryBackend::of(kind).commit(files, summary, description, userName, repositoryPath);
}

// Clears the summary and description but keeps the user name for the next commit.
void AppModel::commitSucceeded() {
    setCommitSummary(QString());
    setCommitDescription(QString());
    refresh();
}

void AppModel::discardFiles(const QList<WorkingFile>& list) {
    if (!selectedRepositoryValue || list.isEmpty())
        return;
    const Repository repository = *selectedRepositoryValue;
    QList<WorkingFile> files;
    // The first entry for each path wins. Without this, a list of a, b, a would be announced as 3
    // files instead of 2, and an untracked a would be sent to the trash twice.
    QSet<QString> seen;
    for (const WorkingFile& file : list) {
        if (!seen.contains(file.path)) {
            seen.insert(file.path);
            files.append(file);
        }
    }
    QList<WorkingFile> tracked;
    QList<WorkingFile> untracked;
    for (const WorkingFile& file : files)
        (file.state == FileState::untracked ? untracked : tracked).append(file);

    if (!confirmAction(discardTitle(files), discardMessage(tracked.size(), untracked.size()),
                       QStringLiteral("Discard")))
        return;
    // The platform's trash is used if one is set, otherwise the system's. The work captures the
    // shared pointer by value, which keeps the object alive for the reference that
    // discardFilesWork takes.
    const std::shared_ptr<Trash> trash = platform.trash ? platform.trash : std::make_shared<SystemTrash>();
    performRepositoryChange(
        QStringLiteral("Discarding changes"),
        [=] { discardFilesWork(tracked, repository.path, repository.kind, untracked, *trash); },
        refreshAfterOperation());
}

void AppModel::discardFilesWork(const QList<WorkingFile>& tracked, const QString& repositoryPath,
                                RepositoryKind kind, const QList<WorkingFile>& untracked, Trash& trash) {
    // A selection of untracked files alone runs no revert. The revert comes first, so if it
    // throws, no file has been moved to the trash yet.
    if (!tracked.isEmpty())
        revertFilesWork(pathsOf(tracked), repositoryPath, kind);
    for (const WorkingFile& file : untracked)
        trash.moveToTrash(RepositoryTools::filePath(repositoryPath, file.path));
}

void AppModel::revertFilesWork(const QStringList& paths, const QString& repositoryPath, RepositoryKind kind) {
    RepositoryBackend::of(kind).revert(paths, repositoryPath);
}

// The repository's kind supplies the file name in the title and goes with the pattern to the code
// that adds it.
void AppModel::addToIgnoreFile(const QString& pattern) {
    if (!selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    performRepositoryChange(
        QStringLiteral("Updating ") + IgnorePatterns::fileName(repository.kind),
        [=] { RepositoryTools::addIgnorePattern(pattern, repository.path, repository.kind); },
        refreshAfterOperation());
}

} // namespace tandril
