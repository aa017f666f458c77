#pragma once

#include "backends/SnapshotReuse.h"
#include "model/Repository.h"

#include <QString>

namespace tandril::GitBackend {

// Everything one refresh of a Git working copy shows, read with one command after another; the first
// failing command ends it and no partial snapshot is returned.
RepositorySnapshot loadSnapshot(const QString& path);
// The same for a refresh: the history comes from reuse while what it was read from (historyKey) stands
// still; the other commands run as always, in their order.
RepositorySnapshot loadSnapshot(const QString& path, SnapshotReuse& reuse);

} // namespace tandril::GitBackend
