#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace tandril::MercurialBackend {

// Everything one refresh shows, from the working copy at path. Through plain hg its commands run one after
// another; on the command servers they run in three lanes side by side, the status read in complementary
// parts. Either way a failure ends it, the one of the earliest command in the order of plain hg, and no
// partial snapshot is returned.
RepositorySnapshot loadSnapshot(const QString& path);

// The root folder of the repository that holds path, without a trailing slash. Throws
// MercurialFailure::invalidRepository when hg names none.
QString repositoryRoot(const QString& path);

// Remote name to address, as "hg paths" prints them (passwords already masked by hg).
QMap<QString, QString> loadPaths(const QString& path);
QMap<QString, QString> parsePaths(const QByteArray& data);

} // namespace tandril::MercurialBackend
