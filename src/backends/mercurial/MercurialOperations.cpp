#include "backends/mercurial/MercurialOperations.h"

#include "backends/OperationCommands.h"
#include "backends/RepositoryTools.h"
#include "backends/mercurial/MercurialDiffs.h"
#include "backends/mercurial/MercurialRunner.h"
#include "model/Text.h"

namespace tandril::MercurialBackend {
namespace {

// A text as a revset string: quoted, so that hg looks it up as one name whatever it holds.
QString revsetString(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// What hg prints for the revisions with the template; nothing when the revset names no revision.
QByteArray printed(const QString& revset, const QString& format, const QString& repositoryPath) {
    const CommandOutput output = run(
        {QStringLiteral("log"), QStringLiteral("--rev=") + revset, QStringLiteral("--template=") + format},
        repositoryPath, {0, 255});
    return output.status == 0 ? output.stdout : QByteArray();
}

// While a merge waits to be committed, the working copy has a second parent.
bool isMergeInProgress(const QString& repositoryPath) {
    return !printed(QStringLiteral("p2()"), QStringLiteral("{node}"), repositoryPath).isEmpty();
}

} // namespace

void commit(const QStringList& paths, const QString& summary, const QString& description,
            const std::optional<QString>& user, const QString& repositoryPath) {
    QStringList arguments;
    if (user && !user->trimmed().isEmpty())
        arguments << QStringLiteral("--config") << QStringLiteral("ui.username=") + *user;
    // hg picks "-R", "--cwd" and "--config" out of the whole command line before anything else, even
    // where they are another option's value; an option joined to its value ("--message=-R…") is safe.
    arguments << QStringLiteral("commit")
              << QStringLiteral("--message=") + RepositoryTools::commitMessage(summary, description);
    if (!paths.isEmpty())
        arguments << QStringLiteral("--") << pathOperands(paths);
    run(arguments, repositoryPath);
}

void commitWorkingFiles(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                        const std::optional<QString>& user, const QString& repositoryPath) {
    RepositoryTools::addFiles(pathsOf(files, FileState::untracked), repositoryPath,
                              RepositoryKind::mercurial);
    const QStringList missing = pathsOf(files, FileState::missing);
    if (!missing.isEmpty()) {
        const OperationCommands::ToolCommand markRemoved = OperationCommands::mercurialMarkRemoved(missing);
        run(markRemoved.arguments, repositoryPath, markRemoved.accepted);
    }
    // hg commits no part of a merge ("cannot partially commit a merge"): the ticked files are added and
    // marked removed above, and the merge takes every change.
    const QStringList paths = isMergeInProgress(repositoryPath) ? QStringList() : pathsOf(files);
    commit(paths, summary, description, user, repositoryPath);
}

void updateFromBranch(const QString& name, const QString& repositoryPath) {
    // hg merge refuses a head that descends from the working copy's parent ("nothing to merge"), where
    // git would fast-forward; a name that names nothing goes to the merge, which says so in its words.
    const QString head = utf8OrEmpty(printed(revsetString(name) + QStringLiteral(" and descendants(.)"),
                                             QStringLiteral("{node}"), repositoryPath));
    if (head.isEmpty()) {
        const OperationCommands::ToolCommand merge =
            OperationCommands::merge(RepositoryKind::mercurial, name);
        run(merge.arguments, repositoryPath, merge.accepted);
        return;
    }
    // As git's fast-forward carries the current branch along, the active bookmark moves to the head; the
    // update to it keeps it active, where an update to the branch would leave it behind.
    const QString bookmark =
        utf8OrEmpty(printed(QStringLiteral("."), QStringLiteral("{activebookmark}"), repositoryPath));
    if (!bookmark.isEmpty())
        run({QStringLiteral("bookmark"), QStringLiteral("--force"), QStringLiteral("--rev=") + head,
             QStringLiteral("--"), bookmark},
            repositoryPath);
    const OperationCommands::ToolCommand update =
        OperationCommands::switchToBranch(RepositoryKind::mercurial, bookmark.isEmpty() ? name : bookmark);
    run(update.arguments, repositoryPath, update.accepted);
}

void renameBookmark(const QString& oldName, const QString& newName, const QString& repositoryPath) {
    run({QStringLiteral("bookmark"), QStringLiteral("--rename=") + oldName, QStringLiteral("--"), newName},
        repositoryPath);
}

void shelve(const QString& name, const QString& repositoryPath) {
    run({QStringLiteral("--config"), QStringLiteral("extensions.shelve="), QStringLiteral("shelve"),
         QStringLiteral("--name"), name},
        repositoryPath);
}

void rebase(const QString& destination, const QString& repositoryPath) {
    // hg 6.3 knows the option only as "--dest" (short "-d").
    run({QStringLiteral("--config"), QStringLiteral("extensions.rebase="), QStringLiteral("rebase"),
         QStringLiteral("--dest=") + destination},
        repositoryPath);
}

void clone(const QString& source, const QString& destination) {
    run({QStringLiteral("clone"), QStringLiteral("--"), source, destination});
}

} // namespace tandril::MercurialBackend
