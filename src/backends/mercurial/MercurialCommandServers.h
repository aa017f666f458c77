#pragma once

#include "backends/CommandRunner.h"
#include "model/Repository.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <sys/types.h>

// hg's start-up costs 0.25-0.4 s before every command, and a refresh runs eight of them. Mercurial's own
// command server ("hg serve --cmdserver pipe") answers a command in a few hundredths once it runs: framed
// channels over its standard input and output. The application starts one per repository folder in use, as
// its own child, so that no two repositories share a server (each loads its own extensions), no socket is
// made anywhere, and none outlives the application: a server ends when its standard input closes, at the
// latest when the application's process does.
namespace tandril::MercurialBackend::CommandServers {

struct Request {
    // The hg that serves, and the environment the server runs in.
    QString program;
    QProcessEnvironment environment;
    // The repository folder: the server's working directory.
    QString directory;
    // The complete argument list of the command, the fixed first arguments included.
    QStringList arguments;
    // How a failure names the command.
    QString shownAs;
};

// Runs one read-only command on the folder's server, starting it when none runs or when a configuration
// file it read has changed since (the server reads them only once). Returns none when no server can take
// the command now (servers turned off, the server cannot start, or it is serving another command): the
// caller then runs plain hg. A server that stays stopped (SIGSTOP, a debugger) for a few seconds is ended
// and the command runs once more on a fresh one; when that one stops too, the call throws PlatformError.
// Under a ChildProcess::ReadingTimeLimit a command that outlives the limit ends its server and throws
// TimeLimitFailure. When isCancelled says so, the call throws CancellationError within a fraction of a
// second; the server is ended unless its command finishes within that moment.
std::optional<CommandOutput> run(const Request& request, const CommandRunner::CancellationCheck& isCancelled);

// On by default; off, every command runs through plain hg.
void setEnabled(bool enabled);
bool isEnabled();
// A server that has served nothing for this long ends.
void setIdleLimit(std::chrono::milliseconds limit);
// The process of the folder's running server, if any.
std::optional<pid_t> serverProcess(const QString& directory);
// Ends every server; later commands run through plain hg. Runs when the application quits.
void stopAll();

} // namespace tandril::MercurialBackend::CommandServers
