/*
 * Declares the Mercurial operations for diffs, file contents, commits, bookmarks, shelving,
 * rebasing and cloning, each taking the paths and values it needs as arguments and keeping no
 * state between calls.
 */
#pragma once

// Temporary: declarations of backend functions that are being built elsewhere; removed on merge.

#include "model/Repository.h"

#include <QFuture>
#include <QStringList>

#include <optional>

namespace tandril::MercurialBackend {
// The one function here that answers through a future; the others return their result or throw
// before the caller goes on, so slow work belongs off the main thread.
QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath);
QList<WorkingFile> changesetFiles(const Changeset& changeset, const QString& repositoryPath);
QByteArray fileContents(const WorkingFile& file, const Changeset& changeset, const QString& repositoryPath);
QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file, const QString& repositoryPath);
QString compareDiff(const QString& revision, const QString& repositoryPath);
void commit(const QStringList& paths, const QString& summary, const QString& description,
            const std::optional<QString>& user, const QString& repositoryPath);
void renameBookmark(const QString& oldName, const QString& newName, const QString& repositoryPath);
void shelve(const QString& name, const QString& repositoryPath);
void rebase(const QString& destination, const QString& repositoryPath);
void clone(const QString& source, const QString& destination);
} // namespace tandril::MercurialBackend
