#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

namespace tandril::GitBackend {

// The working-copy file against the last commit, cancellable: cancelling the future terminates git.
// An untracked file gives its new-file diff without running git. In a repository without commits (git
// exits with 128) the staged diff stands in.
QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath);

// The files one commit touched, in working-file order.
QList<WorkingFile> changesetFiles(const Changeset& changeset, const QString& repositoryPath);
QList<WorkingFile> parseChangesetFiles(const QByteArray& output);

// The file's bytes as the commit left them; a removed file is read from the commit's first parent.
QByteArray fileContents(const WorkingFile& file, const Changeset& changeset, const QString& repositoryPath);

QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file, const QString& repositoryPath);

// What HEAD brings since it left branch.
QString compareDiff(const QString& branch, const QString& repositoryPath);

} // namespace tandril::GitBackend
