/*
 * Builds argument lists and runs nothing: each function returns a fresh ToolCommand made from its
 * parameters alone. Where only arguments are given, the accepted statuses stay at the struct's
 * default of 0. Functions that take a kind choose between the two tools' spellings.
 */
#include "backends/OperationCommands.h"

#include "backends/mercurial/MercurialDiffs.h"

namespace tandril::OperationCommands {
namespace {

// Ends hg's options, so names follow it; in git checkout it parts the branch from file paths, so
// the name precedes it.
const QString separator = QStringLiteral("--");

} // namespace

ToolCommand pull(RepositoryKind kind) {
    if (kind == RepositoryKind::git)
        return {{QStringLiteral("pull")}};
    return {{QStringLiteral("pull"), QStringLiteral("--update")}};
}

ToolCommand fetch(RepositoryKind kind) {
    if (kind == RepositoryKind::git)
        return {{QStringLiteral("fetch"), QStringLiteral("--all"), QStringLiteral("--prune")}};
    // A plain hg pull only adds changesets to the repository; without "--update" the working copy
    // stays where it is.
    return {{QStringLiteral("pull")}};
}

ToolCommand mercurialPush() {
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
    // With "--no-backup" hg keeps no .orig copies of the edits it throws away.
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

ToolCommand mercurialRevert(const QStringList& paths) {
    return {QStringList{QStringLiteral("revert"), QStringLiteral("--no-backup"), separator} +
            MercurialBackend::pathOperands(paths)};
}

ToolCommand mercurialMarkRemoved(const QStringList& paths) {
    // With "--after" hg only records files already gone from disk: a.txt gives "remove --after --
    // path:a.txt".
    return {QStringList{QStringLiteral("remove"), QStringLiteral("--after"), separator} +
            MercurialBackend::pathOperands(paths)};
}

} // namespace tandril::OperationCommands
