#pragma once

#include "model/Repository.h"

#include <QSet>
#include <QStringList>

// The single-command operations of both tools, as argument lists after the runners' fixed first
// argument, with the exit statuses each accepts. Operands that come from a repository (names, paths)
// always follow a "--" for Mercurial, and file operands are "path:" patterns, so that no name or file
// name is read as an option or a pattern. Git cannot take "--" before a branch ("checkout -- name" names
// a file), so the Git lists are guarded by the backend's branch-name refusal instead.
namespace tandril::OperationCommands {

struct ToolCommand {
    QStringList arguments;
    QSet<qint32> accepted{0};

    friend bool operator==(const ToolCommand&, const ToolCommand&) = default;
};

ToolCommand pull(RepositoryKind kind);
ToolCommand fetch(RepositoryKind kind);
// Mercurial's push: status 1 only says there was nothing to push.
ToolCommand mercurialPush();
ToolCommand switchToBranch(RepositoryKind kind, const QString& name);
ToolCommand mercurialCreateBookmark(const QString& name);
ToolCommand mercurialDeleteBookmark(const QString& name);
ToolCommand mercurialDiscardAll();
// Merges the named branch or bookmark into the current one; also "update from the default branch".
ToolCommand merge(RepositoryKind kind, const QString& name);
ToolCommand gitRebase(const QString& name);
ToolCommand mercurialRevert(const QStringList& paths);
// Marks files deleted from the working copy as removed, which hg requires before it commits them.
ToolCommand mercurialMarkRemoved(const QStringList& paths);

} // namespace tandril::OperationCommands
