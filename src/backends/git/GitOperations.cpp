#include "backends/git/GitOperations.h"

#include "backends/PathList.h"
#include "backends/RepositoryTools.h"
#include "backends/git/GitBackend.h"
#include "model/IgnorePatterns.h"
#include "model/Text.h"

#include <QDir>
#include <QFileInfo>

namespace tandril::GitBackend {
namespace {

QString arg(const char* text) {
    return QString::fromLatin1(text);
}

// "remote" prints one name a line; names are compared as printed.
bool hasOriginRemote(const QString& repositoryPath) {
    return listingLines(utf8OrEmpty(runReadOnly({arg("remote")}, repositoryPath).stdout))
        .contains(arg("origin"));
}

// Git cannot take "--" before a branch name, so a name it would read as an option is refused before
// anything runs.
void runWithBranch(const ToolCommand& command, const QString& name, const QString& repositoryPath) {
    requireUsableBranchName(name);
    run(command.arguments, repositoryPath, command.accepted);
}

// Runs the command on the paths: after "--" while they fit on a command line, else read by git from a list
// file, one path after each NUL. The runner's literal pathspecs hold for the list's entries as well.
void runOnPaths(QStringList arguments, const QStringList& paths, const QString& repositoryPath) {
    if (PathList::fitsCommandLine(paths)) {
        run(arguments << arg("--") << paths, repositoryPath);
        return;
    }
    const PathList::File list = PathList::File::write<GitFailure>(paths);
    run(arguments << QStringLiteral("--pathspec-from-file=") + list.path() << arg("--pathspec-file-nul"),
        repositoryPath);
}

} // namespace

ToolCommand pullCommand() {
    return {{arg("pull")}};
}

ToolCommand fetchCommand() {
    return {{arg("fetch"), arg("--all"), arg("--prune")}};
}

ToolCommand switchCommand(const QString& name) {
    // With nothing after "--", checkout can only switch: a name that is no branch (one deleted since the
    // list was read) would otherwise name a file, whose uncommitted changes checkout throws away.
    return {{arg("checkout"), name, arg("--")}};
}

ToolCommand mergeCommand(const QString& name) {
    return {{arg("merge"), name}};
}

ToolCommand rebaseCommand(const QString& name) {
    return {{arg("rebase"), name}};
}

void requireUsableBranchName(const QString& name) {
    if (name.startsWith(QLatin1Char('-'))) {
        throw GitFailure::malformedOutput(
            QStringLiteral(
                "the branch name \"%1\" begins with \"-\", which git would take for an option; rename "
                "the branch in a terminal first")
                .arg(name));
    }
}

std::optional<std::pair<QString, QString>> parseIdentity(const QString& user) {
    const QString text = user.trimmed();
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    if (open < 0 || close < open)
        return std::nullopt;
    const QString name = trimmedSpacesAndTabs(QStringView(text).first(open)).toString();
    const QString address =
        trimmedSpacesAndTabs(QStringView(text).sliced(open + 1, close - open - 1)).toString();
    if (name.isEmpty() || address.isEmpty())
        return std::nullopt;
    return std::pair{name, address};
}

void add(const QStringList& paths, const QString& repositoryPath) {
    // Pathspecs are literal in the runner's environment, so a name such as "glob:*.txt" adds that file.
    if (!paths.isEmpty())
        runOnPaths({arg("add")}, paths, repositoryPath);
}

void addIgnorePattern(const QString& pattern, const QString& repositoryPath) {
    RepositoryTools::appendIgnoreLine<GitFailure>(
        QDir(repositoryPath).filePath(IgnorePatterns::fileName(RepositoryKind::git)), pattern);
}

void commit(const QStringList& paths, const QString& summary, const QString& description,
            const std::optional<QString>& user, const QString& repositoryPath) {
    if (paths.isEmpty())
        return;
    // "add" fails on a path that is neither in the folder nor in the index, as after git mv or git rm; such
    // a path leaves the index through "rm", which lets one that is gone already pass.
    QStringList present;
    QStringList absent;
    for (const QString& path : paths) {
        const QFileInfo file(RepositoryTools::filePath(repositoryPath, path));
        (file.exists() || file.isSymLink() ? present : absent).append(path);
    }
    // "add -A" stages an untracked path as well.
    if (!present.isEmpty())
        runOnPaths({arg("add"), arg("-A")}, present, repositoryPath);
    if (!absent.isEmpty())
        runOnPaths({arg("rm"), arg("--cached"), arg("--quiet"), arg("--ignore-unmatch")}, absent,
                   repositoryPath);
    QStringList arguments;
    if (const auto identity = user ? parseIdentity(*user) : std::nullopt) {
        arguments << arg("-c") << QStringLiteral("user.name=") + identity->first << arg("-c")
                  << QStringLiteral("user.email=") + identity->second;
    }
    arguments << arg("commit") << arg("-m") << RepositoryTools::commitMessage(summary, description);
    // The ticked paths are staged above; a merge takes the whole index.
    if (isMergeInProgress(repositoryPath))
        run(arguments, repositoryPath);
    else
        runOnPaths(arguments, paths, repositoryPath);
}

void commitWorkingFiles(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                        const std::optional<QString>& user, const QString& repositoryPath) {
    // The commit's own staging takes the untracked files: a second pass over a long list would cost as
    // much again, since git matches every file against every path it is given.
    commit(pathsOf(files), summary, description, user, repositoryPath);
}

QSet<QString> filesInHead(const QString& repositoryPath) {
    if (runReadOnly({arg("rev-parse"), arg("--verify"), arg("HEAD")}, repositoryPath, {0, 128}).status != 0)
        return {};
    const QByteArray listing =
        runReadOnly({arg("ls-tree"), arg("-r"), arg("-z"), arg("--name-only"), arg("HEAD")}, repositoryPath)
            .stdout;
    QSet<QString> files;
    for (const QByteArrayView piece : splitRecords(listing, '\0')) {
        if (const auto path = decodeUtf8(piece))
            files.insert(*path);
    }
    return files;
}

void discard(const QStringList& paths, const QString& repositoryPath) {
    if (paths.isEmpty())
        return;
    const QSet<QString> inHead = filesInHead(repositoryPath);
    QStringList restored;
    QStringList unstaged;
    for (const QString& path : paths)
        (inHead.contains(path) ? restored : unstaged).append(path);
    if (!restored.isEmpty())
        runOnPaths({arg("restore"), arg("--source=HEAD"), arg("--staged"), arg("--worktree")}, restored,
                   repositoryPath);
    if (!unstaged.isEmpty())
        runOnPaths({arg("rm"), arg("--cached"), arg("--ignore-unmatch")}, unstaged, repositoryPath);
}

void discardAll(const QString& repositoryPath) {
    // The snapshot's status command: its "--no-renames" lists a staged rename's old path too, so it is
    // restored as well.
    const QByteArray status = runReadOnly(statusArguments(), repositoryPath).stdout;
    QStringList paths;
    for (const WorkingFile& file : parseStatus(status)) {
        if (file.state != FileState::untracked)
            paths.append(file.path);
    }
    discard(paths, repositoryPath);
}

void push(const QString& repositoryPath) {
    const auto upstream =
        runReadOnly({arg("rev-parse"), arg("--abbrev-ref"), arg("--symbolic-full-name"), arg("@{upstream}")},
                    repositoryPath, {0, 128});
    if (upstream.status == 0) {
        run({arg("push")}, repositoryPath);
        return;
    }
    const bool origin = hasOriginRemote(repositoryPath);
    const QString branch = currentBranch(repositoryPath);
    if (origin && branch != arg("detached")) {
        requireUsableBranchName(branch);
        // Spelled out in full: a branch named "+main" would otherwise be the refspec that forces local
        // "main" over the remote's.
        const QString ref = QStringLiteral("refs/heads/") + branch;
        run({arg("push"), arg("--set-upstream"), arg("--"), arg("origin"), ref + QLatin1Char(':') + ref},
            repositoryPath);
        return;
    }
    run({arg("push")}, repositoryPath);
}

void switchToBranch(const QString& name, const QString& repositoryPath) {
    runWithBranch(switchCommand(name), name, repositoryPath);
}

void createBranch(const QString& name, const QString& repositoryPath) {
    requireUsableBranchName(name);
    run({arg("checkout"), arg("-b"), name}, repositoryPath);
}

void renameBranch(const QString& oldName, const QString& newName, const QString& repositoryPath) {
    requireUsableBranchName(oldName);
    requireUsableBranchName(newName);
    run({arg("branch"), arg("-m"), arg("--"), oldName, newName}, repositoryPath);
}

void deleteBranch(const QString& name, const QString& repositoryPath) {
    requireUsableBranchName(name);
    if (currentBranch(repositoryPath) == name)
        run({arg("checkout"), arg("--detach")}, repositoryPath);
    run({arg("branch"), arg("-D"), arg("--"), name}, repositoryPath);
}

void merge(const QString& name, const QString& repositoryPath) {
    runWithBranch(mergeCommand(name), name, repositoryPath);
}

void rebase(const QString& destination, const QString& repositoryPath) {
    runWithBranch(rebaseCommand(destination), destination, repositoryPath);
}

void stash(const QString& message, const QString& repositoryPath) {
    // Without a pathspec, stash cleans the untracked files with the magic pathspec ":/", which the runner's
    // literal pathspecs turn into a file name: they would be saved and yet stay behind. "." is the same
    // folder, taken literally.
    run({arg("stash"), arg("push"), arg("--include-untracked"), arg("-m"), message, arg("--"), arg(".")},
        repositoryPath);
}

void setOriginURL(const QString& address, const QString& repositoryPath) {
    const QString saved = RepositoryTools::remoteAddressToSave<GitFailure>(address, [&] {
        return RepositoryTools::addressFromOutput(
            runReadOnly({arg("config"), arg("--get"), arg("remote.origin.url")}, repositoryPath, {0, 1})
                .stdout);
    });
    const QString verb = hasOriginRemote(repositoryPath) ? arg("set-url") : arg("add");
    run({arg("remote"), verb, arg("--"), arg("origin"), saved}, repositoryPath);
}

void clone(const QString& source, const QString& destination) {
    run({arg("clone"), arg("--"), source, destination});
}

} // namespace tandril::GitBackend
