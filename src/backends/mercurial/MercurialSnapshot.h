#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace tandril::MercurialBackend {

// Everything one refresh shows, from the working copy at path. Through plain hg its commands run one after
// another; on the command servers they run in up to three lanes side by side, in a large working copy the
// status read in complementary parts. Either way a failure ends it, the one of the earliest command in the
// order of plain hg, and no partial snapshot is returned.
RepositorySnapshot loadSnapshot(const QString& path);

// From which size of hg's record of the tracked files (.hg/dirstate) a snapshot on the servers reads the
// status in parts: about 4,000 files, where the whole status takes as long as the history beside it.
inline constexpr qint64 defaultStatusPartsFrom = 150 * 1024;
// For tests: 0 reads every status in parts.
void setStatusPartsFrom(qint64 dirstateBytes);

// The root folder of the repository that holds path, without a trailing slash. Throws
// MercurialFailure::invalidRepository when hg names none.
QString repositoryRoot(const QString& path);

// Remote name to address, as "hg paths" prints them (passwords already masked by hg).
QMap<QString, QString> loadPaths(const QString& path);
QMap<QString, QString> parsePaths(const QByteArray& data);

} // namespace tandril::MercurialBackend
