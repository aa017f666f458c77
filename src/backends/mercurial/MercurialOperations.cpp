#include "backends/mercurial/MercurialOperations.h"

#include "backends/PathList.h"
#include "backends/RepositoryTools.h"
#include "backends/mercurial/MercurialDiffs.h"
#include "backends/mercurial/MercurialRunner.h"
#include "backends/mercurial/MercurialStatus.h"
#include "model/IgnorePatterns.h"
#include "model/Text.h"

#include <QDir>

namespace tandril::MercurialBackend {
namespace {

const QString separator = QStringLiteral("--");

void runCommand(const ToolCommand& command, const QString& repositoryPath) {
    run(command.arguments, repositoryPath, command.accepted);
}

// Runs the command, whose arguments end with "--", on the paths: as operands while they fit on a command
// line, else from a list file that hg reads (listfile0:). hg takes the list's entries as patterns too, so
// each stays a "path:" operand there.
void runOnPaths(ToolCommand command, const QStringList& paths, const QString& repositoryPath) {
    const QStringList operands = pathOperands(paths);
    if (PathList::fitsCommandLine(operands)) {
        command.arguments += operands;
        runCommand(command, repositoryPath);
        return;
    }
    const PathList::File list = PathList::File::write<MercurialFailure>(operands);
    command.arguments.append(QStringLiteral("listfile0:") + list.path());
    runCommand(command, repositoryPath);
}

// A text as a revset string: quoted, so that hg looks it up as one name whatever it holds.
QString revsetString(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// What hg prints for the revisions with the template; nothing when the revset names no revision. Only a
// read, so the repository's command server answers it rather than a plain hg of its own.
QByteArray printed(const QString& revset, const QString& format, const QString& repositoryPath) {
    const CommandOutput output = read(
        {QStringLiteral("log"), QStringLiteral("--rev=") + revset, QStringLiteral("--template=") + format},
        repositoryPath, {0, 255});
    return output.status == 0 ? output.stdout : QByteArray();
}

QString ignoreLine(QString pattern) {
    if (pattern.startsWith(QLatin1Char('/')))
        pattern.remove(0, 1);
    if (pattern.endsWith(QLatin1Char('/'))) {
        pattern.chop(1);
        pattern += QStringLiteral("/**");
    }
    return pattern;
}

} // namespace

ToolCommand pullCommand() {
    return {{QStringLiteral("pull"), QStringLiteral("--update")}};
}

ToolCommand fetchCommand() {
    return {{QStringLiteral("pull")}};
}

ToolCommand pushCommand() {
    return {{QStringLiteral("push")}, {0, 1}};
}

ToolCommand updateCommand(const QString& name) {
    return {{QStringLiteral("update"), separator, name}};
}

ToolCommand createBookmarkCommand(const QString& name) {
    return {{QStringLiteral("bookmark"), separator, name}};
}

ToolCommand deleteBookmarkCommand(const QString& name) {
    return {{QStringLiteral("bookmark"), QStringLiteral("--delete"), separator, name}};
}

ToolCommand discardAllCommand() {
    return {{QStringLiteral("revert"), QStringLiteral("--all"), QStringLiteral("--no-backup")}};
}

ToolCommand mergeCommand(const QString& name) {
    return {{QStringLiteral("merge"), separator, name}};
}

ToolCommand revertCommand(const QStringList& paths) {
    return {QStringList{QStringLiteral("revert"), QStringLiteral("--no-backup"), separator} +
            pathOperands(paths)};
}

ToolCommand markRemovedCommand(const QStringList& paths) {
    return {QStringList{QStringLiteral("remove"), QStringLiteral("--after"), separator} +
            pathOperands(paths)};
}

void add(const QStringList& paths, const QString& repositoryPath) {
    // hg reads an operand such as "glob:*.txt" as a pattern.
    if (!paths.isEmpty())
        runOnPaths({{QStringLiteral("add"), separator}}, paths, repositoryPath);
}

void addIgnorePattern(const QString& pattern, const QString& repositoryPath) {
    // Every pattern added here is a glob, whatever syntax the lines before it chose.
    RepositoryTools::appendIgnoreLine<MercurialFailure>(
        QDir(repositoryPath).filePath(IgnorePatterns::fileName(RepositoryKind::mercurial)),
        ignoreLine(pattern), QStringLiteral("syntax: glob\n"));
}

void commit(const QStringList& paths, const QString& summary, const QString& description,
            const std::optional<QString>& user, const QString& repositoryPath) {
    QStringList arguments;
    if (user && !user->trimmed().isEmpty())
        arguments << QStringLiteral("--config") << QStringLiteral("ui.username=") + *user;
    // hg picks "-R", "--cwd" and "--config" out of the whole command line before anything else, even
    // where they are another option's value; an option joined to its value ("--message=-R…") is safe.
    arguments << QStringLiteral("commit")
              << QStringLiteral("--message=") + RepositoryTools::commitMessage(summary, description);
    if (paths.isEmpty())
        run(arguments, repositoryPath);
    else
        runOnPaths({arguments << separator}, paths, repositoryPath);
}

void commitWorkingFiles(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                        const std::optional<QString>& user, const QString& repositoryPath) {
    add(pathsOf(files, FileState::untracked), repositoryPath);
    if (const QStringList missing = pathsOf(files, FileState::missing); !missing.isEmpty())
        runOnPaths(markRemovedCommand({}), missing, repositoryPath);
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
        merge(name, repositoryPath);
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
    update(bookmark.isEmpty() ? name : bookmark, repositoryPath);
}

void revert(const QStringList& paths, const QString& repositoryPath) {
    if (!paths.isEmpty())
        runOnPaths(revertCommand({}), paths, repositoryPath);
}

void discardAll(const QString& repositoryPath) {
    runCommand(discardAllCommand(), repositoryPath);
}

void push(const QString& repositoryPath) {
    runCommand(pushCommand(), repositoryPath);
}

void update(const QString& name, const QString& repositoryPath) {
    runCommand(updateCommand(name), repositoryPath);
}

void merge(const QString& name, const QString& repositoryPath) {
    runCommand(mergeCommand(name), repositoryPath);
}

void createBookmark(const QString& name, const QString& repositoryPath) {
    runCommand(createBookmarkCommand(name), repositoryPath);
}

void deleteBookmark(const QString& name, const QString& repositoryPath) {
    runCommand(deleteBookmarkCommand(name), repositoryPath);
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
