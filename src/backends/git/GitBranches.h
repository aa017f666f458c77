#pragma once

#include "model/Repository.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandril::GitBackend {

// The local branches in branch order, with an unborn current branch added.
QList<Bookmark> loadBranches(const QString& path);

// One line of the branch listing, six tab-separated fields: name, commit, "*" for the checked-out branch,
// committer date in Unix seconds, upstream, tracking text:
//   "main\t<hash>\t*\t1767323045\torigin/main\t[ahead 1, behind 3]"
//   "topic\t<hash>\t \t1767323045\t\t"
// Runs one "rev-list" when the branch has no upstream but a remote counterpart.
std::optional<Bookmark> parseBranchLine(QStringView line, const QStringList& remoteBranches,
                                        const QString& path);

// The remote branch names that end with "/" and the branch name, in their given order.
QStringList remoteBranchesMatching(const QStringList& remoteBranches, const QString& branch);

// The remote branch a branch without upstream is compared with: origin's when it exists, else the first.
std::optional<QString> remoteCounterpart(const QString& branch, const QStringList& remoteBranches);

// The checked-out branch's short name, also when it has no commit yet; "detached" when HEAD names no branch.
QString currentBranch(const QString& path);

// Remote name to fetch address, origin's also under "default". A password in an address is shown as "***".
QMap<QString, QString> loadRemotes(const QString& path);

// origin's HEAD branch, else main, else master, else the current branch, else the first branch, else "main".
QString defaultBranch(const QString& path, const QList<Bookmark>& bookmarks, const QString& currentBranch);

// Whether the current branch has an upstream or a remote branch of its name; true while detached.
bool isCurrentBranchPublished(const QString& path);

} // namespace tandril::GitBackend
