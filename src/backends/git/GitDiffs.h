#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace tandril::GitBackend {

// The working-copy file against the last commit, cancellable: cancelling the future terminates git.
// An untracked file gives its new-file diff without running git. In a repository without commits (git
// exits with 128) the staged diff stands in.
QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath);

// One path's entry in the index as git update-index --cacheinfo takes it.
struct IndexEntry {
    QString mode;
    QString object;
    QString path;
    friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// The entries of a git ls-files --stage -v -z listing that a copy into another index keeps whole: an
// unmerged path gives its lowest stage, as the entry that git diff takes for it. No value when an entry is
// assumed unchanged or outside the sparse checkout (flags a copy would lose) or the listing is malformed.
std::optional<QList<IndexEntry>> parseIndexEntries(const QByteArray& listing);

// The files one commit touched, in working-file order.
QList<WorkingFile> changesetFiles(const Changeset& changeset, const QString& repositoryPath);
QList<WorkingFile> parseChangesetFiles(const QByteArray& output);

// The file's bytes as the commit left them; a removed file is read from the commit's first parent.
QByteArray fileContents(const WorkingFile& file, const Changeset& changeset, const QString& repositoryPath);

QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file, const QString& repositoryPath);

// What HEAD brings since it left branch.
QString compareDiff(const QString& branch, const QString& repositoryPath);

} // namespace tandril::GitBackend
