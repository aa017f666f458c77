/*
 * Builds the argument lists for Git and Mercurial operations as ToolCommand values. The builders
 * only assemble data; nothing reaches a backend until run() passes the arguments and accepted exit
 * codes on. run() picks the backend from the kind it is given and can't tell which tool a command
 * was built for, so both calls must use the same kind.
 */
#include "state/OperationCommands.h"

#include "backends/git/GitBackend.h"
#include "backends/mercurial/MercurialBackend.h"

namespace tandril::OperationCommands {
namespace {

// Ends the options for the tool, so that in the Mercurial commands a name starting with a dash is
// read as an operand.
const QString separator = QStringLiteral("--");

} // namespace

ToolCommand pull(RepositoryKind kind) {
    if (kind == RepositoryKind::git)
        return {{QStringLiteral("pull")}};
    // A plain Mercurial pull only brings changesets in; --update also moves the working copy, as
    // Git's pull does.
    return {{QStringLiteral("pull"), QStringLiteral("--update")}};
}

ToolCommand fetch(RepositoryKind kind) {
    if (kind == RepositoryKind::git)
        return {{QStringLiteral("fetch"), QStringLiteral("--all"), QStringLiteral("--prune")}};
    // Without --update the working copy stays put, which makes this the counterpart of Git's
    // fetch.
    return {{QStringLiteral("pull")}};
}

ToolCommand mercurialPush() {
    // Mercurial exits with 1 when there is nothing to push, so 1 is accepted beside 0.
    return {{QStringLiteral("push")}, {0, 1}};
}

ToolCommand switchToBranch(RepositoryKind kind, const QString& name) {
    // With nothing after "--", checkout can only switch: a name that is no branch (one deleted since the
    // list was read) would otherwise name a file, whose uncommitted changes checkout throws away.
    if (kind == RepositoryKind::git)
        return {{QStringLiteral("checkout"), name, separator}};
    return {{QStringLiteral("update"), separator, name}};
}

ToolCommand mercurialCreateBookmark(const QString& name) {
    return {{QStringLiteral("bookmark"), separator, name}};
}

ToolCommand mercurialDeleteBookmark(const QString& name) {
    return {{QStringLiteral("bookmark"), QStringLiteral("--delete"), separator, name}};
}

ToolCommand mercurialDiscardAll() {
    return {{QStringLiteral("revert"), QStringLiteral("--all"), QStringLiteral("--no-backup")}};
}

ToolCommand merge(RepositoryKind kind, const QString& name) {
    if (kind == RepositoryKind::git)
        return {{QStringLiteral("merge"), name}};
    return {{QStringLiteral("merge"), separator, name}};
}

ToolCommand gitRebase(const QString& name) {
    return {{QStringLiteral("rebase"), name}};
}

// The prefix makes Mercurial take each path literally from the repository root: a file named
// "re:a" becomes "path:re:a" and is not read as a pattern.
QStringList mercurialFileOperands(const QStringList& paths) {
    QStringList operands;
    operands.reserve(paths.size());
    for (const QString& path : paths)
        operands.append(QStringLiteral("path:") + path);
    return operands;
}

ToolCommand mercurialRevert(const QStringList& paths) {
    return {QStringList{QStringLiteral("revert"), QStringLiteral("--no-backup"), separator} +
            mercurialFileOperands(paths)};
}

ToolCommand mercurialMarkRemoved(const QStringList& paths) {
    // With --after Mercurial records the removal of files already gone from disk and deletes none
    // itself.
    return {QStringList{QStringLiteral("remove"), QStringLiteral("--after"), separator} +
            mercurialFileOperands(paths)};
}

void run(const ToolCommand& command, RepositoryKind kind, const QString& repositoryPath) {
    if (kind == RepositoryKind::git)
        GitBackend::run(command.arguments, repositoryPath, command.accepted);
    else
        MercurialBackend::run(command.arguments, repositoryPath, command.accepted);
}

} // namespace tandril::OperationCommands
