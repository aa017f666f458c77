#pragma once

#include "backends/CommandRunner.h"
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
// prefixes or context...), and keeps git diff from writing the index back with the stat data it found
// fresh, which it does whatever GIT_OPTIONAL_LOCKS says.
QProcessEnvironment readOnlyEnvironment();

// Runs git with "--no-pager" first; a status outside accepted throws GitFailure::command.
CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory = std::nullopt,
                  const QSet<qint32>& accepted = {0});

// An index file of the caller's own, outside the repository, that a read uses instead of the repository's
// (GIT_INDEX_FILE; one that does not exist reads as empty). Git writes and reads it as a plain index whatever
// the configuration says of the repository's: no entry it adds is marked assumed unchanged, nothing of it
// goes into the repository's folder (a split index's shared part), and neither a file-system monitor's hook
// nor an index hook runs.
struct PrivateIndex {
    QString file;
};

// Runs a command that only reads as run does, in readOnlyEnvironment, on the repository's index or the
// given one.
CommandOutput runReadOnly(const QStringList& arguments,
                          const std::optional<QString>& directory = std::nullopt,
                          const QSet<qint32>& accepted = {0},
                          const std::optional<PrivateIndex>& index = std::nullopt);

// A read as runReadOnly runs it, that the task behind isCancelled can stop: through
// CommandRunner::runBlocking, which terminates git once the task is cancelled and stops it at the reading
// time limit (the failure then names the command as arguments give it). Every exit status is returned;
// commandFailure makes the failure of one the caller does not accept.
CommandOutput runReadOnlyCancellable(const QStringList& arguments, const QString& directory,
                                     const CommandRunner::CancellationCheck& isCancelled,
                                     const std::optional<PrivateIndex>& index = std::nullopt);

GitFailure commandFailure(const QStringList& arguments, const CommandOutput& output);

} // namespace tandril::GitBackend
