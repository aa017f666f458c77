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
// The same for a child whose command only reads (the snapshot's commands, diffs, log, show): it takes no
// lock it can do without. git status refreshes the index on the side and takes index.lock for it when it
// can; a refresh starts whenever the window becomes active, so a git add that the user runs in a terminal
// meanwhile would fail with "index.lock: File exists". It also sets back every setting of the user's that
// would change the form of what these commands print (signatures in the log, another encoding, other diff
// prefixes or context...).
QProcessEnvironment readOnlyEnvironment();

// Runs git with "--no-pager" first; a status outside accepted throws GitFailure::command.
CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory = std::nullopt,
                  const QSet<qint32>& accepted = {0});
// The same for a command that only reads, in readOnlyEnvironment.
CommandOutput runReadOnly(const QStringList& arguments,
                          const std::optional<QString>& directory = std::nullopt,
                          const QSet<qint32>& accepted = {0});

GitFailure commandFailure(const QStringList& arguments, const CommandOutput& output);

} // namespace tandril::GitBackend
