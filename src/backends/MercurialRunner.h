#pragma once

#include "model/Failures.h"
#include "model/Repository.h"

#include <QSet>
#include <QStringList>

#include <optional>

namespace tandril::MercurialBackend {

// Where the tool is looked for after the HG variable; tests replace them.
QStringList& fixedLocations();
std::optional<QString> executablePath();

// Runs hg with "--noninteractive" first in the inherited environment; a status outside accepted throws
// MercurialFailure::command.
CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory = std::nullopt,
                  const QSet<qint32>& accepted = {0});

} // namespace tandril::MercurialBackend
