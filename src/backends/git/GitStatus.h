#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tandril::GitBackend {

// The working copy's status listing, which the snapshot and the discard of all changes both read.
// "--no-renames" lists a staged rename as its removed old path and its added new path, so that a commit or
// a discard of the listed files acts on both.
QStringList statusArguments();

// Records of `git status --porcelain=v1 -z`: two status letters, a space, the path, a NUL byte; a rename
// or copy is followed by a record holding its source path:
//   " M a.txt\0?? b/c.txt\0R  new.txt\0old.txt\0"
// Gives the files in working-file order; records that are not UTF-8 or have no path are skipped. staged,
// when given, receives the paths whose index entry differs from HEAD (a first letter other than " ", "?" and
// "!"), unmerged ones aside.
QList<WorkingFile> parseStatus(const QByteArray& data, QSet<QString>* staged = nullptr);

// Whether a merge waits to be committed (MERGE_HEAD exists).
bool isMergeInProgress(const QString& repositoryPath);

// The root folder of the working copy that contains path (`git rev-parse --show-toplevel`).
QString repositoryRoot(const QString& path);

} // namespace tandril::GitBackend
