#pragma once

#include "model/Failures.h"
#include "model/Repository.h"

#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

#include <optional>

namespace tandril::MercurialBackend {

// Where the tool is looked for after the HG variable; tests replace them.
QStringList& fixedLocations();
std::optional<QString> executablePath();

// What every hg child gets before the caller's arguments. Colour is off: a user's ui.color=always
// would otherwise put terminal escapes into every listing and diff the backend reads.
QStringList fixedArguments();

// The application's environment in plain mode, for every hg child.
QProcessEnvironment childEnvironment();

// Runs hg with the fixed arguments first in the child environment; a status outside accepted throws
// MercurialFailure::command.
CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory = std::nullopt,
                  const QSet<qint32>& accepted = {0});

} // namespace tandril::MercurialBackend
