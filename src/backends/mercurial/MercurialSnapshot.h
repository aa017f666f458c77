#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace tandril::MercurialBackend {

// Everything one refresh shows, from the working copy at path. Its commands run one after another; the
// first failure ends it and no partial snapshot is returned.
RepositorySnapshot loadSnapshot(const QString& path);

// The root folder of the repository that holds path, without a trailing slash. Throws
// MercurialFailure::invalidRepository when hg names none.
QString repositoryRoot(const QString& path);

// Remote name to address, as "hg paths" prints them (passwords already masked by hg).
QMap<QString, QString> loadPaths(const QString& path);
QMap<QString, QString> parsePaths(const QByteArray& data);

} // namespace tandril::MercurialBackend
