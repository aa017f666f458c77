#pragma once

// Temporary: declarations of backend functions that are being built elsewhere; removed on merge.

#include "model/Repository.h"

#include <QFuture>

namespace tandril::MercurialBackend {
QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath);
QList<WorkingFile> changesetFiles(const Changeset& changeset, const QString& repositoryPath);
QByteArray fileContents(const WorkingFile& file, const Changeset& changeset, const QString& repositoryPath);
QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file, const QString& repositoryPath);
} // namespace tandril::MercurialBackend
