#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace tandril::MercurialBackend {

// The records of "hg status -0" (also of "hg status --change REV -0"), sorted in the working-file order.
// Malformed records are dropped; this never fails.
QList<WorkingFile> parseStatus(const QByteArray& data);

// The paths that "hg resolve --list" marks as unresolved.
QSet<QString> parseUnresolved(const QByteArray& data);

// The same files in the same order, those named in paths marked unresolved.
QList<WorkingFile> markUnresolved(const QList<WorkingFile>& files, const QSet<QString>& paths);

// Whether a merge waits to be committed: the working copy then has a second parent.
bool isMergeInProgress(const QString& repositoryPath);

// Of the changed files of a merge in progress, those its commit takes whatever is ticked: hg commits no
// part of a merge, so every tracked change. Untracked files it never takes; while a file is missing or
// unresolved it refuses to commit at all.
QSet<QString> mergeCommitPaths(const QList<WorkingFile>& files);

} // namespace tandril::MercurialBackend
