#pragma once

#include "backends/CommandRunner.h"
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

// The application's environment in plain mode, for every hg child and command server.
QProcessEnvironment childEnvironment();

// Runs hg as a child process of its own with the fixed arguments first in the child environment; a status
// outside accepted throws MercurialFailure::command. For the commands that write or talk to a remote. A
// local command waits at most the reading time limit for a repository lock (hg's own wait is ten
// minutes); pull, push and clone wait as long as hg does. A failure that comes of a lock names the lock file.
CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory = std::nullopt,
                  const QSet<qint32>& accepted = {0});

// The same for a command that only reads the repository in directory: it runs on the repository's command
// server (see CommandServers), or through plain hg where no server can take it.
CommandOutput read(const QStringList& arguments, const QString& directory,
                   const QSet<qint32>& accepted = {0});

// A read of a part of a status (its -I or -X patterns are no user's) on a server; none where the
// repository's configuration has a hook on status or an extension that changes status, or no server can take
// it: the caller reads it whole.
std::optional<CommandOutput> readPart(const QStringList& arguments, const QString& directory);

// Starts the servers the repository folder lacks of its bound, without waiting for them (see
// CommandServers::startMissing).
void startMissingServers(const QString& directory);

// A read that stops when isCancelled says so (CancellationError); plain hg then runs through
// CommandRunner::runBlocking. Returns every status; the caller judges it.
CommandOutput readCancellable(const QStringList& arguments, const QString& directory,
                              const CommandRunner::CancellationCheck& isCancelled);

} // namespace tandril::MercurialBackend
