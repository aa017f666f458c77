#pragma once

#include "backends/git/GitHistoryReuse.h"
#include "model/Repository.h"

#include <QString>

namespace tandril::GitBackend {

// Everything one refresh of a Git working copy shows, read with one command after another; the first
// failing command ends it and no partial snapshot is returned.
RepositorySnapshot loadSnapshot(const QString& path);
// The same, with the history taken from reuse while the refs it was read from stand still (see
// HistoryReuse); the other commands run as always, in their order.
RepositorySnapshot loadSnapshot(const QString& path, HistoryReuse& reuse);

} // namespace tandril::GitBackend
