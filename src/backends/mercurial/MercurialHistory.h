#pragma once

#include "model/Repository.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tandril::MercurialBackend {

// The newest limit changesets in hg's order. Throws MercurialFailure, or PlatformError with the JSON
// reader's message for output that is not JSON.
QList<Changeset> loadHistory(const QString& path, int limit);

// One object of "hg log -Tjson"; nothing without a string "node". Every other key falls back on its own.
std::optional<Changeset> parseChangeset(const QJsonObject& object);

} // namespace tandril::MercurialBackend
