#pragma once

#include "model/Failures.h"
#include "model/Repository.h"

#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

#include <optional>

namespace tandril::GitBackend {

// Where the tool is looked for after the GIT variable; tests replace them, since the machine's own git
// sits in one of them.
QStringList& fixedLocations();
std::optional<QString> executablePath();

// The application's environment with the entries every Git child gets.
QProcessEnvironment childEnvironment();

// Runs git with "--no-pager" first; a status outside accepted throws GitFailure::command.
CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory = std::nullopt,
                  const QSet<qint32>& accepted = {0});

GitFailure commandFailure(const QStringList& arguments, const CommandOutput& output);

} // namespace tandril::GitBackend
