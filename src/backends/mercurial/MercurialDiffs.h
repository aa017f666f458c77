#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

namespace tandril::MercurialBackend {

// A file operand as hg must read it: a path relative to the repository root, never a pattern such as
// "glob:…" or "set:…". Given after "--", so that a name such as "--config=…" cannot become an option.
QString pathOperand(const QString& path);
QStringList pathOperands(const QStringList& paths);

// The working-copy file against its parent, cancellable: cancelling the future terminates hg. An
// untracked file gives its new-file diff without running hg.
QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath);

// The files one changeset touched, in working-file order.
QList<WorkingFile> changesetFiles(const Changeset& changeset, const QString& repositoryPath);

// The file's bytes as the changeset left them; a removed file is read from its first parent.
QByteArray fileContents(const WorkingFile& file, const Changeset& changeset, const QString& repositoryPath);

QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file, const QString& repositoryPath);

// From revision (a bookmark or branch name) to the working copy's parent.
QString compareDiff(const QString& revision, const QString& repositoryPath);

} // namespace tandril::MercurialBackend
