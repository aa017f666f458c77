#pragma once

#include "model/Repository.h"

#include <QString>

namespace tandril::GitBackend {

// Everything one refresh of a Git working copy shows, read with one command after another; the first
// failing command ends it and no partial snapshot is returned.
RepositorySnapshot loadSnapshot(const QString& path);

} // namespace tandril::GitBackend
