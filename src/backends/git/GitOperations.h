#pragma once

#include "backends/ToolCommand.h"
#include "model/Repository.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The Git operations that change a repository. Each runs its commands one after another in the repository
// folder; the first failure ends it and nothing done before is undone.
namespace tandril::GitBackend {

// The single-command operations. A branch name in them is checked with requireUsableBranchName by the
// operation that runs them.
ToolCommand pullCommand();
// Fetches from every remote and drops the remote branches gone from them.
ToolCommand fetchCommand();
ToolCommand switchCommand(const QString& name);
ToolCommand mergeCommand(const QString& name);
ToolCommand rebaseCommand(const QString& name);

// Throws GitFailure::malformedOutput naming the branch when git would read the name as an option. A clone
// can bring such a branch (a remote HEAD of "refs/heads/--force"), and "checkout --force" throws away
// uncommitted work. Every caller that hands a branch name to git calls this before any command runs.
void requireUsableBranchName(const QString& name);

// (name, address) from a text such as "Ann Example <ann@example.com>"; nothing when either is missing.
std::optional<std::pair<QString, QString>> parseIdentity(const QString& user);

// Puts the files under version control; an empty list runs nothing.
void add(const QStringList& paths, const QString& repositoryPath);

// Appends the pattern to ".gitignore" as RepositoryTools::appendIgnoreLine does.
void addIgnorePattern(const QString& pattern, const QString& repositoryPath);

// Stages the paths and commits them with the message made of summary and description. While a merge is in
// progress the commit names no paths: git refuses a partial commit then, and the merge could not be
// finished. An empty list runs nothing.
void commit(const QStringList& paths, const QString& summary, const QString& description,
            const std::optional<QString>& user, const QString& repositoryPath);

// The commit of the ticked working files, untracked ones put under version control first.
void commitWorkingFiles(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                        const std::optional<QString>& user, const QString& repositoryPath);

// The paths HEAD records; empty in a repository without commits.
QSet<QString> filesInHead(const QString& repositoryPath);

// Restores the paths that HEAD has and takes the others out of the index (their files stay).
void discard(const QStringList& paths, const QString& repositoryPath);
// Discards every change but untracked files.
void discardAll(const QString& repositoryPath);

// Pushes; a branch without upstream is published to "origin" with its upstream set, when there is one.
void push(const QString& repositoryPath);

void switchToBranch(const QString& name, const QString& repositoryPath);
void createBranch(const QString& name, const QString& repositoryPath);
void renameBranch(const QString& oldName, const QString& newName, const QString& repositoryPath);
// Leaves the branch first (detaching HEAD) when it is checked out.
void deleteBranch(const QString& name, const QString& repositoryPath);

// Merges the named branch into the current one; a merge fast-forwards by itself.
void merge(const QString& name, const QString& repositoryPath);
void rebase(const QString& destination, const QString& repositoryPath);

void stash(const QString& message, const QString& repositoryPath);

// Replaces or adds the address of "origin", with a masked password restored from the current address.
void setOriginURL(const QString& address, const QString& repositoryPath);

// Runs without a working directory; the caller finds the new repository's root.
void clone(const QString& source, const QString& destination);

} // namespace tandril::GitBackend
